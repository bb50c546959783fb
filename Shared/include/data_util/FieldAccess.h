#pragma once

#include <functional>
#include <string_view>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/types.h"

// Typed access to the fields of a record. A null record throws
// com::ComError(E_POINTER); a value that does not convert throws the
// conversion's error (DISP_E_OVERFLOW, DISP_E_TYPEMISMATCH).

// The record; a null one throws com::ComError(E_POINTER).
IBrevic& CheckedRecord(IBrevic* record);

// When the record has the key, `value` gets the field as a double and the
// answer is true; otherwise `value` is untouched and the answer false.
bool GetFieldDouble(IBrevic* record, std::string_view key, double& value);
// The same for a 16-bit integer, widened into `value`.
bool GetFieldShort(IBrevic* record, std::string_view key, int& value);
// Sets the field to a VT_R8, VT_I2 or VT_I4 value, replacing what it held.
void PutFieldDouble(IBrevic* record, std::string_view key, double value);
void PutFieldShort(IBrevic* record, std::string_view key, SHORT value);
// Element `index` of the array, when the array is not null; nothing otherwise.
void PutFieldDoubleAt(IBrevic* record, std::string_view key, const double* values, int index);
void PutFieldLongAt(IBrevic* record, std::string_view key, const LONG* values, int index);

// Calls `visit` with each key and value of the record, in key order.
void ForEachField(IBrevic* record,
                  const std::function<void(const com::ComBSTR&, com::ComVariant&)>& visit);

// The key of the field that marks a record carrying a position.
inline constexpr std::string_view LocationKey() { return "location"; }
bool HasLocation(IBrevic* record);
// Whether the key is a meta key: one beginning with "~".
bool IsMetaKey(std::string_view key);
