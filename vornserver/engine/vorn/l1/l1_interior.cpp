#include "l1/l1_interior.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "l1/l1_normal.h"
#include "vorn/l1_program.h"

namespace {

// Ends the iterations once the duality gap is this small against the
// objective: the simplex that follows makes the optimum exact.
constexpr double gap_tolerance = 1e-12;
// Infeasibility left in rounding against the sizes of what is summed; the
// simplex that follows removes it.
constexpr double feasibility_tolerance = 1e-7;
constexpr int most_iterations = 80;
// Share of the way to the boundary each step goes.
constexpr double step_share = 0.9995;
// Bounds of the row weights Theta, 1 / largest_theta to largest_theta, against
// overflow in the normal matrix.
constexpr double largest_theta = 1e14;

// The iterate: corrections x, border multipliers z, and per scaled row the
// residual parts u, w >= 0 and the dual y in (-1, 1).
struct iterate {
  std::vector<double> x, z, u, w, y;
};

// The step along which u, w, y, x, z move.
struct direction {
  std::vector<double> x, z, u, w, y;
};

class interior_method {
public:
  interior_method(const l1_problem& problem, l1_normal& normal)
      : problem_(problem),
        rows_(problem.rows.count()),
        n_(problem.unknowns),
        d_(problem.conditions.count()),
        normal_(normal) {}

  l1_interior_point run() {
    l1_interior_point point;
    start();
    std::vector<double> theta(static_cast<std::size_t>(rows_));
    for (; point.iterations < most_iterations; ++point.iterations) {
      residuals();
      const double gap = duality_gap();
      double objective = 0.0;
      for (int r = 0; r < rows_; ++r) objective += it_.u[r] + it_.w[r];
      if (gap <= gap_tolerance * (1.0 + objective) && feasible()) {
        point.converged = true;
        break;
      }
      if (!factor_weights(theta) || !advance(theta, gap / (2.0 * rows_))) break;
    }
    point.corrections = it_.x;
    point.dual = it_.y;
    point.residuals.resize(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r) point.residuals[r] = it_.u[r] - it_.w[r];
    return point;
  }

private:
  // Theta = 1 / (u / s + w / t) of every row, and the normal matrix with it.
  // Near an optimum that is not unique (a median between two observations)
  // the matrix loses rank as Theta spreads: false when its factorisation
  // fails, and the simplex goes on from the last point.
  bool factor_weights(std::vector<double>& theta) {
    for (int r = 0; r < rows_; ++r) {
      const double s = 1.0 - it_.y[r], t = 1.0 + it_.y[r];
      theta[r] = std::clamp(1.0 / (it_.u[r] / s + it_.w[r] / t), 1.0 / largest_theta, largest_theta);
    }
    return normal_.factor(problem_, theta);
  }

  // One step of Mehrotra's method from the factorised matrix; mu is the mean
  // complementarity. False when rounding near the optimum leaves no step
  // that stays interior: the last point stands.
  bool advance(const std::vector<double>& theta, double mu) {
    // Predictor: towards complementarity 0.
    std::vector<double> target_u(static_cast<std::size_t>(rows_)),
        target_w(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r) {
      target_u[r] = -it_.u[r] * (1.0 - it_.y[r]);
      target_w[r] = -it_.w[r] * (1.0 + it_.y[r]);
    }
    solve_direction(theta, target_u, target_w, affine_);
    const double primal_affine = primal_step(affine_), dual_affine = dual_step(affine_);
    double affine_sum = 0.0;
    for (int r = 0; r < rows_; ++r) {
      affine_sum += (it_.u[r] + primal_affine * affine_.u[r]) *
                        (1.0 - it_.y[r] - dual_affine * affine_.y[r]) +
                    (it_.w[r] + primal_affine * affine_.w[r]) *
                        (1.0 + it_.y[r] + dual_affine * affine_.y[r]);
    }
    const double sigma = std::pow(affine_sum / (2.0 * rows_) / mu, 3.0);

    // Corrector: towards the centred complementarity, with the second-order
    // terms of the predictor.
    for (int r = 0; r < rows_; ++r) {
      target_u[r] += sigma * mu + affine_.u[r] * affine_.y[r];
      target_w[r] += sigma * mu - affine_.w[r] * affine_.y[r];
    }
    solve_direction(theta, target_u, target_w, step_);
    const double primal = std::min(1.0, step_share * primal_step(step_));
    const double dual = std::min(1.0, step_share * dual_step(step_));
    iterate next = it_;
    for (int j = 0; j < n_; ++j) next.x[j] += primal * step_.x[j];
    for (int r = 0; r < rows_; ++r) {
      next.u[r] += primal * step_.u[r];
      next.w[r] += primal * step_.w[r];
      next.y[r] += dual * step_.y[r];
    }
    for (int c = 0; c < d_; ++c) next.z[c] += dual * step_.z[c];
    if (!interior(next)) return false;
    it_ = std::move(next);
    return true;
  }

  // The scaled row r times x.
  double row_times(int r, const std::vector<double>& x) const {
    const sparse_rows& a = problem_.rows;
    double sum = 0.0;
    for (int k = a.start[r]; k < a.start[r + 1]; ++k) sum += a.value[k] * x[a.column[k]];
    return problem_.weight[r] * sum;
  }

  // The least-squares solution, its residuals split into parts a little off
  // the boundary, and y = 0: feasible for both sides.
  void start() {
    it_.x = least_squares(problem_, normal_);
    it_.x.resize(static_cast<std::size_t>(n_), 0.0);
    it_.z.assign(static_cast<std::size_t>(d_), 0.0);
    it_.y.assign(static_cast<std::size_t>(rows_), 0.0);
    std::vector<double> residual(static_cast<std::size_t>(rows_));
    double mean = 0.0;
    for (int r = 0; r < rows_; ++r) {
      residual[r] = problem_.weight[r] * problem_.misclosure[r] - row_times(r, it_.x);
      mean += std::fabs(residual[r]);
    }
    const double offset = std::max(mean / std::max(rows_, 1), 1e-12);
    it_.u.resize(static_cast<std::size_t>(rows_));
    it_.w.resize(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r) {
      it_.u[r] = std::max(residual[r], 0.0) + offset;
      it_.w[r] = std::max(-residual[r], 0.0) + offset;
    }
  }

  // x += value times the scaled row r.
  void add_row_transposed(int r, double value, std::vector<double>& x) const {
    const sparse_rows& a = problem_.rows;
    const double f = value * problem_.weight[r];
    for (int k = a.start[r]; k < a.start[r + 1]; ++k) x[a.column[k]] += f * a.value[k];
  }

  // Primal residuals l - A x - u + w, dual ones -(A^T y + D^T z), and the
  // border's -D x.
  void residuals() {
    primal_.resize(static_cast<std::size_t>(rows_));
    dual_.assign(static_cast<std::size_t>(n_), 0.0);
    for (int r = 0; r < rows_; ++r) {
      primal_[r] = problem_.weight[r] * problem_.misclosure[r] - row_times(r, it_.x) - it_.u[r] +
                   it_.w[r];
      add_row_transposed(r, -it_.y[r], dual_);
    }
    const sparse_rows& d = problem_.conditions;
    border_.assign(static_cast<std::size_t>(d_), 0.0);
    for (int c = 0; c < d_; ++c)
      for (int k = d.start[c]; k < d.start[c + 1]; ++k) {
        dual_[d.column[k]] -= d.value[k] * it_.z[c];
        border_[c] -= d.value[k] * it_.x[d.column[k]];
      }
  }

  double duality_gap() const {
    double gap = 0.0;
    for (int r = 0; r < rows_; ++r)
      gap += it_.u[r] * (1.0 - it_.y[r]) + it_.w[r] * (1.0 + it_.y[r]);
    return gap;
  }

  // Infeasibilities small against the sizes of the rows and misclosures they
  // are made of.
  bool feasible() const {
    double misclosure = 1.0, coefficient = 1.0;
    for (int r = 0; r < rows_; ++r) {
      const double p = problem_.weight[r];
      misclosure = std::max(misclosure, std::fabs(p * problem_.misclosure[r]));
      for (int k = problem_.rows.start[r]; k < problem_.rows.start[r + 1]; ++k)
        coefficient = std::max(coefficient, std::fabs(p * problem_.rows.value[k]));
    }
    const auto largest = [](const std::vector<double>& v) {
      double m = 0.0;
      for (double e : v) m = std::max(m, std::fabs(e));
      return m;
    };
    return largest(primal_) <= feasibility_tolerance * misclosure &&
           largest(dual_) <= feasibility_tolerance * coefficient &&
           largest(border_) <= feasibility_tolerance * misclosure;
  }

  // Whether the parts stay positive and the duals inside their bounds, all
  // finite.
  bool interior(const iterate& next) const {
    for (int r = 0; r < rows_; ++r) {
      if (!(next.u[r] > 0.0 && next.w[r] > 0.0 && next.y[r] > -1.0 && next.y[r] < 1.0) ||
          !std::isfinite(next.u[r]) || !std::isfinite(next.w[r]))
        return false;
    }
    for (double x : next.x)
      if (!std::isfinite(x)) return false;
    for (double z : next.z)
      if (!std::isfinite(z)) return false;
    return true;
  }

  // The Newton direction for complementarity targets: u s moves by target_u,
  // w t by target_w, with s = 1 - y and t = 1 + y.
  void solve_direction(const std::vector<double>& theta, const std::vector<double>& target_u,
                       const std::vector<double>& target_w, direction& step) const {
    std::vector<double> q(static_cast<std::size_t>(rows_));
    std::vector<double> right(static_cast<std::size_t>(n_) + d_, 0.0);
    for (int r = 0; r < rows_; ++r) {
      const double s = 1.0 - it_.y[r], t = 1.0 + it_.y[r];
      q[r] = primal_[r] - target_u[r] / s + target_w[r] / t;
      add_row_transposed(r, theta[r] * q[r], right);
    }
    for (int j = 0; j < n_; ++j) right[j] -= dual_[j];
    for (int c = 0; c < d_; ++c) right[n_ + c] = border_[c];
    normal_.solve(right);
    step.x.assign(right.begin(), right.begin() + n_);
    step.z.resize(static_cast<std::size_t>(d_));
    for (int c = 0; c < d_; ++c) step.z[c] = -right[n_ + c];
    step.y.resize(static_cast<std::size_t>(rows_));
    step.u.resize(static_cast<std::size_t>(rows_));
    step.w.resize(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r) {
      const double s = 1.0 - it_.y[r], t = 1.0 + it_.y[r];
      step.y[r] = theta[r] * (q[r] - row_times(r, step.x));
      step.u[r] = (target_u[r] + it_.u[r] * step.y[r]) / s;
      step.w[r] = (target_w[r] - it_.w[r] * step.y[r]) / t;
    }
  }

  // The longest steps (at most 1) that keep u, w >= 0, and -1 <= y <= 1.
  double primal_step(const direction& step) const {
    double alpha = 1.0;
    for (int r = 0; r < rows_; ++r) {
      if (step.u[r] < 0.0) alpha = std::min(alpha, -it_.u[r] / step.u[r]);
      if (step.w[r] < 0.0) alpha = std::min(alpha, -it_.w[r] / step.w[r]);
    }
    return alpha;
  }
  double dual_step(const direction& step) const {
    double alpha = 1.0;
    for (int r = 0; r < rows_; ++r) {
      if (step.y[r] > 0.0) alpha = std::min(alpha, (1.0 - it_.y[r]) / step.y[r]);
      if (step.y[r] < 0.0) alpha = std::min(alpha, (1.0 + it_.y[r]) / -step.y[r]);
    }
    return alpha;
  }

  const l1_problem& problem_;
  const int rows_, n_, d_;
  l1_normal& normal_;
  iterate it_;
  direction affine_, step_;
  std::vector<double> primal_, dual_, border_;
};

}  // namespace

l1_interior_point l1_interior(const l1_problem& problem, l1_normal& normal) {
  return interior_method(problem, normal).run();
}
