#pragma once

// The inverse of a factorised sparse_ldlt on the pattern of its factor
// (Takahashi's recurrences): every element that couples two unknowns of one
// observation row, a point's coordinates or a station's parameters lies
// there. Any other element is taken from its column, solved with the factor
// and kept for the next few reads, so one object is read from one thread at a
// time. Memory grows with the factor, not with the square of the unknowns.

#include <Eigen/Core>
#include <utility>
#include <vector>

#include "vorn/precision.h"

class sparse_ldlt;

class selected_inverse : public cofactor_source {
public:
  // `factor` must stay factorised and unchanged while this is read. Throws an
  // allocation_failure, named and sized, when the inverse does not fit.
  explicit selected_inverse(const sparse_ldlt& factor);
  // Throws an allocation_failure when the column it needs does not fit.
  double element(int i, int j) const override;

private:
  const sparse_ldlt& factor_;
  std::vector<double> diagonal_;  // by elimination position
  std::vector<double> below_;     // at the factor's strictly lower entries
  // Columns solved for elements off the pattern, newest last.
  mutable std::vector<std::pair<int, Eigen::VectorXd>> columns_;
};
