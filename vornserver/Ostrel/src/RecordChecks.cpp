/*
 * Decides whether a record's values suit the engine, and refuses the record with an error when
 * they do not. CheckRecordValues looks at the problems mark first, then at the fields in their
 * order, and reports the first that cannot be read. RecordValuesPass makes the same two tests
 * without throwing, so a change to one must be made to both. StatusOf serves twice: it reads
 * status fields, and it reads the problems value as a number.
 */
#include "RecordChecks.h"

#include <cmath>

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

using Reading = EngineFields::Reading;

bool isAbsent(const VARIANT& value) {
  return value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_ERROR;
}

// Expects that isAbsent was asked first, since an empty value would convert to 0 and pass. Values
// of the wanted type skip the conversion.
bool readable(Reading reading, const VARIANT& value) {
  com::ComVariant converted;
  switch (reading) {
    case Reading::number:
      if (value.vt == VT_R8) return std::isfinite(value.dblVal);
      return SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_R8)) && std::isfinite(converted.dblVal);
    case Reading::integer:
      if (value.vt == VT_I2) return true;
      // The conversion also checks the range: a 32-bit 40000 does not fit 16 bits and fails.
      return SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_I2));
    case Reading::status:
      return StatusOf(value).has_value();
    case Reading::text:
      break;
  }
  return true;
}

// A value that has no text form is described by its type number, such as 13 for VT_UNKNOWN.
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
  // Status texts are tried before the conversion, which could make no number of "FIX".
  if (StatusFromValue(value, status)) return status;
  com::ComVariant converted;
  if (SUCCEEDED(VariantChangeType(converted.put(), &value, 0, VT_I2))) return converted.iVal;
  return std::nullopt;
}

namespace {

void refuseMarked(const VARIANT& problems, IBrevic* record) {
  // A missing, zero or non-numeric mark counts as no problem.
  if (StatusOf(problems).value_or(0) <= 0) return;
  const com::ComVariant first = FieldOf(record, RecordKey(com::toUtf16(ProblemKey(1))));
  // A missing problem text must not leave the error empty, so the word "problems" stands in for it
  // below.
  const std::string text = first.vt == VT_ERROR ? std::string() : std::string(VariantText(first));
  throw com::ComError(E_INVALIDARG, IID_IProject, text.empty() ? "problems" : text);
}

}  // namespace

void RefuseMarked(const RecordIdentity& identity, IBrevic* record) { refuseMarked(identity.problems(), record); }

namespace {

// The index of the first field the engine could not read; the count when all pass.
std::size_t firstUnreadable(const EngineFields& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const VARIANT& value = fields.valueAt(i);
    if (!isAbsent(value) && !readable(fields.readingAt(i), value)) return i;
  }
  return fields.size();
}

}  // namespace

void CheckRecordValues(const EngineFields& fields, IBrevic* record) {
  // Goes first, so a marked record is refused with its own problem text even when a field is
  // unreadable too.
  refuseMarked(fields[keys::problems], record);
  const std::size_t i = firstUnreadable(fields);
  if (i == fields.size()) return;
  const Reading reading = fields.readingAt(i);
  // Text fields pass readable whatever they hold, so the last branch is left to status fields.
  refuse(reading == Reading::number    ? ostrel_resources::IDS_NOT_FINITE
         : reading == Reading::integer ? ostrel_resources::IDS_NOT_SHORT
                                       : ostrel_resources::IDS_NOT_STATUS,
         com::toUtf8(fields.keyAt(i).text()), fields.valueAt(i));
}

bool RecordValuesPass(const EngineFields& fields) {
  return StatusOf(fields[keys::problems]).value_or(0) <= 0 && firstUnreadable(fields) == fields.size();
}

}  // namespace ostrel

namespace ostrel {

// Keeps the HRESULT and joins the texts: "A -> B" and "bad value" become "A -> B: bad value".
void RethrowAbout(std::string_view what, const com::ComError& failure) {
  throw com::ComError(failure.hr(), IID_IProject, std::string(what) + ": " + failure.what());
}

}  // namespace ostrel
