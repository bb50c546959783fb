/*
 * Typed access to the fields of a record, with COM failures turned into exceptions. The getters
 * first ask whether the field exists, so an absent field is an ordinary false while a value that
 * cannot be converted throws. The private helpers pass the record through CheckedRecord before its
 * first use, so a null record gives an E_POINTER error instead of a crash.
 */
#include "data_util/FieldAccess.h"

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"

IBrevic& CheckedRecord(IBrevic* record) {
  if (record == nullptr) com::throwComError(E_POINTER, IID_IBrevic);
  return *record;
}

namespace {

bool exists(IBrevic* record, const com::ComBSTR& key) {
  LONG found = 0;
  com::check(CheckedRecord(record).ExistsField(key, &found), IID_IBrevic);
  return found != 0;
}

// The field converted to `type`; throws the conversion's failure.
com::ComVariant fieldAs(IBrevic* record, const com::ComBSTR& key, VARTYPE type) {
  com::ComVariant value;
  com::check(record->get_Field(key, value.put()), IID_IBrevic);
  return value.as(type);
}

void put(IBrevic* record, std::string_view key, const com::ComVariant& value) {
  com::check(CheckedRecord(record).put_Field(com::ComBSTR(key), value), IID_IBrevic);
}

}  // namespace

// Returns false for an absent field and leaves the value untouched, so a caller can set its
// default beforehand.
bool GetFieldDouble(IBrevic* record, std::string_view key, double& value) {
  const com::ComBSTR name(key);
  if (!exists(record, name)) return false;
  value = fieldAs(record, name, VT_R8).dblVal;
  return true;
}

bool GetFieldShort(IBrevic* record, std::string_view key, int& value) {
  const com::ComBSTR name(key);
  if (!exists(record, name)) return false;
  // The value passes through VT_I2, so although an int is handed out it lies between -32768 and
  // 32767.
  value = fieldAs(record, name, VT_I2).iVal;
  return true;
}

void PutFieldDouble(IBrevic* record, std::string_view key, double value) {
  put(record, key, com::ComVariant(value));
}

void PutFieldShort(IBrevic* record, std::string_view key, SHORT value) {
  put(record, key, com::ComVariant(static_cast<int16_t>(value)));
}

void PutFieldDoubleAt(IBrevic* record, std::string_view key, const double* values, int index) {
  // A null array means there are no values to write, and the field stays as it is. The index is
  // not checked against the array's length.
  if (values != nullptr) PutFieldDouble(record, key, values[index]);
}

void PutFieldLongAt(IBrevic* record, std::string_view key, const LONG* values, int index) {
  if (values != nullptr) put(record, key, com::ComVariant(static_cast<int32_t>(values[index])));
}

bool HasLocation(IBrevic* record) { return exists(record, com::ComBSTR(LocationKey())); }

bool IsMetaKey(std::string_view key) { return key.starts_with('~'); }

// Visits the fields by position. The size is read once, so the visitor must not add or remove
// fields. Key and value are local to each round: the visitor may move the value out but must not
// keep a pointer to the key.
void ForEachField(IBrevic* record,
                  const std::function<void(const com::ComBSTR&, com::ComVariant&)>& visit) {
  LONG size = 0;
  com::check(CheckedRecord(record).get_Size(&size), IID_IBrevic);
  for (LONG i = 0; i < size; ++i) {
    com::ComBSTR key;
    com::ComVariant value;
    com::check(record->get_KeyAt(i, key.put()), IID_IBrevic);
    com::check(record->get_ValueAt(i, value.put()), IID_IBrevic);
    visit(key, value);
  }
}
