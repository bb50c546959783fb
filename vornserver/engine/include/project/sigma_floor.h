#pragma once

// How the engine weighs a reading or a weighted coordinate by its a-priori
// standard deviation, in its own units (metres, or the run's length unit,
// and radians). Whoever tells the user which standard deviations the engine
// replaced asks these, so that the words follow the engine's rule.

#include <numbers>

// Below this a standard deviation is too small to divide by: its row gets the
// factor `replaced_sigma_row_factor`, as if the standard deviation were
// `replacing_sigma` (with a sigma factor of 1).
inline constexpr double sigma_floor = 1e-7;
inline constexpr double replacing_sigma = 1e-8;
inline constexpr double replaced_sigma_row_factor = 1e8;

// Whether the engine replaces the standard deviation, given in its units; one
// that is not a number is replaced too.
constexpr bool sigma_replaced(double sigma) { return !(sigma >= sigma_floor); }

// An angle's standard deviation in gon (the unit of raw readings) in the
// engine's radians.
constexpr double gon_sigma_in_radians(double gon) { return gon * (std::numbers::pi / 200.0); }
