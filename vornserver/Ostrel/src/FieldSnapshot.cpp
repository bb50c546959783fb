/*
 * Reads a record's keys and values by index into a list during construction; a null record or a
 * failing call throws, so no half-filled snapshot is left.
 */
#include "FieldSnapshot.h"

#include "com/error.h"

namespace ostrel {

FieldSnapshot::FieldSnapshot(IBrevic* record) {
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  LONG size = 0;
  com::check(record->get_Size(&size), IID_IBrevic);
  fields_.reserve(static_cast<std::size_t>(size));
  for (LONG i = 0; i < size; ++i) {
    Field& field = fields_.emplace_back();
    com::check(record->get_KeyAt(i, field.key.put()), IID_IBrevic);
    com::check(record->get_ValueAt(i, field.value.put()), IID_IBrevic);
  }
}

}  // namespace ostrel
