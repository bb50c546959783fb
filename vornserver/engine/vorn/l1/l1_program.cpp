#include "vorn/l1_program.h"

#include <ClpSimplex.hpp>
#include <CoinError.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "l1/l1_interior.h"
#include "l1/l1_normal.h"
#include "project/fault_points.h"

void sparse_rows::add(const int* columns, const double* values, int n) {
  column.insert(column.end(), columns, columns + n);
  value.insert(value.end(), values, values + n);
  start.push_back(static_cast<int>(column.size()));
}

void sparse_rows::clear() {
  start.assign(1, 0);
  column.clear();
  value.clear();
}

void l1_problem::clear(int unknown_count) {
  unknowns = unknown_count;
  rows.clear();
  conditions.clear();
  misclosure.clear();
  weight.clear();
}

namespace {

constexpr const char* programme_name = "the linear programme of the L1 adjustment";

// The dual form as the solver takes it: a column per observation row, then
// one per datum condition; a row per unknown, each an equation A^T y + D^T z
// = 0. Each observation's column is scaled by its weight, so that its bounds
// are -1 and 1 whatever the weight: ŷ = y / p.
struct dual_form {
  std::vector<int> start, index;
  std::vector<double> value, lower, upper, cost, row_bound;
};

dual_form make_dual_form(const l1_problem& problem) {
  const sparse_rows& a = problem.rows;
  const sparse_rows& d = problem.conditions;
  const std::size_t columns = static_cast<std::size_t>(a.count() + d.count());
  const std::size_t entries = a.column.size() + d.column.size();
  return sized_allocation(
      programme_name,
      entries * (sizeof(int) + sizeof(double)) + columns * (sizeof(int) + 3 * sizeof(double)),
      [&] {
        dual_form f;
        f.start.reserve(columns + 1);
        f.index.reserve(entries);
        f.value.reserve(entries);
        f.lower.reserve(columns);
        f.upper.reserve(columns);
        f.cost.reserve(columns);
        f.start.push_back(0);
        for (int r = 0; r < a.count(); ++r) {
          const double p = problem.weight[r];
          for (int k = a.start[r]; k < a.start[r + 1]; ++k) {
            f.index.push_back(a.column[k]);
            f.value.push_back(p * a.value[k]);
          }
          f.start.push_back(static_cast<int>(f.index.size()));
          f.lower.push_back(-1.0);
          f.upper.push_back(1.0);
          // The solver minimises: -l^T y.
          f.cost.push_back(-p * problem.misclosure[r]);
        }
        for (int c = 0; c < d.count(); ++c) {
          for (int k = d.start[c]; k < d.start[c + 1]; ++k) {
            f.index.push_back(d.column[k]);
            f.value.push_back(d.value[k]);
          }
          f.start.push_back(static_cast<int>(f.index.size()));
          f.lower.push_back(-COIN_DBL_MAX);
          f.upper.push_back(COIN_DBL_MAX);
          f.cost.push_back(0.0);
        }
        f.row_bound.assign(static_cast<std::size_t>(problem.unknowns), 0.0);
        return f;
      });
}

void load(ClpSimplex& model, const dual_form& form, int unknowns) {
  model.setLogLevel(0);
  model.loadProblem(static_cast<int>(form.cost.size()), unknowns, form.start.data(),
                    form.index.data(), form.value.data(), form.lower.data(), form.upper.data(),
                    form.cost.data(), form.row_bound.data(), form.row_bound.data());
}

// Puts every column at its place in `basis`: basic, or at the bound it stood
// at. The values of the basic columns follow from the equations.
void start_from(ClpSimplex& model, const std::vector<unsigned char>& basis) {
  model.copyinStatus(basis.data());
  double* y = model.primalColumnSolution();
  for (int j = 0; j < model.numberColumns(); ++j) {
    switch (model.getColumnStatus(j)) {
      case ClpSimplex::atUpperBound: y[j] = model.columnUpper()[j]; break;
      case ClpSimplex::atLowerBound: y[j] = model.columnLower()[j]; break;
      default: break;
    }
  }
}

// Completes the basis where the interior point lies inside a face of minima.
// Where the minimum is not unique (a station whose orientation may turn
// anywhere between two medians) fewer duals than unknowns are off their
// bounds, and the unknowns the face leaves free are those that no such dual
// touches. Each such unknown goes to the point of the face nearest to its
// current value: it keeps that value (its row's logical is basic) where every
// residual it touches keeps its sign there, and otherwise moves only as far
// as the first of them to reach zero, whose row is made basic. Without this
// the simplex takes a pivot for every one of them.
void complete_basis(ClpSimplex& model, const l1_problem& problem,
                    const l1_interior_point& point, std::size_t basic, std::size_t room) {
  const sparse_rows& a = problem.rows;
  const int unknowns = problem.unknowns;
  std::vector<char> covered(static_cast<std::size_t>(unknowns), 0);
  const auto cover = [&](int r) {
    for (int k = a.start[r]; k < a.start[r + 1]; ++k) covered[a.column[k]] = 1;
  };
  for (int r = 0; r < a.count(); ++r)
    if (model.getColumnStatus(r) == ClpSimplex::basic) cover(r);
  // Per free unknown, the row that reaches zero first on its way from its
  // current value to the interior point's, and how far along that is (0 to
  // 1); -1: none does, it may keep its value.
  std::vector<int> first(static_cast<std::size_t>(unknowns), -1);
  std::vector<double> along(static_cast<std::size_t>(unknowns), 1.0);
  for (int r = 0; r < a.count(); ++r) {
    if (model.getColumnStatus(r) == ClpSimplex::basic) continue;
    const double v = point.residuals[r];
    for (int k = a.start[r]; k < a.start[r + 1]; ++k) {
      const int u = a.column[k];
      if (covered[u]) continue;
      // The residual at the unknown's current value: the part of v its
      // correction made taken back.
      const double moved = problem.weight[r] * a.value[k] * point.corrections[u];
      const double kept = v + moved;
      if (kept * v > 0.0) continue;
      const double t = moved != 0.0 ? kept / moved : 0.0;
      if (first[u] < 0 || t < along[u]) {
        first[u] = r;
        along[u] = t;
      }
    }
  }
  for (int u = 0; u < unknowns && basic < room; ++u) {
    if (covered[u]) continue;
    if (first[u] < 0) {
      model.setRowStatus(u, ClpSimplex::basic);
    } else {
      model.setColumnStatus(first[u], ClpSimplex::basic);
      cover(first[u]);
    }
    ++basic;
  }
}

// Starts the simplex at an interior point near the optimum, from which the
// primal simplex's values pass moves to a vertex (the crossover): the duals
// farthest from their bounds are basic, as many as the basis has room for,
// the other ones off their bounds superbasic, the rest at the bound they are
// at; the basis is then completed where the point lies inside a face of
// minima. The datum conditions' columns are free, and basic.
void start_from(ClpSimplex& model, const l1_problem& problem, const l1_interior_point& point) {
  const int unknowns = model.numberRows();
  const int observations = problem.rows.count();
  const double near_bound = model.primalTolerance();
  double* y = model.primalColumnSolution();
  std::vector<int> inside;
  for (int j = 0; j < observations; ++j) {
    y[j] = std::clamp(point.dual[j], -1.0, 1.0);
    const double room = 1.0 - std::fabs(y[j]);
    if (room > near_bound) {
      model.setColumnStatus(j, ClpSimplex::superBasic);
      inside.push_back(j);
    } else {
      model.setColumnStatus(j, y[j] > 0.0 ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound);
    }
  }
  for (int c = observations; c < model.numberColumns(); ++c) {
    y[c] = 0.0;
    model.setColumnStatus(c, ClpSimplex::basic);
  }
  for (int r = 0; r < unknowns; ++r) model.setRowStatus(r, ClpSimplex::superBasic);
  const std::size_t room =
      static_cast<std::size_t>(std::max(0, unknowns - (model.numberColumns() - observations)));
  const std::size_t basic = std::min(inside.size(), room);
  // The farthest from a bound first; ties to the earlier row, so that the
  // basis never depends on the sort.
  std::partial_sort(inside.begin(), inside.begin() + basic, inside.end(), [&](int i, int k) {
    const double a = std::fabs(y[i]), b = std::fabs(y[k]);
    return a < b || (a == b && i < k);
  });
  for (std::size_t b = 0; b < basic; ++b) model.setColumnStatus(inside[b], ClpSimplex::basic);
  complete_basis(model, problem, point, basic, room);
}

// Pivots a warm start may take before starting afresh pays better.
int warm_pivot_budget(int unknowns) { return 100 + unknowns / 20; }

}  // namespace

l1_program::l1_program() = default;
l1_program::~l1_program() = default;

void l1_program::forget_basis() {
  basis_.clear();
  last_residuals_.clear();
  normal_.reset();
}

l1_normal& l1_program::normal_for(const l1_problem& problem) {
  if (!normal_ || !normal_->fits(problem)) {
    normal_.reset();
    normal_ = std::make_unique<l1_normal>(problem);
  }
  return *normal_;
}

std::vector<double> l1_program::least_squares(const l1_problem& problem) {
  if (problem.unknowns == 0 || problem.rows.count() == 0) return {};
  return ::least_squares(problem, normal_for(problem));
}

bool l1_program::warm_start_pays(const l1_problem& problem, std::size_t statuses) const {
  if (basis_.size() != statuses || last_residuals_.size() != problem.misclosure.size())
    return false;
  // The new misclosures against the residuals the last linearisation
  // predicted for them: where they moved by a noticeable share of an
  // observation's standard deviation, the optimal vertex moves far, and the
  // dual simplex takes longer than a fresh start.
  for (std::size_t r = 0; r < last_residuals_.size(); ++r) {
    if (!(problem.weight[r] * std::fabs(problem.misclosure[r] - last_residuals_[r]) <=
          warm_start_change))
      return false;
  }
  return true;
}

l1_outcome l1_program::solve(const l1_problem& problem) {
  const dual_form form = make_dual_form(problem);
  const int observations = problem.rows.count();
  const int unknowns = problem.unknowns;
  const std::size_t statuses = form.cost.size() + static_cast<std::size_t>(unknowns);
  l1_outcome outcome;
  std::vector<char> on_vertex;
  if (unknowns == 0 || observations == 0) {
    // Nothing to choose, or nothing to weigh it by: no correction is optimal.
    outcome.optimal = true;
    outcome.corrections.assign(static_cast<std::size_t>(unknowns), 0.0);
    finish_outcome(problem, on_vertex, outcome);
    return outcome;
  }
  try {
    std::unique_ptr<ClpSimplex> model = std::make_unique<ClpSimplex>();
    load(*model, form, unknowns);
    if (warm_start_pays(problem, statuses)) {
      // Every observation column is boxed, so a basis whose prices moved is
      // made dual feasible by moving columns to their other bound: the dual
      // simplex goes on from there.
      start_from(*model, basis_);
      model->setMaximumIterations(warm_pivot_budget(unknowns));
      model->dual();
      outcome.iterations = model->numberIterations();
      outcome.warm_start = model->isProvenOptimal();
    }
    if (!outcome.warm_start) {
      model = std::make_unique<ClpSimplex>();
      load(*model, form, unknowns);
      start_from(*model, problem, l1_interior(problem, normal_for(problem)));
      model->primal(1);
      outcome.iterations += model->numberIterations();
    }
    outcome.optimal = model->isProvenOptimal() && std::isfinite(model->objectiveValue());
    if (!outcome.optimal) {
      forget_basis();
      return outcome;
    }
    basis_.assign(model->statusArray(), model->statusArray() + statuses);
    // The basic columns' rows are the vertex's: their residuals are 0.
    for (int r = 0; r < observations; ++r)
      on_vertex.push_back(model->getColumnStatus(r) == ClpSimplex::basic);
    // dx are the negated prices of the unknowns' rows (the solver's sign).
    const double* price = model->dualRowSolution();
    outcome.corrections.assign(price, price + unknowns);
    for (double& x : outcome.corrections) x = -x;
  } catch (const CoinError& failure) {
    forget_basis();
    throw std::runtime_error("the L1 simplex failed in " + failure.className() + "::" +
                             failure.methodName() + ": " + failure.message());
  }

  finish_outcome(problem, on_vertex, outcome);
  return outcome;
}

void l1_program::finish_outcome(const l1_problem& problem, const std::vector<char>& on_vertex,
                                l1_outcome& outcome) {
  const sparse_rows& a = problem.rows;
  outcome.residuals.resize(static_cast<std::size_t>(a.count()));
  for (int r = 0; r < a.count(); ++r) {
    double v = 0.0;
    if (on_vertex.empty() || !on_vertex[r]) {
      v = problem.misclosure[r];
      for (int k = a.start[r]; k < a.start[r + 1]; ++k)
        v -= a.value[k] * outcome.corrections[a.column[k]];
    }
    outcome.residuals[r] = v;
    outcome.norm += problem.weight[r] * std::fabs(v);
  }
  last_residuals_ = outcome.residuals;
}
