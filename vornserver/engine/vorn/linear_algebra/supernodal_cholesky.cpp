#include "linear_algebra/supernodal_cholesky.h"

#include <cblas.h>

#include <cstring>
#include <new>
#include <stdexcept>

// From the OpenMP runtime CHOLMOD is built with (GCC's), whichever compiler
// builds this file.
extern "C" void omp_set_max_active_levels(int max_levels);
// OpenBLAS's own end of its worker threads (what it runs at exit), which its
// header does not declare.
extern "C" int blas_thread_shutdown_(void);

namespace {

// Warnings (a matrix not positive definite) are the caller's to read.
void check(const cholmod_common& common) {
  if (common.status == CHOLMOD_OUT_OF_MEMORY || common.status == CHOLMOD_TOO_LARGE)
    throw std::bad_alloc();
  if (common.status < 0) throw std::logic_error("CHOLMOD refused its input");
}

// CHOLMOD and the BLAS work on the calling thread: the dense blocks of survey
// networks are small, and threads of their own only cost here (measured in
// bench/README.md). OpenBLAS starts its workers when it loads, and they spin
// waiting for work they will not get; they are ended as soon as this library
// is loaded, after OpenBLAS.
[[maybe_unused]] const bool blas_on_calling_thread = [] {
  openblas_set_num_threads(1);
  blas_thread_shutdown_();
  return true;
}();

// CHOLMOD asks OpenMP for threads of its own; a calling thread that allows no
// parallel region gets none.
void without_openmp_threads() { omp_set_max_active_levels(0); }

}  // namespace

supernodal_cholesky::supernodal_cholesky(bool wide) {
  cholmod_start(&common_);
  common_.print = 0;
  common_.supernodal = CHOLMOD_AUTO;
  // Left as L L^T, packed, columns in order, so that a simplicial factor is
  // stored as one-column supernodes would be.
  common_.final_asis = 0;
  common_.final_super = 1;
  common_.final_ll = 1;
  common_.final_pack = 1;
  common_.final_monotonic = 1;
  common_.nmethods = 1;
  common_.method[0].ordering = CHOLMOD_NATURAL;
  common_.postorder = 0;
  common_.quick_return_if_not_posdef = 1;
  if (wide) {
    // Measured on the L1 adjustment's plane grids: 2 and 8 times gave less.
    for (int k = 0; k < 3; ++k) common_.nrelax[k] *= 4;
    common_.zrelax[1] *= 4;
    common_.zrelax[2] *= 4;
  }
}

supernodal_cholesky::~supernodal_cholesky() {
  cholmod_free_factor(&factor_, &common_);
  cholmod_finish(&common_);
}

cholmod_sparse supernodal_cholesky::view(const double* values) const {
  cholmod_sparse a;
  std::memset(&a, 0, sizeof a);
  a.nrow = a.ncol = static_cast<std::size_t>(n_);
  a.nzmax = static_cast<std::size_t>(start_[n_]);
  a.p = const_cast<int*>(start_);
  a.i = const_cast<int*>(rows_);
  a.x = const_cast<double*>(values);
  a.stype = 1;
  a.itype = CHOLMOD_INT;
  a.xtype = values ? CHOLMOD_REAL : CHOLMOD_PATTERN;
  a.dtype = CHOLMOD_DOUBLE;
  a.sorted = 1;
  a.packed = 1;
  return a;
}

std::vector<int> supernodal_cholesky::postorder(int n, const int* start, const int* rows) {
  without_openmp_threads();
  n_ = n;
  start_ = start;
  rows_ = rows;
  std::vector<int> parent(static_cast<std::size_t>(n)), post(static_cast<std::size_t>(n));
  if (n == 0) return post;
  cholmod_sparse a = view(nullptr);
  cholmod_etree(&a, parent.data(), &common_);
  check(common_);
  cholmod_postorder(parent.data(), static_cast<std::size_t>(n), nullptr, post.data(), &common_);
  check(common_);
  return post;
}

void supernodal_cholesky::analyse(int n, const int* start, const int* rows) {
  without_openmp_threads();
  cholmod_free_factor(&factor_, &common_);
  n_ = n;
  start_ = start;
  rows_ = rows;
  if (n == 0) return;
  cholmod_sparse a = view(nullptr);
  factor_ = cholmod_analyze(&a, &common_);
  check(common_);
  if (!factor_) throw std::bad_alloc();
  each_column_.resize(static_cast<std::size_t>(n) + 1);
  for (int j = 0; j <= n; ++j) each_column_[j] = j;
}

std::size_t supernodal_cholesky::factor_bytes() const {
  if (!factor_) return 0;
  if (factor_->is_super) return factor_->xsize * sizeof(double) + factor_->ssize * sizeof(int);
  std::size_t entries = 0;
  const int* const count = static_cast<const int*>(factor_->ColCount);
  for (int j = 0; j < n_; ++j) entries += static_cast<std::size_t>(count[j]);
  return entries * (sizeof(double) + sizeof(int));
}

bool supernodal_cholesky::factorise(const double* values) {
  without_openmp_threads();
  if (!factor_) return true;
  cholmod_sparse a = view(values);
  cholmod_factorize(&a, factor_, &common_);
  check(common_);
  return common_.status == CHOLMOD_OK;
}

void supernodal_cholesky::pivots(double* d) const {
  for_each_column([&](int j, const int*, const double* values, int) { d[j] = values[0] * values[0]; });
}

supernodal_blocks supernodal_cholesky::blocks() const {
  supernodal_blocks b;
  if (!factor_ || !factor_->x) return b;
  if (!factor_->is_super) {
    b.count = static_cast<std::size_t>(n_);
    b.first = each_column_.data();
    b.row_start = b.value_start = static_cast<const int*>(factor_->p);
    b.rows = static_cast<const int*>(factor_->i);
    b.values = static_cast<const double*>(factor_->x);
    return b;
  }
  b.count = factor_->nsuper;
  b.first = static_cast<const int*>(factor_->super);
  b.row_start = static_cast<const int*>(factor_->pi);
  b.value_start = static_cast<const int*>(factor_->px);
  b.rows = static_cast<const int*>(factor_->s);
  b.values = static_cast<const double*>(factor_->x);
  return b;
}

int supernodal_cholesky::failed_column() const {
  return factor_ ? static_cast<int>(factor_->minor) : 0;
}

void supernodal_cholesky::solve(double* x, int columns, bool lower_only) const {
  without_openmp_threads();
  if (!factor_ || columns == 0) return;
  cholmod_dense b;
  std::memset(&b, 0, sizeof b);
  b.nrow = b.d = static_cast<std::size_t>(n_);
  b.ncol = static_cast<std::size_t>(columns);
  b.nzmax = b.nrow * b.ncol;
  b.x = x;
  b.xtype = CHOLMOD_REAL;
  b.dtype = CHOLMOD_DOUBLE;
  cholmod_dense* solved =
      cholmod_solve(lower_only ? CHOLMOD_L : CHOLMOD_A, factor_, &b, &common_);
  check(common_);
  if (!solved) throw std::bad_alloc();
  std::memcpy(x, solved->x, b.nzmax * sizeof(double));
  cholmod_free_dense(&solved, &common_);
}
