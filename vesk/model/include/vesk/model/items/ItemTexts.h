#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vesk {

class VeskItem;

// The type name of the item's class (a direction-distance reads as a
// triplet); empty for anything that is neither object nor observation.
std::string ItemDescription(const VeskItem& item);
// Its type name and the short names of its ends ("Distance S1 -> P1"), as
// file errors name an observation.
std::string ObservationLabel(const VeskItem& observation);
// "m", "mm", "feet", "inches" for length units 0-3; empty for other codes.
std::string LengthUnitName(int unit);
// The length unit's name, " , " and "gon".
std::string UnitName(int unit);
// "plan view", "side view", "end view" for planes 0-2; empty otherwise.
std::string ViewPlaneName(int plane);
// The letter of world axis 0-2 (rotation axes 3-5 take the letter of axis -
// 3) under the axis naming (default: the current parameter block's).
std::string AxisName(int axis, bool lowerCase, std::optional<int> naming = std::nullopt);
// AxisName, followed by "rot" for rotation axes.
std::string AxisLabel(int axis, bool lowerCase, std::optional<int> naming = std::nullopt);
// The plane's horizontal axis label, " > ", its vertical axis label, " ^ "
// (no separators when bare); empty for planes other than 0-2.
std::string PlaneCaption(int plane, bool lowerCase, bool bare);
// The title of a view type: the current plane's caption for 2-D views.
std::string ViewTitle(int viewTypeCode);

// One value of FormatNumber.
using FormatValue = std::variant<int, double, std::string_view>;
// Appends the values by letter, case ignored: "i" an int, "s" a text, "b" a
// blank (no value), "t" four blanks (no value), "c" a double as "%15.5lf",
// "e" a double as "%15.6lf". A letter whose value is missing or of another
// type, or any other letter, throws std::invalid_argument.
std::string FormatNumber(std::string_view letters, std::initializer_list<FormatValue> values);

}  // namespace vesk
