/*
 * Forms the rows through a recorder whose summary is cleared before each pass, so that repeated
 * passes do not add up.
 */
#include "observation_rows.h"

#include "vorn/solution_setup.h"

namespace vesk_bench {

row_pass::row_pass(const vorn& engine)
    : recorder_(make_solution_setup(engine, nullptr), false) {}

row_pass_summary row_pass::form_rows() {
  recorder_.summary = {};
  recorder_.form_rows();
  return recorder_.summary;
}

}  // namespace vesk_bench
