// Sorting in ascending order: a merge sort of floats, a merge sort of indices
// by the float keys they name, and a selection sort that also reports the
// order in which elements were taken and each element's rank (the ranks are
// the same operations as textTools.sortIndex / sortIndexInt, which they call).
// The merge sorts use one scratch array of n elements and are not stable
// (equal values take the second run's element first); sortValues gives the
// merge sort's bytes, and takes std::sort where equal values cannot differ
// (no NaN, not both zeros). The sorts put NaN values (or keys) after every
// number, in their input order; the merges compare plainly, so a NaN met there
// takes the second run's element. The selection sort is quadratic and stable.
// One global instance, sorter.
//
// Failures: none; a count of 0 or less sorts nothing.
// Depends on: util/text_tools.h.
#pragma once

class Sorter {
 public:
  // Keys named by the indices given to sortIndices/mergeIndices; not owned.
  const float* keys = nullptr;

  // out[0..n-1] = in[0..n-1] ascending, NaNs last in input order; out may be in;
  // nothing for n <= 0.
  void sortValues(const float* in, int n, float* out) const;
  // Merges ascending runs a (na values) and b (nb values) into out; on ties b goes first.
  void mergeValues(const float* a, int na, const float* b, int nb, float* out) const;
  // out = in's indices ordered by ascending keys[index], those with NaN keys last in
  // input order; out may be in; needs keys set.
  void sortIndices(const int* in, int n, int* out) const;
  // Merges index runs ordered by their keys; on ties b's index goes first.
  void mergeIndices(const int* a, int na, const int* b, int nb, int* out) const;
  // Stable selection sort: sorted values, order taken, rank of each; null outputs are skipped.
  void rankFloats(const float* values, float* sorted, int* order, int* rank, int count) const;
  // rankFloats for integers (compared exactly).
  void rankInts(const int* values, int* sorted, int* order, int* rank, int count) const;
};

extern Sorter sorter;
