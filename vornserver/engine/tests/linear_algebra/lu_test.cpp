/*
 * Checks the dense LU pair on small systems with known answers. ludcmp factorises the matrix in
 * place through row pointers and gives back the row exchanges and their sign; lu_solve then needs
 * both the factor and the exchanges to overwrite the right-hand side with the solution. Singular
 * input is checked by return code and by the text written to the listing.
 */
#include "vorn/lu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A dense matrix with the row pointers the routines take.
struct dense {
  // The row pointers lead into this object's own cells, so a copy would still point at the cells
  // of its source.
  explicit dense(std::vector<std::vector<double>> values) : cells(std::move(values)) {
    for (auto& row : cells) rows.push_back(row.data());
  }
  int n() const { return static_cast<int>(cells.size()); }
  std::vector<std::vector<double>> cells;
  std::vector<double*> rows;
};

// Listing text the routines write while running `body`.
template <class Body>
std::string listing_of(Body body) {
  std::FILE* file = std::tmpfile();
  body(file);
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

TEST(Lu, SolvesRegularSystemsWhateverTheirPivoting) {
  const std::vector<std::vector<std::vector<double>>> matrices = {
      {{4.0, 1.0, 2.0}, {1.0, 5.0, 3.0}, {2.0, 3.0, 6.0}},   // symmetric
      {{0.0, 2.0, 1.0}, {1.0, 0.0, 0.0}, {3.0, 1.0, 1e-3}},  // zero leading entry
      {{1e-12, 1.0, 0.0, 2.0}, {1.0, 1e6, 2.0, 0.0}, {0.0, 3.0, 1e-6, 1.0}, {2.0, 0.0, 1.0, 5.0}},
  };
  for (const auto& values : matrices) {
    dense a(values);
    const int n = a.n();
    std::vector<double> truth(n), b(n, 0.0);
    for (int i = 0; i < n; ++i) truth[i] = 1.5 - 0.75 * i;
    // The right-hand side comes from `values`, because the factorisation overwrites the cells of
    // `a`.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) b[i] += values[i][j] * truth[j];
    std::vector<int> pivots(n);
    double sign = 0.0;
    ASSERT_EQ(0, ludcmp(a.rows.data(), n, pivots.data(), sign, nullptr));
    EXPECT_EQ(1.0, std::fabs(sign));
    lu_solve(a.rows.data(), n, pivots.data(), b.data());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(truth[i], b[i], 1e-9) << "n=" << n << " i=" << i;
  }
}

TEST(Lu, RightHandSideWithLeadingZerosAndTheSignOfTheExchanges) {
  // One exchange brings the second row up: the sign turns negative.
  dense a({{1.0, 2.0}, {3.0, 4.0}});
  int pivots[2];
  double sign = 0.0;
  ASSERT_EQ(0, ludcmp(a.rows.data(), 2, pivots, sign, nullptr));
  EXPECT_EQ(-1.0, sign);
  // Scaled by the largest element of its row, the second row wins with 3/4 against 1/2.
  EXPECT_EQ(1, pivots[0]);
  double b[2] = {0.0, 2.0};  // x = (2, -1)
  lu_solve(a.rows.data(), 2, pivots, b);
  EXPECT_NEAR(2.0, b[0], 1e-14);
  EXPECT_NEAR(-1.0, b[1], 1e-14);
}

TEST(Lu, EqualScaledCandidatesTakeTheLaterRow) {
  dense a({{2.0, 1.0}, {-2.0, 1.0}});  // both scaled candidates are 1
  int pivots[2];
  double sign = 0.0;
  ASSERT_EQ(0, ludcmp(a.rows.data(), 2, pivots, sign, nullptr));
  EXPECT_EQ(1, pivots[0]);
}

TEST(Lu, SingularMatricesAreReported) {
  struct failing {
    std::vector<std::vector<double>> values;
    int code;
    const char* message;
  };
  // A row of zeros has no largest element to scale by and gives -2. In the second matrix the first
  // column eliminates normally, but then 4 - 2 * 2 = 0 and 2 - 1 * 2 = 0 leave no pivot in the
  // second column: -3.
  const failing cases[] = {
      {{{1.0, 2.0}, {0.0, 0.0}}, -2, "In ludcmp: singular matrix\n"},
      {{{1.0, 2.0, 3.0}, {2.0, 4.0, 6.5}, {1.0, 2.0, 3.0}}, -3, "In ludcmp: null pivot\n"},
  };
  for (const failing& c : cases) {
    dense a(c.values);
    std::vector<int> pivots(a.n());
    double sign = 0.0;
    int code = 0;
    const std::string listing = listing_of(
        [&](std::FILE* file) { code = ludcmp(a.rows.data(), a.n(), pivots.data(), sign, file); });
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.message, listing);
  }
}

}  // namespace
