#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"

namespace ostrel {

// A record's fields read once, in key order. Filing and checking ask a record
// for its kind, its names and its values again and again; they ask this
// instead. A failing record call throws com::ComError.
class FieldSnapshot {
public:
  explicit FieldSnapshot(IBrevic* record);

  struct Field {
    std::u16string key;
    com::ComVariant value;
  };
  const std::vector<Field>& fields() const { return fields_; }
  // The value under the key, or null.
  const VARIANT* find(std::u16string_view key) const;
  // ITEM_KIND_OBJECT, ITEM_KIND_LINK or ITEM_KIND_NONE, as ItemKind decides.
  int kind() const;
  // The field's value as text, as ItemEndName reads it; empty when missing.
  std::string text(std::u16string_view key) const;
  // "name", or "source -> target" for a link: how messages name the record.
  std::string identity() const;

private:
  std::vector<Field> fields_;
};

}  // namespace ostrel
