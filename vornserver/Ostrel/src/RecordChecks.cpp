#include "RecordChecks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "RecordKeys.h"
#include "RecordValues.h"
#include "com/bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/MetaFields.h"
#include "ostrel/IProject.h"
#include "ostrel_resources_strings.h"
#include "shared/stdstring.h"
#include "shared/util_variant.h"
#include "vornserver_util/ItemFields.h"

namespace ostrel {
namespace {

constexpr int stationType = 0, pointType = 1, relationType = 7;

enum class Reading { number, integer, status };

struct CheckedField {
  const RecordKey* key;
  Reading reading;
};
using CheckedFields = std::vector<CheckedField>;

// The fields the engine reads as numbers from records of the type, in the
// records' key order, so that the first refusal is the one a walk over the
// record's fields meets first.
CheckedFields checkedFieldsOf(int typeIndex) {
  CheckedFields fields;
  if (typeIndex == relationType || typeIndex < 0) return fields;
  if (typeIndex != stationType && typeIndex != pointType) {
    for (const RecordKey* key : {&keys::h1, &keys::h2, &keys::real, &keys::std})
      fields.push_back({key, Reading::number});
    fields.push_back({&keys::sel, Reading::integer});
  } else {
    const std::size_t components = typeIndex == stationType ? 6 : 3;
    for (std::size_t k = 0; k < components; ++k) {
      fields.push_back({&kCoordinateKeys[k], Reading::number});
      fields.push_back({&kSigmaKeys[k], Reading::number});
      fields.push_back({&kStatusKeys[k], Reading::status});
      fields.push_back({&kCodeKeys[k], Reading::integer});
    }
    for (const RecordKey* key : {&keys::sel, &keys::ilump, &keys::iprimary})
      fields.push_back({key, Reading::integer});
    if (typeIndex == stationType) fields.push_back({&keys::typ, Reading::integer});
  }
  std::sort(fields.begin(), fields.end(), [](const CheckedField& a, const CheckedField& b) {
    return a.key->text() < b.key->text();
  });
  return fields;
}

const CheckedFields& checkedFields(int typeIndex) {
  static const std::array<CheckedFields, 8> byType = [] {
    std::array<CheckedFields, 8> fields;
    for (int type = 0; type < 8; ++type) fields[static_cast<std::size_t>(type)] = checkedFieldsOf(type);
    return fields;
  }();
  static const CheckedFields none;
  return typeIndex >= 0 && typeIndex < 8 ? byType[static_cast<std::size_t>(typeIndex)] : none;
}

bool isAbsent(const VARIANT& value) {
  return value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_ERROR;
}

bool readable(Reading reading, const VARIANT& value) {
  com::ComVariant converted;
  switch (reading) {
    case Reading::number:
      if (value.vt == VT_R8) return std::isfinite(value.dblVal);
      return SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_R8)) && std::isfinite(converted.dblVal);
    case Reading::integer:
      if (value.vt == VT_I2) return true;
      return SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_I2));
    case Reading::status:
      return StatusOf(value).has_value();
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
  // A missing field (VT_ERROR) is no number; most statuses are 16-bit already.
  if (value.vt == VT_ERROR) return std::nullopt;
  if (value.vt == VT_I2) return value.iVal;
  SHORT status = 0;
  if (StatusFromValue(value, status)) return status;
  com::ComVariant converted;
  if (SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_I2))) return converted.iVal;
  return std::nullopt;
}

FieldReader ReaderOf(IBrevic* record) {
  return [record](const RecordKey& key) { return FieldOf(record, key); };
}

void RefuseMarked(const FieldReader& read) {
  if (StatusOf(read(keys::problems)).value_or(0) <= 0) return;
  const com::ComVariant first = read(RecordKey(com::toUtf16(ProblemKey(1))));
  const std::string text = first.vt == VT_ERROR ? std::string() : std::string(VariantText(first));
  throw com::ComError(E_INVALIDARG, IID_IProject, text.empty() ? "problems" : text);
}

void CheckRecordValues(int typeIndex, const FieldReader& read) {
  RefuseMarked(read);
  for (const CheckedField& field : checkedFields(typeIndex)) {
    const com::ComVariant value = read(*field.key);
    if (isAbsent(value) || readable(field.reading, value)) continue;
    refuse(field.reading == Reading::number    ? ostrel_resources::IDS_NOT_FINITE
           : field.reading == Reading::integer ? ostrel_resources::IDS_NOT_SHORT
                                               : ostrel_resources::IDS_NOT_STATUS,
           com::toUtf8(field.key->text()), value);
  }
}

}  // namespace ostrel

namespace ostrel {

void RethrowAbout(std::string_view what, const com::ComError& failure) {
  throw com::ComError(failure.hr(), IID_IProject, std::string(what) + ": " + failure.what());
}

}  // namespace ostrel
