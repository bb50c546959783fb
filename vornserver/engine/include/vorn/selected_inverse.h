#pragma once

// The inverse of a factorised sparse_ldlt on the pattern of its factor
// (Takahashi's recurrences, a supernode at a time with dense blocks): every
// element that couples two unknowns of one observation row, a point's
// coordinates or a station's parameters lies there. Any other element is
// taken from its column, solved with the factor and kept for the next few
// reads, so one object is read from one thread at a time. Memory grows with
// the factor, not with the square of the unknowns.

#include <Eigen/Core>
#include <utility>
#include <vector>

#include "vorn/precision.h"
#include "vorn/supernodal_blocks.h"

class sparse_ldlt;

class selected_inverse : public cofactor_source {
public:
  // `factor` must stay factorised and unchanged while this is read. Throws an
  // allocation_failure, named and sized, when the inverse does not fit.
  explicit selected_inverse(const sparse_ldlt& factor);
  // Throws an allocation_failure when the column it needs does not fit.
  double element(int i, int j) const override;

private:
  // The element of rows `high` >= `low` (elimination positions) on the
  // pattern, or nullptr off it.
  const double* stored(int low, int high) const;
  // Fills the block of supernode s from the blocks after it.
  void invert_supernode(std::size_t s, const std::vector<double>& coupling_factor,
                        std::vector<double>& work);

  const sparse_ldlt& factor_;
  supernodal_blocks blocks_;
  int leading_ = 0, trailing_ = 0;
  // Per supernode, its block of the inverse: as many rows as the factor's
  // block and the trailing unknowns below them, by columns from start_[s].
  std::vector<std::size_t> start_;
  std::vector<double> inverse_;
  std::vector<int> supernode_;  // supernode of each leading position
  std::vector<double> trailing_block_;  // trailing x trailing, by columns
  // Columns solved for elements off the pattern, newest last.
  mutable std::vector<std::pair<int, Eigen::VectorXd>> columns_;
};
