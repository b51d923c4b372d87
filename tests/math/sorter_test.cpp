// Sorting: merge sorts of values and indices (fixed cases, tie and NaN rules,
// in-place use, agreement with std::sort on random arrays) and the selection
// sort with order and rank behind both Sorter::rankFloats/rankInts and
// textTools.sortIndex/sortIndexInt (ties, null outputs, counts <= 0, and the
// values that break a "largest + 1" sentinel: 2^25, infinities, NaN).
#include "math/sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "util/text_tools.h"

namespace {

using Floats = std::vector<float>;
using Ints = std::vector<int>;

const float kInf = std::numeric_limits<float>::infinity();
// A NaN is unequal to everything, itself included, so the checks below find it with std::isnan.
// EXPECT_EQ on two NaNs would fail.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The -999 fill makes an element the sort never writes show up as a wrong value, since the test
// inputs do not contain -999.
Floats sortedByMerge(const Floats& in) {
  Floats out(in.size(), -999);
  sorter.sortValues(in.data(), int(in.size()), out.data());
  return out;
}

TEST(SortValuesTest, SmallCases) {
  const std::vector<std::pair<Floats, Floats>> cases = {
      {{}, {}},
      {{4}, {4}},
      {{2, 2}, {2, 2}},
      {{2, 1}, {1, 2}},
      {{1, 2}, {1, 2}},
      {{3, 1, 2}, {1, 2, 3}},
      {{5, -1, 3, -1, 0}, {-1, -1, 0, 3, 5}},
      {{kInf, 1e30f, -kInf, 0}, {-kInf, 0, 1e30f, kInf}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sortedByMerge(c.first), c.second) << "n=" << c.first.size();
  }
}

// Sorts into a separate array first and checks that the input kept its order. That result is then
// the reference for the second sort, where input and output are the same array.
TEST(SortValuesTest, InPlaceAndInputUntouched) {
  const Floats original = {9, 3, 7, 1, 8, 2, 6};
  Floats values = original;
  Floats out(values.size());
  sorter.sortValues(values.data(), int(values.size()), out.data());
  EXPECT_EQ(values, original);
  sorter.sortValues(values.data(), int(values.size()), values.data());
  EXPECT_EQ(values, out);
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
}

// The fill of -7 is not among the input values, so a write to the first element shows. INT_MIN is
// the extreme case: negating it or subtracting from it overflows an int.
TEST(SortValuesTest, NonPositiveCountWritesNothing) {
  const float in[3] = {3, 2, 1};
  float out[3] = {-7, -7, -7};
  for (int n : {0, -1, INT_MIN}) {
    sorter.sortValues(in, n, out);
    EXPECT_EQ(out[0], -7) << n;
  }
}

TEST(SortValuesTest, AgreesWithStdSortOnRandomArrays) {
  std::mt19937 random(12345);
  // Every length up to 40 is tried, so each small split into halves occurs, then steps of 37: 77,
  // 114 and so on up to 299.
  for (int n = 0; n <= 300; n += (n < 40 ? 1 : 37)) {
    // A narrow range makes plenty of duplicates.
    std::uniform_int_distribution<int> narrow(-20, 20);
    std::uniform_real_distribution<float> wide(-1e6f, 1e6f);
    for (int round = 0; round < 4; ++round) {
      Floats values(n);
      // Even rounds draw from 41 whole numbers, odd rounds from a wide range where equal values
      // are rare. The fixed seed gives the same arrays on every run with the same library.
      for (float& v : values) v = round % 2 ? wide(random) : float(narrow(random));
      Floats expected = values;
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(sortedByMerge(values), expected) << "n=" << n << " round " << round;
    }
  }
}

TEST(MergeValuesTest, TiesAndNaNTakeTheSecondRunFirst) {
  // +0 and -0 compare equal, so the sign shows which run an element came from.
  const float a[] = {0.0f, 1};
  // The tie goes to the second run, so b's -0 comes out first, then a's +0, then 1 and 2.
  const float b[] = {-0.0f, 2};
  float out[4];
  sorter.mergeValues(a, 2, b, 2, out);
  EXPECT_TRUE(std::signbit(out[0]));
  EXPECT_FALSE(std::signbit(out[1]));
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[3], 2);

  // A merge alone does not put NaN last: 1 is not greater than NaN, so the second run's NaN is
  // taken first. The full sorts tested below do place NaNs at the end, so they need more than this
  // rule.
  const float nan[] = {kNaN};
  const float one[] = {1};
  sorter.mergeValues(one, 1, nan, 1, out);
  EXPECT_TRUE(std::isnan(out[0]));
  EXPECT_EQ(out[1], 1);

  // A negative run length is an empty run.
  sorter.mergeValues(one, -3, b, 2, out);
  // The count of -3 must neither read from the first run nor shift the output: b's two elements
  // land at 0 and 1.
  EXPECT_TRUE(std::signbit(out[0]));
  EXPECT_EQ(out[1], 2);
}

// The keys are not passed to sortIndices but read through the shared pointer sorter.keys, which
// borrows the caller's vector. Callers here often pass a temporary, so the pointer must be set
// again before any later index sort, as this helper does. The -1 fill is no valid index and marks
// an unwritten slot.
Ints sortedIndices(const Floats& keys, const Ints& in) {
  sorter.keys = keys.data();
  Ints out(in.size(), -1);
  sorter.sortIndices(in.data(), int(in.size()), out.data());
  return out;
}

TEST(SortIndicesTest, OrdersIndicesByTheirKeys) {
  // Index 1 has key 1, index 2 has key 3 and index 0 has key 5, hence 1, 2, 0. The result holds
  // the indices themselves, not their keys.
  EXPECT_EQ(sortedIndices({5, 1, 3}, {0, 1, 2}), (Ints{1, 2, 0}));
  EXPECT_EQ(sortedIndices({5, 1, 3}, {2, 0}), (Ints{2, 0}));
  EXPECT_EQ(sortedIndices({4, 4}, {0, 1}), (Ints{1, 0})) << "an equal pair is swapped";
  EXPECT_EQ(sortedIndices({4}, {0}), (Ints{0}));
  EXPECT_EQ(sortedIndices({4}, {}), (Ints{}));
  // A subset, with repeated indices.
  EXPECT_EQ(sortedIndices({9, 8, 7, 6, 5}, {0, 4, 2, 4, 1}), (Ints{4, 4, 2, 1, 0}));

  // In ascending order the keys are -8, -2, 0.5, 3, 7, held by indices 4, 1, 0, 3, 2. Here the
  // pointer is set by hand because the helper always sorts into a separate array.
  const Floats keys = {0.5f, -2, 7, 3, -8};
  sorter.keys = keys.data();
  Ints indices = {0, 1, 2, 3, 4};
  sorter.sortIndices(indices.data(), 5, indices.data());
  EXPECT_EQ(indices, (Ints{4, 1, 0, 3, 2})) << "in place";
}

// std::sort promises no order among equal keys, so the index order itself is not compared. Two
// weaker checks replace it: the output is a permutation of the input, and the keys read through it
// ascend.
TEST(SortIndicesTest, AgreesWithStdSortOnRandomKeys) {
  std::mt19937 random(777);
  std::uniform_int_distribution<int> keyValue(-50, 50);
  for (int n = 0; n <= 200; n += 7) {
    Floats keys(n);
    for (float& k : keys) k = float(keyValue(random));
    Ints in(n);
    std::iota(in.begin(), in.end(), 0);
    const Ints out = sortedIndices(keys, in);
    Ints outSorted = out;
    std::sort(outSorted.begin(), outSorted.end());
    ASSERT_EQ(outSorted, in) << "a permutation, n=" << n;
    Floats keysInOrder, expected = keys;
    for (int index : out) keysInOrder.push_back(keys[index]);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(keysInOrder, expected) << "n=" << n;
  }
}

// The merge sort as written before NaNs were placed: a run's element is taken
// only when the other's is greater. Input without NaN must sort bit for bit the
// same, signs of zero and the order of equal values included.
template <typename T, typename Greater>
void plainMergeSort(const T* in, int n, T* out, Greater greater) {
  // Lengths 0, 1 and 2 end the recursion. The merge below would handle a pair the same way, since
  // a tie there also takes the second element first.
  if (n <= 0) return;
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  if (n == 2) {
    const T first = in[0], second = in[1];
    // When the two are equal, neither is greater, so second goes to out[0] and first to out[1]: an
    // equal pair is swapped.
    out[0] = greater(second, first) ? first : second;
    out[1] = greater(second, first) ? second : first;
    return;
  }
  // For odd n the second half is the longer one: n = 5 splits into 2 and 3.
  const int h = n / 2;
  std::vector<T> a(h), b(n - h);
  plainMergeSort(in, h, a.data(), greater);
  plainMergeSort(in + h, n - h, b.data(), greater);
  int i = 0, j = 0, k = 0;
  while (i < h || j < n - h) {
    // On a tie the second half goes first, so equal values leave in reverse input order. Four
    // equal keys at indices 0 to 3 give halves {1, 0} and {3, 2}, then 3, 2, 1, 0. Changing this
    // condition to prefer a[i] on ties would make the sort stable and break the bit-for-bit
    // comparisons.
    if (i >= h || (j < n - h && !greater(b[j], a[i]))) {
      out[k++] = b[j++];
    } else {
      out[k++] = a[i++];
    }
  }
}

// Compares bytes because == treats +0 and -0 as equal and would hide a changed order of zeros. The
// sizes are compared first so that memcmp stays within both arrays.
bool sameBits(const Floats& x, const Floats& y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
}

// Numbers ascending (as std::sort orders them), then exactly as many NaNs as the input held.
void expectNumbersThenNaNs(const Floats& in, const Floats& out) {
  // NaNs are left out before std::sort, because they break the strict weak ordering it requires.
  Floats numbers;
  for (float v : in) {
    if (!std::isnan(v)) numbers.push_back(v);
  }
  std::sort(numbers.begin(), numbers.end());
  // Equal sizes keep the indexing below in bounds and, with the numbers filling the front, fix the
  // number of NaNs at the back. A failed ASSERT returns only from this helper, so a caller that
  // must stop too wraps the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (i < numbers.size()) {
      ASSERT_EQ(out[i], numbers[i]) << "at " << i;
    } else {
      ASSERT_TRUE(std::isnan(out[i])) << "at " << i;
    }
  }
}

TEST(SortWithNaNTest, NumbersAscendThenTheNaNs) {
  const std::vector<Floats> cases = {
      {1, kNaN, 0, 2},
      {kNaN},
      {kNaN, 1},
      {1, kNaN},
      {kNaN, kNaN, 3},
      {2, kNaN, kNaN, -kInf, kInf, 1, -0.0f},
      {kNaN, 5, kNaN, 4, kNaN, 3, kNaN, 2, kNaN, 1},
  };
  for (const Floats& values : cases) {
    SCOPED_TRACE(::testing::PrintToString(values));
    expectNumbersThenNaNs(values, sortedByMerge(values));
    // Sorting indices by the same keys gives the same order of keys.
    Ints in(values.size());
    std::iota(in.begin(), in.end(), 0);
    Floats keysInOrder;
    for (int index : sortedIndices(values, in)) keysInOrder.push_back(values[index]);
    expectNumbersThenNaNs(values, keysInOrder);
  }
  // Key 0 is at index 2, key 1 at index 0 and key 2 at index 3; index 1 holds the NaN and goes
  // last.
  EXPECT_EQ(sortedIndices({1, kNaN, 0, 2}, {0, 1, 2, 3}), (Ints{2, 0, 3, 1}));
  // NaN keys keep their input order, as in the rank operations.
  EXPECT_EQ(sortedIndices({kNaN, 2, kNaN, 1}, {0, 1, 2, 3}), (Ints{3, 1, 0, 2}));
  // Input order means position in the index array, not the size of the index: 2 stands before 0 in
  // the input, so the NaN keys come out as 2, 0.
  EXPECT_EQ(sortedIndices({kNaN, 2, kNaN, 1}, {2, 3, 0, 1}), (Ints{3, 1, 2, 0}));
}

TEST(SortWithNaNTest, RandomArraysWithNaNsAnywhere) {
  std::mt19937 random(31337);
  std::uniform_real_distribution<float> value(-100, 100);
  for (int round = 0; round < 400; ++round) {
    const int n = 2 + round % 60;
    Floats values(n);
    for (float& v : values) v = value(random);
    const int nans = 1 + round % 3;
    // Two draws may hit the same place, so the array holds at least one NaN and at most nans of
    // them.
    for (int k = 0; k < nans; ++k) values[random() % n] = kNaN;
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(expectNumbersThenNaNs(values, sortedByMerge(values)));
    Ints in(n);
    std::iota(in.begin(), in.end(), 0);
    const Ints order = sortedIndices(values, in);
    Ints permutation = order;
    std::sort(permutation.begin(), permutation.end());
    ASSERT_EQ(permutation, in);
    Floats keysInOrder;
    for (int index : order) keysInOrder.push_back(values[index]);
    ASSERT_NO_FATAL_FAILURE(expectNumbersThenNaNs(values, keysInOrder));
    // The input indices ascend from 0, so NaN keys kept in input order must have ascending
    // indices. Ordinary equal keys are not held to this.
    Ints nanIndices;
    for (int index : order) {
      if (std::isnan(values[index])) nanIndices.push_back(index);
    }
    ASSERT_TRUE(std::is_sorted(nanIndices.begin(), nanIndices.end())) << "NaN keys in input order";
  }
}

TEST(SortWithNaNTest, InputWithoutNaNSortsBitForBitAsThePlainMergeSort) {
  std::mt19937 random(2718);
  std::uniform_int_distribution<int> narrow(-3, 3);
  for (int n = 0; n <= 130; ++n) {
    Floats values(n);
    // Few distinct values, zeros of both signs, infinities: ties everywhere.
    for (float& v : values) {
      const int pick = narrow(random);
      // A pick of 0 becomes a zero of random sign and 3 becomes infinity; the others stay as they
      // are, from -3 to 2.
      v = pick == 0 ? (random() % 2 ? 0.0f : -0.0f) : pick == 3 ? kInf : float(pick);
    }
    Floats expected(n);
    plainMergeSort(values.data(), n, expected.data(), [](float x, float y) { return x > y; });
    ASSERT_TRUE(sameBits(sortedByMerge(values), expected)) << "n=" << n;
    // Indices: their order also shows which of equal keys came first.
    Ints in(n), expectedOrder(n);
    std::iota(in.begin(), in.end(), 0);
    // Sorts the indices themselves, with the comparison looking up their values. The result is
    // compared exactly, so a change in the order of ties fails here even where the sorted values
    // look the same.
    plainMergeSort(in.data(), n, expectedOrder.data(),
                   [&](int x, int y) { return values[x] > values[y]; });
    ASSERT_EQ(sortedIndices(values, in), expectedOrder) << "n=" << n;
  }
}

// The shapes the benchmark times, large enough for every level of the recursion,
// with and without zeros of both signs (the only equal values whose order shows),
// sorted apart and in place: the bytes are the plain merge sort's.
TEST(SortWithNaNTest, LargeShapesSortBitForBitAsThePlainMergeSort) {
  std::mt19937 random(31415);
  std::uniform_real_distribution<float> wide(-1e6f, 1e6f);
  const int n = 3001;
  for (int shape = 0; shape < 4; ++shape) {
    for (bool bothZeros : {false, true}) {
      Floats values(n);
      for (int i = 0; i < n; ++i) {
        // The four shapes are random, ascending, descending, and only five distinct values with
        // many ties.
        values[i] = shape == 0   ? wide(random)
                    : shape == 1 ? float(i)
                    : shape == 2 ? float(n - i)
                                 : float(random() % 5);
      }
      if (bothZeros) {
        // Every seventh element becomes a zero of alternating sign: -0 at 0, +0 at 7, -0 at 14.
        for (int i = 0; i < n; i += 7) values[i] = (i / 7) % 2 ? 0.0f : -0.0f;
      }
      Floats expected(n);
      plainMergeSort(values.data(), n, expected.data(), [](float x, float y) { return x > y; });
      ASSERT_TRUE(sameBits(sortedByMerge(values), expected)) << "shape " << shape << bothZeros;
      // This overwrites values, so it must come after expected and the separate sort have been
      // computed from them.
      sorter.sortValues(values.data(), n, values.data());
      ASSERT_TRUE(sameBits(values, expected)) << "in place, shape " << shape << bothZeros;
    }
  }
}

// For each position j, sorted[j] is values[order[j]], and rank is the inverse of order:
// rank[order[j]] == j. For {5, 1, 3} the order is {1, 2, 0} and the rank {2, 0, 1}, as 5 is the
// largest and gets rank 2.
struct RankResult {
  Floats sorted;
  Ints order;
  Ints rank;
};

// Runs both entry points and checks they agree.
RankResult rankOf(const Floats& values) {
  const int n = int(values.size());
  // The fill of -1 is neither a valid index nor a valid rank, so an entry left unwritten by either
  // call shows up in the comparisons.
  RankResult viaSorter{Floats(n, -1), Ints(n, -1), Ints(n, -1)};
  RankResult viaText = viaSorter;
  sorter.rankFloats(values.data(), viaSorter.sorted.data(), viaSorter.order.data(),
                    viaSorter.rank.data(), n);
  textTools.sortIndex(values.data(), viaText.sorted.data(), viaText.order.data(),
                      viaText.rank.data(), n);
  // The sorted arrays are not compared here, since vectors holding a NaN are never equal. Callers
  // check the one returned, which comes from sorter.rankFloats.
  EXPECT_EQ(viaSorter.order, viaText.order);
  EXPECT_EQ(viaSorter.rank, viaText.rank);
  return viaSorter;
}

// The sorted values have no field: the test derives them from values and order.
struct RankFloatsCase {
  const char* name;
  Floats values;
  Ints order;
  Ints rank;
};

TEST(RankFloatsTest, Table) {
  const float big = 33554432;  // 2^25: floats here are 4 apart, so big + 1 == big
  const RankFloatsCase cases[] = {
      {"one", {5}, {0}, {0}},
      {"three", {5, 1, 3}, {1, 2, 0}, {2, 0, 1}},
      {"equal pair keeps order", {2, 2}, {0, 1}, {0, 1}},
      {"ties among four", {3, 1, 2, 1}, {1, 3, 2, 0}, {3, 0, 2, 1}},
      {"negative", {-1, -5, -3}, {1, 2, 0}, {2, 0, 1}},
      {"zeros of both signs are equal", {0.0f, -0.0f}, {0, 1}, {0, 1}},
      {"from 2^25", {big + 8, big, big + 4}, {1, 2, 0}, {2, 0, 1}},
      {"largest float", {3.4e38f, 1, 3.4e38f, -3.4e38f}, {3, 1, 0, 2}, {2, 1, 3, 0}},
      {"infinities", {kInf, 1, -kInf, kInf}, {2, 1, 0, 3}, {2, 1, 0, 3}},
      {"NaN last in index order", {kNaN, 2, kNaN, 1}, {3, 1, 0, 2}, {2, 1, 3, 0}},
      {"only NaN", {kNaN, kNaN}, {0, 1}, {0, 1}},
  };
  for (const RankFloatsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RankResult result = rankOf(c.values);
    EXPECT_EQ(result.order, c.order);
    EXPECT_EQ(result.rank, c.rank);
    for (size_t j = 0; j < c.order.size(); ++j) {
      const float expected = c.values[c.order[j]];
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(result.sorted[j])) << j;
      } else {
        EXPECT_EQ(result.sorted[j], expected) << j;
      }
    }
  }
}

// A stable sort is the right reference because ranking keeps equal values in index order, unlike
// the merge sort above, which reverses them.
TEST(RankFloatsTest, AgreesWithStableSortOnRandomArrays) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<int> narrow(-10, 10);
  for (int n = 1; n <= 120; n += 3) {
    Floats values(n);
    for (float& v : values) v = float(narrow(random)) * 1e6f;  // also beyond 2^24
    Ints expectedOrder(n);
    std::iota(expectedOrder.begin(), expectedOrder.end(), 0);
    std::stable_sort(expectedOrder.begin(), expectedOrder.end(),
                     [&](int a, int b) { return values[a] < values[b]; });
    const RankResult result = rankOf(values);
    ASSERT_EQ(result.order, expectedOrder) << "n=" << n;
    for (int j = 0; j < n; ++j) {
      ASSERT_EQ(result.rank[result.order[j]], j);
      ASSERT_EQ(result.sorted[j], values[result.order[j]]);
    }
  }
}

TEST(RankFloatsTest, OutputsMayBeNullOrAliasTheInput) {
  const Floats values = {4, 1, 3, 1, 2};
  const RankResult full = rankOf(values);
  // Every combination of given and missing outputs fills exactly the given ones.
  for (int given = 0; given < 8; ++given) {
    // Bit 1 of given stands for sorted, 2 for order and 4 for rank, so 5 asks for sorted and rank
    // only. An output that was not passed must still hold its -1 fill.
    Floats sorted(5, -1);
    Ints order(5, -1), rank(5, -1);
    textTools.sortIndex(values.data(), given & 1 ? sorted.data() : nullptr,
                        given & 2 ? order.data() : nullptr, given & 4 ? rank.data() : nullptr, 5);
    EXPECT_EQ(sorted, given & 1 ? full.sorted : Floats(5, -1)) << given;
    EXPECT_EQ(order, given & 2 ? full.order : Ints(5, -1)) << given;
    EXPECT_EQ(rank, given & 4 ? full.rank : Ints(5, -1)) << given;
  }
  Floats inPlace = values;
  // The sorted values go over the input itself, so the result must not depend on reading an input
  // element after it was overwritten. The expected array is {1, 1, 2, 3, 4}.
  sorter.rankFloats(inPlace.data(), inPlace.data(), nullptr, nullptr, 5);
  EXPECT_EQ(inPlace, full.sorted);
}

TEST(RankFloatsTest, NonPositiveCountWritesNothing) {
  const float values[2] = {2, 1};
  float sorted[2] = {-1, -1};
  int order[2] = {-1, -1}, rank[2] = {-1, -1};
  int intSorted[2] = {-1, -1};
  const int intValues[2] = {2, 1};
  for (int count : {0, -1, INT_MIN}) {
    sorter.rankFloats(values, sorted, order, rank, count);
    sorter.rankInts(intValues, intSorted, order, rank, count);
    EXPECT_EQ(sorted[0], -1);
    EXPECT_EQ(intSorted[0], -1);
    EXPECT_EQ(order[0], -1);
    EXPECT_EQ(rank[0], -1);
  }
}

// Unlike the float table this one lists the sorted values, since ints have no NaN and compare
// exactly with ==.
struct RankIntsCase {
  const char* name;
  Ints values;
  Ints sorted;
  Ints order;
  Ints rank;
};

TEST(RankIntsTest, Table) {
  const RankIntsCase cases[] = {
      {"ties", {7, -2, 7}, {-2, 7, 7}, {1, 0, 2}, {1, 0, 2}},
      {"one", {9}, {9}, {0}, {0}},
      // Beyond 2^24 the values would collide as floats; they are compared and kept exactly.
      {"beyond float precision", {16777217, 16777216}, {16777216, 16777217}, {1, 0}, {1, 0}},
      {"extremes", {INT_MAX, INT_MIN, 0}, {INT_MIN, 0, INT_MAX}, {1, 2, 0}, {2, 0, 1}},
  };
  for (const RankIntsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = int(c.values.size());
    Ints sorted(n, -1), order(n, -1), rank(n, -1);
    sorter.rankInts(c.values.data(), sorted.data(), order.data(), rank.data(), n);
    EXPECT_EQ(sorted, c.sorted);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(rank, c.rank);
    Ints textOrder(n, -1);
    // Passing null for the sorted values and the ranks also checks that the order is filled
    // without them.
    textTools.sortIndexInt(c.values.data(), nullptr, textOrder.data(), nullptr, n);
    EXPECT_EQ(textOrder, c.order);
  }
}

}  // namespace
