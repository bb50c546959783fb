/*
 * Writes a connection file and reads it back as weights. The layout is a header with the counts,
 * one line per point, then the packed lower triangle of the covariance, one value per line.
 * Reading follows that order strictly and stops at the first fault with a code; a rejected file
 * leaves the result without data. Accepted values are inverted in place, so weights ends up
 * holding the inverse of what the file carries.
 */
#include "vorn/connection_file.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <istream>
#include <new>
#include <ostream>

#include "input/text_lines.h"
#include "project/listing.h"
#include "project/packed.h"

bool write_connection_file(std::ostream& out, const std::string& file_name, int dim,
                           const std::vector<connection_point>& points,
                           const std::vector<double>& values) {
  // header_counts relies on this wording and word order.
  out << format_text("File: %s for %d connections in dimension %d\n", file_name.c_str(),
                     static_cast<int>(points.size()), dim);
  for (const connection_point& point : points)
    out << format_text("%8s  %22.6lf%22.6lf%22.6lf\n", point.name.c_str(), point.x[0], point.x[1],
                       point.x[2]);
  for (double value : values) out << format_text("%25.21lf\n", value);
  // Without the flush, a write that fails only when the buffer empties would escape the test of
  // out.
  out.flush();
  return static_cast<bool>(out);
}

namespace {

// The weights of the imported coordinates are the inverse of their covariance.
// Beyond a condition number of 1e12 that inverse keeps fewer than four of its
// sixteen digits, too few for the normal equations it joins.
constexpr double min_reciprocal_condition = 1e-12;

// Whether the packed covariance of order `order` is positive definite and far
// enough from singular to be inverted into weights.
bool usable_covariance(const std::vector<double>& packed, int order) {
  // Only the lower half is filled, as the factorization reads no other.
  Eigen::MatrixXd covariance(order, order);
  for (int i = 0; i < order; ++i)
    for (int j = 0; j <= i; ++j) covariance(i, j) = packed[static_cast<std::size_t>(packed_index(i, j))];
  const Eigen::LLT<Eigen::MatrixXd, Eigen::Lower> factor(covariance);
  return factor.info() == Eigen::Success && factor.rcond() >= min_reciprocal_condition;
}

// The header names the file, which may hold blanks: its counts are read from
// the end of the line.
bool header_counts(const std::string& line, int& points, int& dim) {
  // A header such as "File: my net.con for 4 connections in dimension 3" has nine words; counted
  // from the end, the 4 is still the fifth.
  const std::vector<std::string_view> w = words_of(line);
  const std::size_t n = w.size();
  return n >= 7 && w[0] == "File:" && w[n - 6] == "for" && w[n - 4] == "connections" &&
         w[n - 3] == "in" && w[n - 2] == "dimension" && parse_int(w[n - 5], points) &&
         parse_int(w[n - 1], dim);
}

// A point line: the name (which may hold blanks) and three numbers at the end.
bool point_line(const std::string& line, std::string_view& name, std::array<double, 3>& x) {
  const std::vector<std::string_view> w = words_of(line);
  if (w.size() < 4) return false;
  for (int k = 0; k < 3; ++k)
    if (!parse_number(w[w.size() - 3 + k], x[k])) return false;
  const std::string_view text(line);
  // The words point into line, so the distance to the third last one is the length of the name
  // part, inner blanks included. The name is valid only while line stays unchanged.
  name = trimmed(text.substr(0, static_cast<std::size_t>(w[w.size() - 3].data() - text.data())));
  return !name.empty();
}

void read_into(std::istream& in, const std::vector<std::string>& names, int dim,
               connection_import& result) {
  std::string line;
  auto next_line = [&] {
    if (!read_text_line(in, line)) return false;
    ++result.line;
    return true;
  };
  int announced = 0, announced_dim = 0;
  if (!next_line() || !header_counts(line, announced, announced_dim)) {
    result.code = connection_malformed;
    return;
  }
  if (announced != static_cast<int>(names.size()) || announced_dim != dim || dim < 1 || dim > 3) {
    result.code = connection_header_mismatch;
    return;
  }

  // An entry once matched is not matched again, so equal names pair off one by one and a surplus
  // line for a point is refused.
  std::vector<bool> taken(names.size(), false);
  for (std::size_t p = 0; p < names.size(); ++p) {
    std::string_view name;
    std::array<double, 3> x{};
    if (!next_line() || !point_line(line, name, x)) {
      result.code = connection_malformed;
      return;
    }
    std::size_t found = 0;
    while (found < names.size() && (taken[found] || trimmed(names[found]) != name)) ++found;
    if (found == names.size()) {
      result.code = connection_unknown_point;
      return;
    }
    taken[found] = true;
    // Names A, B, C with file lines C, A, B give 2, 0, 1. The weights stay in file order, so this
    // list is needed to place them.
    result.order.push_back(static_cast<int>(found));
    result.coordinates.push_back(x);
  }

  const long order = static_cast<long>(dim) * static_cast<long>(names.size());
  // Two points in dimension 3 give order 6 and 6 * 7 / 2 = 21 values.
  const std::size_t wanted = static_cast<std::size_t>(order * (order + 1) / 2);
  result.weights.reserve(wanted);
  while (next_line()) {
    const std::string_view text = trimmed(line);
    if (text.empty()) continue;  // an editor's extra line end carries no value
    double value = 0.0;
    if (!parse_number(text, value)) {
      result.code = connection_malformed;
      return;
    }
    if (result.weights.size() == wanted) {
      result.code = connection_value_count;
      return;
    }
    result.weights.push_back(value);
  }
  if (result.weights.size() != wanted) {
    result.code = connection_value_count;
    return;
  }
  // The test must come first, because invert_packed overwrites the values.
  if (!usable_covariance(result.weights, static_cast<int>(order)) ||
      invert_packed(result.weights.data(), static_cast<int>(order)) != 0) {
    result.code = connection_singular;
    // The fault lies in the values together, not in one line.
    result.line = 0;
  }
}

}  // namespace

connection_import read_connection_file(std::istream& in, const std::vector<std::string>& names,
                                       int dim) {
  connection_import result;
  try {
    read_into(in, names, dim, result);
  } catch (const std::bad_alloc&) {
    result.code = connection_no_memory;
  }
  if (result.code != connection_accepted) {
    result.order.clear();
    result.coordinates.clear();
    result.weights.clear();
  }
  return result;
}

// Cuts at the first dot after the last slash: runs.v2/net.1.inp with con becomes runs.v2/net.con.
// A name without a dot is only extended.
std::string with_extension(const std::string& path, const char* extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t file_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find('.', file_start);
  return path.substr(0, dot == std::string::npos ? path.size() : dot) + "." + extension;
}
