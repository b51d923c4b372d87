// Merge sorts of values and of indices (split at n / 2, sort each half, merge
// into out), run over one scratch buffer instead of two temporary arrays per
// level; the sorts set NaN keys aside first and put them last. Values whose
// equal keys all have the same bits take std::sort instead, which gives the
// same bytes. The rank operations forward to textTools, so one selection sort
// serves both.
#include "math/sorter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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
  while (i < na && j < nb) {
    if (keyOf(b[j]) > keyOf(a[i])) {
      out[k++] = a[i++];
    } else {
      out[k++] = b[j++];
    }
  }
  while (i < na) out[k++] = a[i++];
  while (j < nb) out[k++] = b[j++];
}

// Sorts in[0..n-1] into out, using scratch[0..n-1] for the halves: n = 1 copies,
// n = 2 keeps the pair only when the second key is greater, larger n sorts each
// half into scratch (with out's matching part as that half's scratch) and merges
// them into out. Every level writes only the positions of its own range, after
// reading them, so out may be in; scratch must be apart from both.
template <typename T, typename KeyOf>
void mergeSortInto(const T* in, int n, T* out, T* scratch, KeyOf keyOf) {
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
  mergeSortInto(in, h, scratch, out, keyOf);
  mergeSortInto(in + h, n - h, scratch + h, out + h, keyOf);
  mergeRuns(scratch, h, scratch + h, n - h, out, keyOf);
}

template <typename T, typename KeyOf>
void mergeSort(const T* in, int n, T* out, KeyOf keyOf) {
  if (n <= 0) return;
  std::vector<T> scratch(static_cast<size_t>(n));
  mergeSortInto(in, n, out, scratch.data(), keyOf);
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

// What the values hold, as far as the way to sort them goes: a NaN, zeros of
// both signs (equal, yet different bytes, so the order among equal values would
// show), and whether they already ascend or descend (never both, unless all equal).
struct ValueMix {
  bool nan = false;
  bool positiveZero = false;
  bool negativeZero = false;
  bool ascending = true;
  bool descending = true;
};

ValueMix mixOf(const float* values, int n) {
  // On the bit patterns and without branches, so the scan costs little beside a sort.
  const uint32_t kSign = 0x80000000u;
  const uint32_t kInfinity = 0x7F800000u;
  int nan = 0, positiveZero = 0, negativeZero = 0, falls = 0, rises = 0;
  float previous = values[0];
  for (int i = 0; i < n; ++i) {
    const float v = values[i];
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    nan |= (bits & ~kSign) > kInfinity;
    positiveZero |= bits == 0;
    negativeZero |= bits == kSign;
    falls |= v < previous;
    rises |= v > previous;
    previous = v;
  }
  return ValueMix{nan != 0, positiveZero != 0, negativeZero != 0, falls == 0, rises == 0};
}

}  // namespace

void Sorter::sortValues(const float* in, int n, float* out) const {
  if (n <= 0) return;
  const ValueMix mix = mixOf(in, n);
  if (mix.nan || (mix.positiveZero && mix.negativeZero)) {
    mergeSortNaNLast(in, n, out, OwnValue{});
    return;
  }
  // Without NaN and without both zeros, values that compare equal have the same
  // bytes, so the ascending order is one sequence of bytes whichever way it is made.
  if (mix.ascending) {
    if (out != in) std::copy(in, in + n, out);
  } else if (mix.descending) {
    if (out != in) {
      std::reverse_copy(in, in + n, out);
    } else {
      std::reverse(out, out + n);
    }
  } else {
    if (out != in) std::copy(in, in + n, out);
    std::sort(out, out + n);
  }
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
