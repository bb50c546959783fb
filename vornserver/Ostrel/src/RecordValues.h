#pragma once

#include <optional>
#include <string>

#include "RecordKeys.h"
#include "brevic/IBrevic.h"
#include "com/com_variant.h"

namespace ostrel {

// Reading a record by key. A failing record call throws com::ComError.

// The record's value under the key; VT_ERROR when the key is missing, as the
// record hands it out.
com::ComVariant FieldOf(IBrevic* record, const RecordKey& key);
// The value as text, as ItemEndName reads it; empty when the key is missing.
std::string TextOf(IBrevic* record, const RecordKey& key);
// ITEM_KIND_OBJECT, ITEM_KIND_LINK or ITEM_KIND_NONE, as ItemKind decides.
int KindOf(IBrevic* record);
// "name", or "source -> target" for a link: how messages name the record.
std::string IdentityOf(IBrevic* record);

// A field's value converted to the type its engine field has; nothing when it
// is missing (VT_ERROR), empty or does not convert (a 32-bit 0 is a 16-bit 0,
// the text "abc" is no number).
std::optional<int> ShortValue(const VARIANT& value);
std::optional<double> DoubleValue(const VARIANT& value);
std::optional<std::string> TextValue(const VARIANT& value);

}  // namespace ostrel
