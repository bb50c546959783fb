#include "FieldSnapshot.h"

#include "com/bstr.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "shared/ItemTypes.h"
#include "shared/util_variant.h"
#include "vornserver_util/ItemFields.h"

namespace ostrel {

FieldSnapshot::FieldSnapshot(IBrevic* record) {
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  LONG size = 0;
  com::check(record->get_Size(&size), IID_IBrevic);
  fields_.reserve(static_cast<std::size_t>(size));
  for (LONG i = 0; i < size; ++i) {
    com::ComBSTR key;
    com::check(record->get_KeyAt(i, key.put()), IID_IBrevic);
    Field& field = fields_.emplace_back();
    field.key = com::view(key.get());
    com::check(record->get_ValueAt(i, field.value.put()), IID_IBrevic);
  }
}

const VARIANT* FieldSnapshot::find(std::u16string_view key) const {
  for (const Field& field : fields_)
    if (field.key == key) return &field.value;
  return nullptr;
}

int FieldSnapshot::kind() const {
  if (find(u"name")) return ITEM_KIND_OBJECT;
  if (find(u"source") && find(u"target")) return ITEM_KIND_LINK;
  return ITEM_KIND_NONE;
}

std::string FieldSnapshot::text(std::u16string_view key) const {
  const VARIANT* value = find(key);
  return value ? std::string(VariantText(*value)) : std::string();
}

std::string FieldSnapshot::identity() const {
  if (kind() == ITEM_KIND_LINK) return RelationName(text(u"source"), text(u"target"));
  return text(u"name");
}

}  // namespace ostrel
