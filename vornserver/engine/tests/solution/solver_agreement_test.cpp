// The same networks through the compact-storage and the Gauss-Jordan solvers:
// corrections and inverse agree, fixed and free, in one, two and three
// dimensions.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solver_test_support.h"
#include "vorn/compact_solution.h"
#include "vorn/jordan_solution.h"

namespace engine_test {
namespace {

// One pass of a least-squares solver and its inverse at the same values.
template <class Solver>
class least_squares_probe : public Solver {
public:
  using Solver::Solver;

  // Corrections of the pass and the inverse of its normal matrix, both
  // restricted to the unknowns (the datum multipliers depend on how each
  // solver scales its conditions).
  struct outcome {
    int status = -100;
    std::vector<double> corrections;
    std::vector<double> inverse;
  };
  outcome solve(int unknowns) {
    outcome out;
    if ((out.status = this->prepare()) != 0) return out;
    this->init_normal();
    this->build_normal();
    if ((out.status = this->resolution()) != 0) return out;
    out.corrections.assign(this->delta.begin(), this->delta.begin() + unknowns);
    if ((out.status = this->inverse_normal()) != 0) return out;
    const cofactor_matrix q = this->cofactors();
    for (int i = 0; i < unknowns; ++i) {
      for (int j = 0; j < unknowns; ++j) out.inverse.push_back(q(i, j));
    }
    return out;
  }
};

struct agreement_case {
  test_shape shape;
  bool free;
  int npoints;
};

std::string case_name(const testing::TestParamInfo<agreement_case>& info) {
  const char* shapes[] = {"Levelling", "Plane", "Space"};
  return std::string(shapes[static_cast<int>(info.param.shape)]) +
         (info.param.free ? "Free" : "Fixed");
}

class SolverAgreement : public SolutionTest,
                        public testing::WithParamInterface<agreement_case> {};

TEST_P(SolverAgreement, CompactAndGaussJordanGiveTheSameCorrectionsAndInverse) {
  const agreement_case c = GetParam();
  const solution_setup setup = build_network(net_, *run_, c.shape, c.free);
  displace(net_, c.npoints);
  const int unknowns = setup.ncoord + setup.nother;

  least_squares_probe<compact_solution> compact(setup);
  least_squares_probe<jordan_solution> jordan(setup);
  const auto by_compact = compact.solve(unknowns);
  const auto by_jordan = jordan.solve(unknowns);
  ASSERT_EQ(0, by_compact.status) << listing_text(*run_);
  ASSERT_EQ(0, by_jordan.status) << listing_text(*run_);

  for (int k = 0; k < unknowns; ++k) {
    EXPECT_NEAR(by_compact.corrections[k], by_jordan.corrections[k], 1e-9) << "unknown " << k;
  }
  double largest = 0.0;
  for (double q : by_compact.inverse) largest = std::max(largest, std::fabs(q));
  ASSERT_GT(largest, 0.0);
  for (std::size_t e = 0; e < by_compact.inverse.size(); ++e) {
    EXPECT_NEAR(by_compact.inverse[e], by_jordan.inverse[e], 1e-9 * largest)
        << "element (" << e / unknowns << ", " << e % unknowns << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, SolverAgreement,
                         testing::Values(agreement_case{test_shape::levelling, false, 5},
                                         agreement_case{test_shape::levelling, true, 5},
                                         agreement_case{test_shape::plane, false, 5},
                                         agreement_case{test_shape::plane, true, 5},
                                         agreement_case{test_shape::space, false, 6},
                                         agreement_case{test_shape::space, true, 6}),
                         case_name);

}  // namespace
}  // namespace engine_test
