/*
 * Turns text keys into BSTRs for a record's field calls and passes each result to com::check, so
 * callers need not test an HRESULT.
 */
#include "RecordFields.h"

#include "com/com_bstr.h"
#include "com/error.h"

namespace corvane {

com::ComVariant FieldOf(IBrevic* record, std::string_view key) {
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()), IID_IBrevic);
  return value;
}

void PutField(IBrevic* record, std::string_view key, const VARIANT& value) {
  com::check(record->put_Field(com::ComBSTR(key), value), IID_IBrevic);
}

}  // namespace corvane
