#include "observation_rows.h"

#include <algorithm>
#include <cmath>

#include "vorn/solution_setup.h"

namespace vesk_bench {

row_pass::row_pass(const vorn& engine) : solution(make_solution_setup(engine, nullptr)) {}

row_pass_summary row_pass::form_rows() {
  summary_ = {};
  norm_dist();
  norm_difh();
  norm_dir1();
  norm_dir2();
  norm_height();
  norm_weight();
  norm_lump();
  return summary_;
}

void row_pass::add_row(int, int, double l) {
  ++summary_.rows;
  summary_.largest_misclosure = std::max(summary_.largest_misclosure, std::fabs(l));
  summary_.sum_of_squares += l * l;
}

}  // namespace vesk_bench
