/*
 * Turns a PlainRecord into bytes and back. PlainFormBytes and ReadPlainForm mirror each other: the
 * field count, each key with its value, then Info, with values passing through writeVariant and
 * readVariant. fixedSize and isTextType split the variant types between raw bytes and text, and
 * both directions consult them, so a change to either alters what is written and what can be read;
 * a type in neither group fails both ways.
 */
#include "PlainStreamForm.h"

#include "StreamForms.h"
#include "com/variant.h"

namespace brevic {
namespace {

// Bytes of a type whose value is written as it is; 0 for the types written as
// text.
std::size_t fixedSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    default: return 0;
  }
}

// The types that go as text and come back from it.
bool isTextType(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_BSTR:
    case VT_DECIMAL:
    case VT_I8:
    case VT_UI8: return true;
    default: return false;
  }
}

// The value's bytes as one number: each fixed type lies at the start of the
// variant's value.
uint64_t rawValue(const VARIANT& value, std::size_t size) {
  // Reading through the unsigned members fills the upper bytes with zeros: a VT_I2 of -1 gives
  // 65535, and setRawValue stores the same two bytes back, so the sign survives.
  switch (size) {
    case 1: return value.bVal;
    case 2: return value.uiVal;
    case 4: return value.ulVal;
    default: return value.ullVal;
  }
}

// Sets the value's bytes only; the caller sets the type.
void setRawValue(VARIANT& value, std::size_t size, uint64_t raw) {
  switch (size) {
    case 1: value.bVal = static_cast<uint8_t>(raw); break;
    case 2: value.uiVal = static_cast<uint16_t>(raw); break;
    case 4: value.ulVal = static_cast<uint32_t>(raw); break;
    default: value.ullVal = raw; break;
  }
}

bool writeVariant(std::vector<uint8_t>& out, const VARIANT& value) {
  writeNumber(out, value.vt, 2);
  // A VT_I4 of 5 becomes 03 00 05 00 00 00: the type word, then the value.
  if (const std::size_t size = fixedSize(value.vt)) {
    writeNumber(out, rawValue(value, size), size);
    return true;
  }
  // The type word is already in `out` here; PlainFormBytes drops its whole buffer on false.
  if (!isTextType(value.vt)) return false;
  // A null BSTR gets its own marker, which readVariant turns back into a null pointer rather than
  // an empty string.
  if (value.vt == VT_BSTR && value.bstrVal == nullptr) {
    writeNullString(out);
    return true;
  }
  com::ComVariant text;
  if (FAILED(VariantChangeType(text.put(), &value, 0, VT_BSTR))) return false;
  writeString(out, com::view(text.bstrVal));
  return true;
}

bool readVariant(ByteReader& reader, com::ComVariant& value) {
  uint64_t type = 0;
  if (!reader.read(type, 2)) return false;
  const auto vt = static_cast<VARTYPE>(type);
  if (const std::size_t size = fixedSize(vt)) {
    uint64_t raw = 0;
    if (!reader.read(raw, size)) return false;
    com::ComVariant read;
    read.vt = vt;
    setRawValue(read, size, raw);
    value = std::move(read);
    return true;
  }
  std::u16string text;
  bool null = false;
  // The type is tested first, so an unsupported one fails before a string is read.
  if (!isTextType(vt) || !reader.readString(text, null)) return false;
  com::ComVariant asText;
  asText.vt = VT_BSTR;
  asText.bstrVal = null ? nullptr : com::allocBstr(std::u16string_view(text));
  if (vt == VT_BSTR) {
    value = std::move(asText);
    return true;
  }
  // Text that does not convert to the stored type fails the read, and `value` keeps what it had.
  com::ComVariant converted;
  if (FAILED(VariantChangeType(converted.put(), &asText, 0, vt))) return false;
  value = std::move(converted);
  return true;
}

// Keys the record refuses, and keys that name a storage of their own.
bool isFieldKey(std::u16string_view key) {
  // These characters are refused anywhere in the key, not just at its end; an empty key passes.
  return key.find_first_of(u"[]|") == std::u16string_view::npos;
}

}  // namespace

bool IsPlainForm(std::span<const uint8_t> bytes) {
  // The leading field count is a VT_I4 variant, whose type word is 3, so the form starts with the
  // bytes 3 and 0.
  return bytes.size() >= 2 && bytes[0] == VT_I4 && bytes[1] == 0;
}

std::optional<std::vector<uint8_t>> PlainFormBytes(const PlainRecord& record) {
  std::vector<uint8_t> out;
  writeI4Variant(out, static_cast<uint32_t>(record.fields.size()));
  for (const PlainField& field : record.fields) {
    if (field.key.get())
      writeString(out, com::view(field.key.get()));
    else
      writeNullString(out);
    if (!writeVariant(out, field.value)) return std::nullopt;
  }
  if (!writeVariant(out, record.info)) return std::nullopt;
  return out;
}

bool ReadPlainForm(std::span<const uint8_t> bytes, PlainRecord& record) {
  ByteReader reader(bytes);
  uint32_t count = 0;
  // Every field takes at least a string count and a type word.
  if (!reader.readI4Variant(count) || count > reader.remaining() / 6) return false;
  PlainRecord read;
  // The check above keeps a damaged count from reserving far more than the bytes could hold: with
  // 17 bytes left, 17 / 6 is 2, so a count of 3 has already been refused.
  read.fields.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::u16string key;
    bool null = false;
    PlainField field;
    if (!reader.readString(key, null) || !isFieldKey(key) || !readVariant(reader, field.value))
      return false;
    if (!null) field.key = com::ComBSTR(std::u16string_view(key));
    read.fields.push_back(std::move(field));
  }
  // Bytes left over after Info count as damage, just as missing ones do.
  if (!readVariant(reader, read.info) || reader.remaining() != 0) return false;
  record = std::move(read);
  return true;
}

}  // namespace brevic
