#pragma once

// Least squares with the normal matrix kept as its lower profile and solved by
// a root-free Cholesky in place. A free network is fixed by bordering the
// matrix with the datum conditions (one Lagrange row each, zero diagonal);
// before the factorisation the last coordinate unknowns are exchanged with the
// border rows (with lumps and no border, with the last lump parameters), so
// that the elimination never meets the zero diagonal first.

#include <vector>

#include "vorn/profile_matrix.h"
#include "vorn/solution.h"

class compact_solution : public solution {
public:
  explicit compact_solution(const solution_setup& setup);

protected:
  // Releases the profile, the address table, the work vectors and the inverse.
  void finish() override;
  // "Compact storage solution" banner.
  void banner() override;
  // Non-zero stored elements and right-hand sides by block.
  void debugnormal() override;
  // The profile: taken from the rows the observation routines actually form
  // (one structural pass over them) and from every observation's ends and
  // station parameters, so rows that a pass leaves out for its geometry fit
  // later too; lump rows, border rows and the rows exchanged with them are
  // full. Adds the datum conditions to `total`. 0, or -1 when memory is short.
  int prepare() override;
  // Zeroes the equations, adds the imported connection weights and writes the
  // datum border.
  void init_normal() override;
  // Exchanges, factorises and solves; 0; -1 an exchange failed; -2 a pivot
  // below the tolerance (the listing names its 0-based row); -5 a row fell
  // outside the profile.
  int resolution() override;
  void add_row(int ncoef, int nother_coef, double l) override;
  // Rebuilds the equations at the current values and inverts them; 0; -9 no
  // memory; -1 exchange; -2 small pivot; -5 a row outside the profile.
  int inverse_normal() override;

private:
  // The unknown pairs exchanged before factorising.
  std::vector<std::pair<int, int>> exchange_pairs() const;
  int exchange_all();
  // Marks that every element of the row in the buffer must be stored.
  void profile_row(int ncoef, int nother_coef);
  void link(std::vector<int> unknowns);
  void add_connection_weights();
  void add_datum_border();

  profile_matrix matrix;
  std::vector<double> pivot;
  std::vector<int> first;  // first column per row while the profile is derived
  bool profiling = false;
  bool outside_profile = false;  // a row met an element the profile lacks
};
