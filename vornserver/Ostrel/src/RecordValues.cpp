#include "RecordValues.h"

#include "RecordChecks.h"

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"

namespace ostrel {

namespace {

std::optional<com::ComVariant> valueAs(IBrevic* record, std::string_view key, VARTYPE type) {
  const com::ComBSTR name(key);
  LONG exists = 0;
  com::check(record->ExistsField(name, &exists), IID_IBrevic);
  if (!exists) return std::nullopt;
  com::ComVariant value;
  com::check(record->get_Field(name, value.put()), IID_IBrevic);
  if (value.vt == VT_ERROR || value.vt == VT_EMPTY || value.vt == VT_NULL ||
      FAILED(value.changeType(type)))
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> ShortValue(IBrevic* record, std::string_view key) {
  if (const auto value = valueAs(record, key, VT_I2)) return value->iVal;
  return std::nullopt;
}

std::optional<double> DoubleValue(IBrevic* record, std::string_view key) {
  if (const auto value = valueAs(record, key, VT_R8)) return value->dblVal;
  return std::nullopt;
}

std::optional<int> StatusValue(IBrevic* record, std::string_view key) {
  const com::ComBSTR name(key);
  LONG exists = 0;
  com::check(record->ExistsField(name, &exists), IID_IBrevic);
  if (!exists) return std::nullopt;
  com::ComVariant value;
  com::check(record->get_Field(name, value.put()), IID_IBrevic);
  return StatusOf(value);
}

std::optional<std::string> TextValue(IBrevic* record, std::string_view key) {
  if (const auto value = valueAs(record, key, VT_BSTR)) return value->toString();
  return std::nullopt;
}

}  // namespace ostrel
