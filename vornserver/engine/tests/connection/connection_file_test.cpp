// The connection file as text: what the writer puts on each line, what the
// reader accepts, and every reason it refuses a file.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "project/packed.h"
#include "vorn/connection_file.h"

namespace {

// Two points in three dimensions with a positive definite cofactor block.
std::vector<connection_point> two_points(const std::string& first, const std::string& second) {
  // Each coordinate has a finite binary form and at most six decimals, so nothing is lost in the
  // text and the read-back test can compare with EXPECT_EQ.
  return {{first, {1234.5, -20.25, 3.0}}, {second, {0.125, 1e6, -7.5}}};
}

// Packs the lower triangle of a symmetric matrix, order * (order + 1) / 2 values: 21 for order 6.
// The diagonal runs 2.0, 2.5, 3.0 and so on, while the largest other element is 0.1 / 2 = 0.05, so
// the diagonal dominates and the matrix can be inverted. The leading 2.0 is also the text by which
// two tests find the first value line.
std::vector<double> cofactors(int order) {
  std::vector<double> c(static_cast<std::size_t>(order) * (order + 1) / 2, 0.0);
  for (int i = 0; i < order; ++i) {
    c[packed_index(i, i)] = 2.0 + 0.5 * i;
    for (int j = 0; j < i; ++j) c[packed_index(i, j)] = 0.1 / (1 + i + j);
  }
  return c;
}

// Unit variances, one correlation between the first two coordinates: the
// condition number is (1 + rho) / (1 - rho).
std::vector<double> correlated(int order, double rho) {
  std::vector<double> c(static_cast<std::size_t>(order) * (order + 1) / 2, 0.0);
  for (int i = 0; i < order; ++i) c[packed_index(i, i)] = 1.0;
  // Needs order 2 or more. Only the first two coordinates are coupled, which gives eigenvalues 1 +
  // rho and 1 - rho; the others stay 1. With rho = 1 - 2e-15 the condition number is about 2 /
  // 2e-15 = 1e15.
  c[packed_index(1, 0)] = rho;
  return c;
}

std::string written(const std::vector<connection_point>& points, const std::vector<double>& values,
                    int dim = 3, const std::string& file_name = "run.con") {
  std::ostringstream out;
  // An ASSERT cannot be used in a function that returns a value, so after a failed write the test
  // goes on with whatever text was produced.
  EXPECT_TRUE(write_connection_file(out, file_name, dim, points, values));
  return out.str();
}

connection_import read(const std::string& text, const std::vector<std::string>& names,
                       int dim = 3) {
  std::istringstream in(text);
  return read_connection_file(in, names, dim);
}

TEST(ConnectionFile, WriterLinesHaveTheirFixedLayout) {
  const std::string text = written(two_points("P2", "LONGNAME_11"), cofactors(6));
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ("File: run.con for 2 connections in dimension 3", line);
  std::getline(lines, line);
  // The name is right-aligned in eight columns, then come two blanks and three fields of 22
  // columns with six decimals.
  EXPECT_EQ("      P2             1234.500000            -20.250000              3.000000", line);
  std::getline(lines, line);
  // An eleven-character name is not cut; it pushes the numbers three columns to the right.
  EXPECT_EQ("LONGNAME_11                0.125000        1000000.000000             -7.500000",
            line);
  int values = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(25u, line.size()) << line;
    ++values;
  }
  // Six coordinates give 6 * 7 / 2 = 21 packed values, one per line.
  EXPECT_EQ(21, values);
  EXPECT_NE(std::string::npos, text.find("\n  2.000000000000000000000\n"));
}

// Names shorter, as long as and longer than the eight columns come back,
// in the file's order, whatever the order of the run's import list.
TEST(ConnectionFile, WhatTheWriterWritesReadsBack) {
  for (const auto& [first, second] :
       {std::pair{"P2", "POINT_08"}, std::pair{"POINT_08", "LONGNAME_11"}}) {
    const std::vector<double> c = cofactors(6);
    const connection_import got = read(written(two_points(first, second), c), {second, first});
    // A refused file leaves the vectors empty, so the test must stop here before it indexes them.
    ASSERT_EQ(connection_accepted, got.code) << first;
    // order[j] is the place in the caller's list of the file's point j: the file's first point is
    // the second name passed, hence 1, then 0. The coordinates stay in file order.
    EXPECT_EQ((std::vector<int>{1, 0}), got.order);
    EXPECT_EQ(1234.5, got.coordinates[0][0]);
    EXPECT_EQ(1e6, got.coordinates[1][1]);
    // The weights are the inverse of the cofactors as written (21 decimals).
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        // Element (i, j) of cofactors times weights, which must be the unit matrix.
        double sum = 0.0;
        for (int k = 0; k < 6; ++k) sum += c[packed_index(i, k)] * got.weights[packed_index(k, j)];
        EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-12);
      }
  }
}

TEST(ConnectionFile, HeaderCountsAreReadFromTheEndOfAnyLongHeader) {
  const std::string folder = "/some folder with blanks/" + std::string(80, 'x');
  const std::string text = written(two_points("A", "B"), cofactors(6), 3, folder + "/run.con");
  // Guards the test's own premise: the header really is 80 characters or longer.
  EXPECT_GT(text.find('\n'), 79u);
  EXPECT_EQ(connection_accepted, read(text, {"A", "B"}).code);
  // One dimension: the heights' 3 values.
  EXPECT_EQ(connection_accepted,
            read(written(two_points("A", "B"), cofactors(2), 1), {"A", "B"}, 1).code);
  // CR LF line ends and a trailing empty line are read like the writer's.
  std::string crlf;
  for (char c : written(two_points("A", "B"), cofactors(6)))
    crlf += c == '\n' ? "\r\n" : std::string(1, c);
  EXPECT_EQ(connection_accepted, read(crlf + "\r\n", {"A", "B"}).code);
}

TEST(ConnectionFile, RefusedFilesGiveTheirCode) {
  const std::string good = written(two_points("A", "B"), cofactors(6));
  const std::size_t first_value = good.find("\n  2.0") + 1;
  std::vector<double> singular = cofactors(6);
  // Clears the whole last row, its diagonal element included, so the rank drops to 5.
  for (int j = 0; j <= 5; ++j) singular[packed_index(5, j)] = 0.0;
  const std::string bad_value =
      good.substr(0, first_value) + "2,0\n" + good.substr(good.find('\n', first_value) + 1);
  // Searching from size - 2 skips the final line end and finds the one before the last value. That
  // leaves 20 values and 23 lines, the line number expected below.
  const std::string one_fewer = good.substr(0, good.rfind('\n', good.size() - 2) + 1);
  std::vector<double> negative_variance = cofactors(6);
  negative_variance[packed_index(2, 2)] = -0.5;
  // The expected line is where reading stopped, or 0 when no single line is to blame, as for an
  // empty file or a covariance that cannot be inverted.
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    int dim;
    int code;
    int line;
  } cases[] = {
      {"other point count", good, {"A", "B", "C"}, 3, connection_header_mismatch, 1},
      {"other dimension", good, {"A", "B"}, 2, connection_header_mismatch, 1},
      {"unknown name", good, {"A", "C"}, 3, connection_unknown_point, 3},
      {"name with blanks is not the trimmed name", good, {"A", "B B"}, 3,
       connection_unknown_point, 3},
      {"one point twice", written(two_points("A", "A"), cofactors(6)), {"A", "B"}, 3,
       connection_unknown_point, 3},
      {"one value too many", good + "0.5\n", {"A", "B"}, 3, connection_value_count, 25},
      {"one value too few", one_fewer, {"A", "B"}, 3, connection_value_count, 23},
      {"value that is no number", bad_value, {"A", "B"}, 3, connection_malformed, 4},
      {"point line without three numbers",
       "File: x for 1 connections in dimension 1\nA 1.0 2.0\n1.0\n", {"A"}, 1,
       connection_malformed, 2},
      {"file ends in the point lines", good.substr(0, good.find("\n       B")), {"A", "B"}, 3,
       connection_malformed, 2},
      {"empty file", "", {"A"}, 1, connection_malformed, 0},
      {"header of another form", "run.con 1 1\nA 1 2 3\n1.0\n", {"A"}, 1, connection_malformed, 1},
      {"singular cofactors", written(two_points("A", "B"), singular), {"A", "B"}, 3,
       connection_singular, 0},
      {"a negative variance", written(two_points("A", "B"), negative_variance), {"A", "B"}, 3,
       connection_singular, 0},
      {"condition number 1e15", written(two_points("A", "B"), correlated(6, 1.0 - 2e-15)),
       {"A", "B"}, 3, connection_singular, 0},
  };
  for (const auto& c : cases) {
    const connection_import got = read(c.text, c.names, c.dim);
    EXPECT_EQ(c.code, got.code) << c.what;
    EXPECT_EQ(c.line, got.line) << c.what;
    // A refusal must hand back no partial result, even when all lines were read and only the
    // inversion failed.
    EXPECT_TRUE(got.order.empty() && got.weights.empty()) << c.what;
  }
}

// Strongly correlated coordinates are common in a connected net: a condition
// number of 1e8 still gives weights that invert back to the cofactors.
TEST(ConnectionFile, WellConditionedCorrelationsAreAccepted) {
  const std::vector<double> c = correlated(6, 1.0 - 2e-8);
  const connection_import got = read(written(two_points("A", "B"), c), {"A", "B"});
  ASSERT_EQ(connection_accepted, got.code);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 6; ++k) sum += c[packed_index(i, k)] * got.weights[packed_index(k, j)];
      // The tolerance is wider than in the read-back test because the weights reach about 1 / (1 -
      // rho * rho) = 2.5e7, which magnifies rounding.
      EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-7) << i << ", " << j;
    }
}

TEST(ConnectionFile, ExtensionOfTheFilePartOnly) {
  // Dots in folder names are left alone, a name without an extension gains one, and run.x.out is
  // cut at the first dot of its file part, not the last.
  const std::pair<const char*, const char*> cases[] = {
      {"run.out", "run.con"},
      {"dir.v1/run.out", "dir.v1/run.con"},
      {"../a.b/run", "../a.b/run.con"},
      {"run.x.out", "run.con"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(expected, with_extension(path, "con"));
}

}  // namespace
