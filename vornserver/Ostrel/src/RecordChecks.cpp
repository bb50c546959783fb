#include "RecordChecks.h"

#include <algorithm>
#include <cmath>

#include "RecordKeys.h"
#include "com/bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/MetaFields.h"
#include "ostrel/IProject.h"
#include "ostrel_resources_strings.h"
#include "shared/stdstring.h"
#include "vornserver_util/ItemFields.h"

namespace ostrel {
namespace {

constexpr int stationType = 0, pointType = 1, relationType = 7;

enum class Reading { none, number, integer, status };

template <std::size_t N>
bool among(const std::array<std::string_view, N>& keys, std::size_t count, std::string_view key) {
  return std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count), key) !=
         keys.begin() + static_cast<std::ptrdiff_t>(count);
}

// How the engine reads the field `key` of a record of the type.
Reading readingOf(int typeIndex, std::string_view key) {
  if (typeIndex == relationType || typeIndex < 0) return Reading::none;
  if (typeIndex != stationType && typeIndex != pointType) {
    if (key == "h1" || key == "h2" || key == "real" || key == "std") return Reading::number;
    return key == "sel" ? Reading::integer : Reading::none;
  }
  const std::size_t components = typeIndex == stationType ? 6 : 3;
  if (among(kCoordinateKeys, components, key) || among(kSigmaKeys, components, key)) return Reading::number;
  if (among(kStatusKeys, components, key)) return Reading::status;
  if (among(kCodeKeys, components, key) || key == "sel" || key == "ilump" || key == "iprimary" ||
      (typeIndex == stationType && key == "typ"))
    return Reading::integer;
  return Reading::none;
}

bool isAbsent(const VARIANT& value) {
  return value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_ERROR;
}

bool readable(Reading reading, const VARIANT& value) {
  com::ComVariant converted;
  switch (reading) {
    case Reading::number:
      return SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_R8)) && std::isfinite(converted.dblVal);
    case Reading::integer:
      return SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_I2));
    case Reading::status:
      return StatusOf(value).has_value();
    case Reading::none:
      break;
  }
  return true;
}

std::string valueText(const VARIANT& value) {
  com::ComVariant text;
  if (SUCCEEDED(VariantChangeType(text.put(), &value, 0, VT_BSTR))) return text.toString();
  return "(a value of type " + std::to_string(value.vt) + ")";
}

[[noreturn]] void refuse(int id, std::string_view key, const VARIANT& value) {
  CStdString text;
  text.Format(id, std::string(key).c_str(), valueText(value).c_str());
  throw com::ComError(E_INVALIDARG, IID_IProject, text);
}

}  // namespace

std::optional<int> StatusOf(const VARIANT& value) {
  SHORT status = 0;
  if (StatusFromValue(value, status)) return status;
  com::ComVariant converted;
  if (SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_I2))) return converted.iVal;
  return std::nullopt;
}

void RefuseMarked(const FieldSnapshot& fields) {
  const VARIANT* count = fields.find(u"problems");
  if (!count || StatusOf(*count).value_or(0) <= 0) return;
  const std::string first = fields.text(com::toUtf16(ProblemKey(1)));
  throw com::ComError(E_INVALIDARG, IID_IProject, first.empty() ? "problems" : first);
}

void CheckRecordValues(int typeIndex, const FieldSnapshot& fields) {
  RefuseMarked(fields);
  for (const FieldSnapshot::Field& field : fields.fields()) {
    if (isAbsent(field.value)) continue;
    const std::string key = com::toUtf8(std::u16string_view(field.key));
    const Reading reading = readingOf(typeIndex, key);
    if (readable(reading, field.value)) continue;
    refuse(reading == Reading::number    ? ostrel_resources::IDS_NOT_FINITE
           : reading == Reading::integer ? ostrel_resources::IDS_NOT_SHORT
                                         : ostrel_resources::IDS_NOT_STATUS,
           key, field.value);
  }
}

}  // namespace ostrel

namespace ostrel {

void RethrowAbout(std::string_view what, const com::ComError& failure) {
  throw com::ComError(failure.hr(), IID_IProject, std::string(what) + ": " + failure.what());
}

}  // namespace ostrel
