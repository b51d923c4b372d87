// Merge sorts of values and of indices, with the temporary-array recursion
// (split at n / 2, sort each half into its own array, merge into out); the
// sorts set NaN keys aside first and put them last. The rank operations forward
// to textTools, so one selection sort serves both.
#include "math/sorter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/text_tools.h"

Sorter sorter;

namespace {

// Merges two runs ordered by keyOf into out: the first run's element is taken
// only when the second run's key is greater, so on equal keys (and on NaN) the
// second run's element comes first. A negative run length counts as empty.
template <typename T, typename KeyOf>
void mergeRuns(const T* a, int na, const T* b, int nb, T* out, KeyOf keyOf) {
  int i = 0;
  int j = 0;
  int k = 0;
  while (i < na || j < nb) {
    if (i >= na) {
      out[k++] = b[j++];
    } else if (j >= nb) {
      out[k++] = a[i++];
    } else if (keyOf(b[j]) > keyOf(a[i])) {
      out[k++] = a[i++];
    } else {
      out[k++] = b[j++];
    }
  }
}

// The merge sort shared by values and indices: n = 1 copies, n = 2 keeps the
// pair only when the second key is greater, larger n sorts both halves into
// temporary arrays and merges them into out (which may be in).
template <typename T, typename KeyOf>
void mergeSort(const T* in, int n, T* out, KeyOf keyOf) {
  if (n <= 0) return;
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  if (n == 2) {
    const T first = in[0];
    const T second = in[1];
    const bool inOrder = keyOf(second) > keyOf(first);
    out[0] = inOrder ? first : second;
    out[1] = inOrder ? second : first;
    return;
  }
  const int h = n / 2;
  std::vector<T> firstHalf(h);
  std::vector<T> secondHalf(n - h);
  mergeSort(in, h, firstHalf.data(), keyOf);
  mergeSort(in + h, n - h, secondHalf.data(), keyOf);
  mergeRuns(firstHalf.data(), h, secondHalf.data(), n - h, out, keyOf);
}

// A value is its own key. A function object rather than a function, so that the
// comparisons inline instead of calling through a pointer.
struct OwnValue {
  float operator()(float value) const { return value; }
};

// The merge sort with NaN keys last: a NaN compares false with everything, which
// would leave numbers out of order around it. When there is one, the elements
// with number keys are sorted on their own and the NaN ones follow in their
// input order. Without NaN the sort runs on the input itself, exactly as before.
template <typename T, typename KeyOf>
void mergeSortNaNLast(const T* in, int n, T* out, KeyOf keyOf) {
  auto hasNaNKey = [&](const T& element) { return std::isnan(keyOf(element)); };
  if (n <= 0 || std::none_of(in, in + n, hasNaNKey)) {
    mergeSort(in, n, out, keyOf);
    return;
  }
  std::vector<T> numbers;
  std::vector<T> nans;
  for (int i = 0; i < n; ++i) (hasNaNKey(in[i]) ? nans : numbers).push_back(in[i]);
  mergeSort(numbers.data(), static_cast<int>(numbers.size()), out, keyOf);
  std::copy(nans.begin(), nans.end(), out + numbers.size());
}

}  // namespace

void Sorter::sortValues(const float* in, int n, float* out) const {
  mergeSortNaNLast(in, n, out, OwnValue{});
}

void Sorter::mergeValues(const float* a, int na, const float* b, int nb, float* out) const {
  mergeRuns(a, na, b, nb, out, OwnValue{});
}

void Sorter::sortIndices(const int* in, int n, int* out) const {
  mergeSortNaNLast(in, n, out, [this](int index) { return keys[index]; });
}

void Sorter::mergeIndices(const int* a, int na, const int* b, int nb, int* out) const {
  mergeRuns(a, na, b, nb, out, [this](int index) { return keys[index]; });
}

void Sorter::rankFloats(const float* values, float* sorted, int* order, int* rank,
                        int count) const {
  textTools.sortIndex(values, sorted, order, rank, count);
}

void Sorter::rankInts(const int* values, int* sorted, int* order, int* rank, int count) const {
  textTools.sortIndexInt(values, sorted, order, rank, count);
}
