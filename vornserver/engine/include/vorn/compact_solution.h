#pragma once

// Least squares with the normal matrix kept on the pattern of its couplings and
// factorised as L D L^T in a fill-reducing order of the unknowns; with
// statistics, the inverse is formed on the factor's pattern only. A free
// network is fixed by bordering the matrix with the datum conditions (one
// Lagrange row each, zero diagonal). The border rows are eliminated after
// every other unknown but one coordinate per condition, chosen so that the
// conditions on them are independent: everything before the border is then
// free of the datum's defect. Where the coordinates before the border do not
// carry every condition (all points at one height, the stations' tilts
// free), a border pivot vanishes in the order given and the last unknowns are
// factorised with rows interchanged. Lump parameters, coupled with every
// unknown, go just before the border.

#include <memory>
#include <vector>

#include "vorn/coupling_graph.h"
#include "vorn/selected_inverse.h"
#include "vorn/solution.h"
#include "vorn/sparse_ldlt.h"

class compact_solution : public solution {
public:
  explicit compact_solution(const solution_setup& setup);

protected:
  // Releases the matrix, its factor, the work vectors and the inverse.
  void finish() override;
  // "Compact storage solution" banner.
  void banner() override;
  // Non-zero stored elements and right-hand sides by block.
  void debugnormal() override;
  // The pattern: taken from the rows the observation routines actually form
  // (one structural pass over them) and from every observation's ends and
  // station parameters, so rows that a pass leaves out for its geometry fit
  // later too; lump parameters are coupled with every unknown, border rows
  // with the coordinates of their conditions. Adds the datum conditions to
  // `total`. 0, or -1 when memory is short (listed and fed back).
  int prepare() override;
  // Zeroes the equations, adds the imported connection weights and writes the
  // datum border.
  void init_normal() override;
  // Factorises and solves; 0; -2 a pivot below the tolerance (the listing
  // names its unknown); -5 a row fell outside the pattern; -9 memory ran out
  // (listed and fed back).
  int resolution() override;
  void add_row(int ncoef, int nother_coef, double l) override;
  // Rebuilds the equations at the current values and inverts them; 0; -9 no
  // memory (listed and fed back); -2 small pivot; -5 a row outside the pattern.
  int inverse_normal() override;
  cofactor_matrix cofactors() const override;

private:
  // Marks that every element of the row in the buffer must be stored.
  void profile_row(int ncoef, int nother_coef);
  void add_connection_weights();
  void add_datum_border();

  sparse_ldlt matrix;
  std::unique_ptr<selected_inverse> selected;
  std::vector<double> pivot;
  std::unique_ptr<coupling_graph> couplings;  // while the pattern is derived
  bool profiling = false;
  bool outside_profile = false;  // a row met an element the pattern lacks
};
