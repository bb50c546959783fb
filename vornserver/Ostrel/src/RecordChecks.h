#pragma once

#include <optional>

#include "EngineFields.h"
#include "RecordValues.h"
#include "brevic/IBrevic.h"
#include "com/error.h"
#include "com/variant.h"

namespace ostrel {

// The status a value stands for: the texts "FIX", "FLT" and "UNK", or a value
// that converts to a 16-bit integer; nothing for anything else.
std::optional<int> StatusOf(const VARIANT& value);

// Refuses a record that the engine could not read whole: one that the data
// connection marked with a problem text, or one whose field of a number the
// engine reads holds a value that is no finite number (no 16-bit integer for
// integer fields, no status for status fields). Missing fields are left to the
// engine's defaults. `fields` are the record's as its type's rows take them.
// Throws com::ComError(E_INVALIDARG) whose text names the field and value.
void CheckRecordValues(const EngineFields& fields, IBrevic* record);
// Whether CheckRecordValues lets the record pass; reads `fields` only, so
// that several threads may ask it of records nobody changes meanwhile.
bool RecordValuesPass(const EngineFields& fields);

// Refuses (as above) a record that the data connection marked with a problem
// text; the text is the first problem. `identity` is the record's.
void RefuseMarked(const RecordIdentity& identity, IBrevic* record);

// Throws the failure again with `what` (the record it concerns) in front of
// its text.
[[noreturn]] void RethrowAbout(std::string_view what, const com::ComError& failure);

}  // namespace ostrel
