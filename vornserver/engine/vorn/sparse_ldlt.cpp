#include "vorn/sparse_ldlt.h"

#include <Eigen/OrderingMethods>
#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Approximate minimum degree over the unknowns not in `last`, then `last`.
std::vector<int> elimination_order(const std::vector<std::vector<int>>& couplings,
                                   const std::vector<int>& last) {
  const int n = static_cast<int>(couplings.size());
  std::vector<int> rest_index(static_cast<std::size_t>(n), 0);
  for (int u : last) rest_index[u] = -1;
  std::vector<int> rest;
  for (int u = 0; u < n; ++u)
    if (rest_index[u] == 0) {
      rest_index[u] = static_cast<int>(rest.size());
      rest.push_back(u);
    }
  std::vector<Eigen::Triplet<double, int>> edges;
  for (int u : rest)
    for (int v : couplings[u])
      if (v != u && rest_index[v] >= 0) {
        edges.emplace_back(rest_index[u], rest_index[v], 1.0);
        edges.emplace_back(rest_index[v], rest_index[u], 1.0);
      }
  const int m = static_cast<int>(rest.size());
  sparse_ldlt::sparse graph(m, m);
  graph.setFromTriplets(edges.begin(), edges.end());
  edges = {};
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> by_degree;
  Eigen::AMDOrdering<int>()(graph, by_degree);

  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < m; ++k) order.push_back(rest[by_degree.indices()[k]]);
  order.insert(order.end(), last.begin(), last.end());
  return order;
}

}  // namespace

void sparse_ldlt::shape(const std::vector<std::vector<int>>& couplings,
                        const std::vector<int>& last) {
  const int n = static_cast<int>(couplings.size());
  order_ = elimination_order(couplings, last);
  position_.assign(static_cast<std::size_t>(n), 0);
  for (int k = 0; k < n; ++k) position_[order_[k]] = k;

  std::vector<std::vector<int>> rows(static_cast<std::size_t>(n));
  for (int u = 0; u < n; ++u) {
    rows[position_[u]].push_back(position_[u]);
    for (int v : couplings[u]) {
      const int a = position_[u], b = position_[v];
      if (a != b) rows[std::min(a, b)].push_back(std::max(a, b));
    }
  }
  column_start_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int c = 0; c < n; ++c) {
    std::sort(rows[c].begin(), rows[c].end());
    rows[c].erase(std::unique(rows[c].begin(), rows[c].end()), rows[c].end());
    column_start_[c + 1] = column_start_[c] + static_cast<int>(rows[c].size());
  }
  row_.clear();
  row_.reserve(static_cast<std::size_t>(column_start_[n]));
  for (auto& column : rows) {
    row_.insert(row_.end(), column.begin(), column.end());
    column = {};
  }
  values_.assign(row_.size(), 0.0);
  ldlt_ = std::make_unique<factorisation>();
  ldlt_->analyzePattern(matrix());
  if (ldlt_->info() != Eigen::Success) throw std::bad_alloc();
}

void sparse_ldlt::release() {
  order_ = {};
  position_ = {};
  column_start_ = {};
  row_ = {};
  values_ = {};
  ldlt_.reset();
}

Eigen::Map<const sparse_ldlt::sparse> sparse_ldlt::matrix() const {
  return {size(), size(), static_cast<Eigen::Index>(values_.size()), column_start_.data(),
          row_.data(), values_.data()};
}

void sparse_ldlt::zero() { std::fill(values_.begin(), values_.end(), 0.0); }

std::ptrdiff_t sparse_ldlt::address(int row, int column) const {
  if (row < column) std::swap(row, column);
  const auto begin = row_.begin() + column_start_[column];
  const auto end = row_.begin() + column_start_[column + 1];
  const auto at = std::lower_bound(begin, end, row);
  return at != end && *at == row ? at - row_.begin() : -1;
}

double sparse_ldlt::get(int row, int column) const {
  const std::ptrdiff_t a = address(position_[row], position_[column]);
  return a < 0 ? 0.0 : values_[static_cast<std::size_t>(a)];
}

bool sparse_ldlt::add(int row, int column, double value) {
  const std::ptrdiff_t a = address(position_[row], position_[column]);
  if (a < 0) return value == 0.0;
  values_[static_cast<std::size_t>(a)] += value;
  return true;
}

bool sparse_ldlt::set(int row, int column, double value) {
  const std::ptrdiff_t a = address(position_[row], position_[column]);
  if (a < 0) return value == 0.0;
  values_[static_cast<std::size_t>(a)] = value;
  return true;
}

double sparse_ldlt::pivot_tolerance() const {
  double largest = 0.0;
  for (int c = 0; c < size(); ++c) largest = std::max(largest, std::fabs(values_[column_start_[c]]));
  if (largest < 1.0) return 1e-18;
  if (largest < 10.0) return 1e-17;
  if (largest < 100.0) return 1e-16;
  if (largest < 1000.0) return 1e-15;
  return 1e-14;
}

int sparse_ldlt::factor(std::vector<double>& pivot) {
  const double tolerance = pivot_tolerance();
  ldlt_->factorize(matrix());
  const Eigen::VectorXd d = ldlt_->vectorD();
  // The factorisation stops at an exactly zero pivot; the scan stops there too,
  // before entries it did not reach.
  for (int k = 0; k < size(); ++k) {
    pivot[order_[k]] = d[k];
    if (!(std::fabs(d[k]) >= tolerance)) return order_[k] + 1;
  }
  return 0;
}

void sparse_ldlt::solve(double* x) const {
  Eigen::VectorXd b(size());
  for (int k = 0; k < size(); ++k) b[k] = x[order_[k]];
  const Eigen::VectorXd y = ldlt_->solve(b);
  for (int k = 0; k < size(); ++k) x[order_[k]] = y[k];
}

Eigen::VectorXd sparse_ldlt::solve_unit_at(int position) const {
  Eigen::VectorXd b = Eigen::VectorXd::Zero(size());
  b[position] = 1.0;
  return ldlt_->solve(b);
}
