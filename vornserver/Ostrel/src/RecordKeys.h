#pragma once

#include <array>
#include <string_view>

namespace ostrel {

// The keys of the six coordinate components of a station (points use the first
// three): value, status, explicit status code and explicit a-priori sigma.
inline constexpr std::array<std::string_view, 6> kCoordinateKeys{"X1", "X2", "X3", "X1rot", "X2rot", "X3rot"};
inline constexpr std::array<std::string_view, 6> kStatusKeys{"statX1",    "statX2",    "statX3",
                                                             "statX1rot", "statX2rot", "statX3rot"};
inline constexpr std::array<std::string_view, 6> kCodeKeys{"d1", "d2", "d3", "d1rot", "d2rot", "d3rot"};
inline constexpr std::array<std::string_view, 6> kSigmaKeys{"sx1",    "sx2",    "sx3",
                                                            "sx1rot", "sx2rot", "sx3rot"};

}  // namespace ostrel
