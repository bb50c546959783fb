/*
 * Reads and writes a record's fields as text, turning COM failure codes into exceptions.
 */
#include "ItemFields.h"

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/VariantHelpers.h"

namespace vesk {

std::string GetFieldText(IBrevic* record, std::string_view key) {
  // A null record is reported as E_POINTER instead of being called through.
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()), IID_IBrevic);
  // The second argument is the fallback text.
  return VariantToString(value, "");
}

void PutFieldText(IBrevic* record, std::string_view key, std::string_view text) {
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  com::check(record->put_Field(com::ComBSTR(key), com::ComVariant(text)), IID_IBrevic);
}

}  // namespace vesk
