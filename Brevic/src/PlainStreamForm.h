#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "com/com_bstr.h"
#include "com/com_variant.h"

namespace brevic {

// The plain stream form of a record, which its stream holds once its class
// completed a compound-file operation:
//   the number of fields, as a VT_I4 variant;
//   for every field in key order, the key as a counted string and the value
//   in the variant stream form;
//   the record's Info, as a variant.
// Variant stream form: the 16-bit type, then 1 byte (VT_I1, VT_UI1), 2 bytes
// (VT_I2, VT_UI2, VT_BOOL), 4 bytes (VT_I4, VT_UI4, VT_R4, VT_INT, VT_UINT,
// VT_ERROR) or 8 bytes (VT_R8, VT_CY, VT_DATE) of the value, little-endian;
// any other type as its text in a counted string, converted back on reading.

struct PlainField {
  com::ComBSTR key;
  com::ComVariant value;
};

struct PlainRecord {
  std::vector<PlainField> fields;
  com::ComVariant info;
};

// Whether the bytes begin as the plain form does (XML text never does).
bool IsPlainForm(std::span<const uint8_t> bytes);
// The record's bytes; nothing when a value or Info has no place in the form:
// objects, arrays and values without a text form.
std::optional<std::vector<uint8_t>> PlainFormBytes(const PlainRecord& record);
// Reads a record that takes all of `bytes`. False, `record` untouched, for
// damaged bytes, for a key that a record cannot hold, and for a field that
// names a storage of its own (key ending in "|"), which has no compound file
// to come from here.
bool ReadPlainForm(std::span<const uint8_t> bytes, PlainRecord& record);

}  // namespace brevic
