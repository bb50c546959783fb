/*
 * Builds the texts the user sees for items, units, axes, planes and views, and puts numbers into
 * text by letter codes. AxisName feeds AxisLabel, which feeds PlaneCaption and then ViewTitle, so
 * the axis order of the current parameter block reaches the view captions. Units and planes out of
 * range give empty names, while FormatNumber throws on a wrong letter or value.
 */
#include "vesk/model/items/ItemTexts.h"

#include <cctype>
#include <stdexcept>

#include "shared/stdstring.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/Observation.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

template <class T>
const T& ValueAt(const FormatValue* value, const FormatValue* end, char letter) {
  // The end is tested first, because the value may be read only if there is one.
  if (value == end || !std::holds_alternative<T>(*value))
    throw std::invalid_argument(std::string("FormatNumber: no matching value for '") + letter +
                                "'");
  return std::get<T>(*value);
}

std::string FormatDouble(const char* format, double value) {
  CStdString text;
  text.Format(format, value);
  return text;
}

}  // namespace

std::string ItemDescription(const VeskItem& item) {
  // An observation is described by its own kind, which is finer than the type name used for other
  // items.
  if (item.IsObservation()) return static_cast<const Observation&>(item).KindText();
  return item.GetTypeName();
}

std::string ObservationLabel(const VeskItem& observation) {
  return ItemDescription(observation) + " " + observation.GetDisplayName(VeskItem::nameShort);
}

std::string LengthUnitName(int unit) {
  static constexpr int ids[] = {vesk_resources::IDS_UNIT_M, vesk_resources::IDS_UNIT_MM,
                                vesk_resources::IDS_UNIT_FEET, vesk_resources::IDS_UNIT_INCHES};
  return unit >= 0 && unit < 4 ? ModelString(ids[unit]) : std::string();
}

std::string UnitName(int unit) {
  // The angle unit is the same for every length unit.
  return LengthUnitName(unit) + " , " + ModelString(vesk_resources::IDS_UNIT_GON);
}

std::string ViewPlaneName(int plane) {
  static constexpr int ids[] = {vesk_resources::IDS_PLAN_VIEW, vesk_resources::IDS_SIDE_VIEW,
                                vesk_resources::IDS_END_VIEW};
  return plane >= 0 && plane < 3 ? ModelString(ids[plane]) : std::string();
}

std::string AxisName(int axis, bool lowerCase, std::optional<int> naming) {
  // A naming given by the caller replaces the axis order of the current parameter block.
  const int k = naming.value_or(CurrentParameterBlock().axisOrder);
  // Axes 3-5 are the rotations about axes 0-2 and share their letters; AxisLabel adds "rot" to
  // tell them apart.
  const int worldAxis = axis >= 3 ? axis - 3 : axis;
  // Shifts the letters round by the order k: for k = 1, axes 0, 1, 2 become Z, X, Y. The second
  // modulo keeps the index from going negative: k = -1 and axis 0 give -2, then 1, which is Y.
  const int index = (((worldAxis + 2 * k) % 3) + 3) % 3;
  const char letter = "XYZ"[index];
  return std::string(1, lowerCase ? static_cast<char>(std::tolower(letter)) : letter);
}

std::string AxisLabel(int axis, bool lowerCase, std::optional<int> naming) {
  return AxisName(axis, lowerCase, naming) + (axis / 3 > 0 ? "rot" : "");
}

std::string PlaneCaption(int plane, bool lowerCase, bool bare) {
  // The axis running across and the axis running up, for each plane. With order 0, plane 1 reads
  // "X > Z ^ ", or "XZ" when bare.
  static constexpr int axes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  if (plane < 0 || plane > 2) return {};
  const char* across = bare ? "" : " > ";
  const char* up = bare ? "" : " ^ ";
  return AxisLabel(axes[plane][0], lowerCase) + across + AxisLabel(axes[plane][1], lowerCase) +
         up;
}

std::string ViewTitle(int viewTypeCode) {
  switch (viewTypeCode) {
    case view2D: {
      const AppView* view = GetActive2DView();
      // With no 2D view to ask, the caption is that of plane 0.
      return PlaneCaption(view ? view->GetPlane() : 0, false, false);
    }
    case view3D:
      return ModelString(vesk_resources::IDS_3D_VIEW);
    case viewList:
      return ModelString(vesk_resources::IDS_LIST_VIEW);
    case viewTree:
      return ModelString(vesk_resources::IDS_TREE_VIEW);
    default:
      return {};
  }
}

// Letters work in either case. "b" and "t" insert spacing and take no value; the others take the
// next one, which must have the exact type. "ibi" with 3 and 4 gives "3 4". Values left over are
// ignored.
std::string FormatNumber(std::string_view letters, std::initializer_list<FormatValue> values) {
  std::string text;
  const FormatValue* value = values.begin();
  for (const char letter : letters) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
      case 'i':
        text += std::to_string(ValueAt<int>(value++, values.end(), letter));
        break;
      case 's':
        text += ValueAt<std::string_view>(value++, values.end(), letter);
        break;
      case 'b':
        text += ' ';
        break;
      case 't':
        text += "    ";
        break;
      case 'c':
        // Padded on the left to 15 characters so that columns line up; "e" differs only in giving
        // six decimals instead of five.
        text += FormatDouble("%15.5lf", ValueAt<double>(value++, values.end(), letter));
        break;
      case 'e':
        text += FormatDouble("%15.6lf", ValueAt<double>(value++, values.end(), letter));
        break;
      default:
        throw std::invalid_argument(std::string("FormatNumber: unknown letter '") + letter + "'");
    }
  }
  return text;
}

}  // namespace vesk
