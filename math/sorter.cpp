// Merge sorts of values and of indices, with the temporary-array recursion
// (split at n / 2, sort each half into its own array, merge into out). The
// rank operations forward to textTools, so one selection sort serves both.
#include "math/sorter.h"

#include <vector>

#include "util/text_tools.h"

Sorter sorter;

void Sorter::sortValues(const float* in, int n, float* out) const {
  if (n <= 0) return;
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  if (n == 2) {
    const float first = in[0];
    const float second = in[1];
    const bool inOrder = second > first;
    out[0] = inOrder ? first : second;
    out[1] = inOrder ? second : first;
    return;
  }
  const int h = n / 2;
  std::vector<float> firstHalf(h);
  std::vector<float> secondHalf(n - h);
  sortValues(in, h, firstHalf.data());
  sortValues(in + h, n - h, secondHalf.data());
  mergeValues(firstHalf.data(), h, secondHalf.data(), n - h, out);
}

void Sorter::mergeValues(const float* a, int na, const float* b, int nb, float* out) const {
  int i = 0;
  int j = 0;
  int k = 0;
  // A negative run length counts as an empty run.
  while (i < na || j < nb) {
    if (i >= na) {
      out[k++] = b[j++];
    } else if (j >= nb) {
      out[k++] = a[i++];
    } else if (b[j] > a[i]) {
      out[k++] = a[i++];
    } else {
      out[k++] = b[j++];
    }
  }
}

void Sorter::sortIndices(const int* in, int n, int* out) const {
  if (n <= 0) return;
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  if (n == 2) {
    const int first = in[0];
    const int second = in[1];
    const bool inOrder = keys[second] > keys[first];
    out[0] = inOrder ? first : second;
    out[1] = inOrder ? second : first;
    return;
  }
  const int h = n / 2;
  std::vector<int> firstHalf(h);
  std::vector<int> secondHalf(n - h);
  sortIndices(in, h, firstHalf.data());
  sortIndices(in + h, n - h, secondHalf.data());
  mergeIndices(firstHalf.data(), h, secondHalf.data(), n - h, out);
}

void Sorter::mergeIndices(const int* a, int na, const int* b, int nb, int* out) const {
  int i = 0;
  int j = 0;
  int k = 0;
  while (i < na || j < nb) {
    if (i >= na) {
      out[k++] = b[j++];
    } else if (j >= nb) {
      out[k++] = a[i++];
    } else if (keys[b[j]] > keys[a[i]]) {
      out[k++] = a[i++];
    } else {
      out[k++] = b[j++];
    }
  }
}

void Sorter::rankFloats(const float* values, float* sorted, int* order, int* rank,
                        int count) const {
  textTools.sortIndex(values, sorted, order, rank, count);
}

void Sorter::rankInts(const int* values, int* sorted, int* order, int* rank, int count) const {
  textTools.sortIndexInt(values, sorted, order, rank, count);
}
