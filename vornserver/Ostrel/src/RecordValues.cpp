#include "RecordValues.h"

#include "com/bstr.h"
#include "com/error.h"
#include "shared/ItemTypes.h"
#include "shared/util_variant.h"
#include "vornserver_util/ItemFields.h"

namespace ostrel {

namespace {

// The value as `type`; nothing for a missing or empty value.
std::optional<com::ComVariant> valueAs(const VARIANT& value, VARTYPE type) {
  if (value.vt == VT_ERROR || value.vt == VT_EMPTY || value.vt == VT_NULL) return std::nullopt;
  com::ComVariant converted;
  if (FAILED(VariantChangeType(converted.put(), &value, 0, type))) return std::nullopt;
  return converted;
}

}  // namespace

com::ComVariant FieldOf(IBrevic* record, const RecordKey& key) {
  com::ComVariant value;
  com::check(record->get_Field(key.bstr(), value.put()), IID_IBrevic);
  return value;
}

namespace {

bool exists(IBrevic* record, const RecordKey& key) {
  LONG exists = 0;
  com::check(record->ExistsField(key.bstr(), &exists), IID_IBrevic);
  return exists != 0;
}

}  // namespace

std::string TextOf(IBrevic* record, const RecordKey& key) {
  const com::ComVariant value = FieldOf(record, key);
  if (value.vt == VT_ERROR && !exists(record, key)) return std::string();
  return std::string(VariantText(value));
}

int KindOf(IBrevic* record) {
  if (exists(record, keys::name)) return ITEM_KIND_OBJECT;
  if (exists(record, keys::source) && exists(record, keys::target)) return ITEM_KIND_LINK;
  return ITEM_KIND_NONE;
}

std::string IdentityOf(IBrevic* record) {
  if (KindOf(record) == ITEM_KIND_LINK)
    return RelationName(TextOf(record, keys::source), TextOf(record, keys::target));
  return TextOf(record, keys::name);
}

// A value of the engine field's type is read as it is: most are.
std::optional<int> ShortValue(const VARIANT& value) {
  if (value.vt == VT_I2) return value.iVal;
  if (const auto converted = valueAs(value, VT_I2)) return converted->iVal;
  return std::nullopt;
}

std::optional<double> DoubleValue(const VARIANT& value) {
  if (value.vt == VT_R8) return value.dblVal;
  if (const auto converted = valueAs(value, VT_R8)) return converted->dblVal;
  return std::nullopt;
}

std::optional<std::string> TextValue(const VARIANT& value) {
  if (value.vt == VT_BSTR) return com::toUtf8(value.bstrVal);
  if (const auto converted = valueAs(value, VT_BSTR)) return converted->toString();
  return std::nullopt;
}

}  // namespace ostrel
