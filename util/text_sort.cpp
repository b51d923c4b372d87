// Index sorts of textTools (also behind Sorter::rankFloats / rankInts): a
// stable selection sort that writes the sorted values, the order in which the
// input indices were taken and the rank of each input element.
//
// Taken elements are marked in a flag array rather than overwritten with a
// "largest + 1" sentinel, so the order is correct for every input: values of
// 2^24 and above, infinities, and integers beyond float precision (integers
// are compared as integers). NaNs come after every other value, among
// themselves in index order. Quadratic in the count; one work copy of the
// values (so outputs may alias the input) and one flag array.
#include <cmath>
#include <vector>

#include "util/text_tools.h"

namespace {

// Strict order used for the choice: NaN sorts after everything else.
bool comesBefore(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

bool comesBefore(int a, int b) { return a < b; }

template <typename T>
void selectInOrder(const T* values, T* sorted, int* order, int* rank, int count) {
  if (count <= 0) return;
  const std::vector<T> work(values, values + count);
  std::vector<unsigned char> taken(count, 0);
  for (int j = 0; j < count; ++j) {
    // The first untaken element, replaced only by a strictly smaller later one,
    // so equal values keep their input order.
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
      if (taken[i]) continue;
      if (chosen < 0 || comesBefore(work[i], work[chosen])) chosen = i;
    }
    if (sorted) sorted[j] = work[chosen];
    if (order) order[j] = chosen;
    if (rank) rank[chosen] = j;
    taken[chosen] = 1;
  }
}

}  // namespace

void TextTools::sortIndex(const float* values, float* sorted, int* order, int* rank,
                          int count) const {
  selectInOrder(values, sorted, order, rank, count);
}

void TextTools::sortIndexInt(const int* values, int* sorted, int* order, int* rank,
                             int count) const {
  selectInOrder(values, sorted, order, rank, count);
}
