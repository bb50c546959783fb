#pragma once

#include <cmath>

// The Euclidean length of a 3-vector.
inline double vector_length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
