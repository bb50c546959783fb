#pragma once

#include <array>
#include <optional>
#include <string>

#include "RecordKeys.h"
#include "brevic/IBrevic.h"
#include "brevic/IBrevicFields.h"
#include "com/com_variant.h"
#include "com/ptr.h"

namespace ostrel {

class EngineFields;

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

// The fields that name a record ("name", "source", "target"), and its
// "problems", read in one call: a network's filing asks them of every record. Read in place where the
// record allows, so they hold only while the record does not change.
class RecordIdentity {
public:
  explicit RecordIdentity(IBrevic* record);
  // The same, taken from `fields`, the record's, when they were read in place
  // (they then hold these fields too): a network's filing reads each record once.
  RecordIdentity(IBrevic* record, const EngineFields& fields);
  RecordIdentity(const RecordIdentity&) = delete;
  RecordIdentity& operator=(const RecordIdentity&) = delete;

  // As KindOf.
  int kind() const;
  // As TextOf, for one of the three keys.
  std::string text(const RecordKey& key) const;
  // The same text in UTF-16: a text value in place, anything else converted
  // into `room`.
  std::u16string_view text16(const RecordKey& key, std::u16string& room) const;
  // The "problems" value as FieldOf reads it.
  const VARIANT& problems() const;
  // Where the record holds the value of "name", "source", "target" or
  // "problems" (null for a missing key), when it was read in place; the
  // record's view, null when it was read by copies.
  const VARIANT* found(const RecordKey& key) const;
  IBrevicFields* view() const { return view_.get(); }

private:
  void read(IBrevic* record);

  com::ComPtr<IBrevicFields> view_;
  std::array<bool, kIdentityKeyCount> held_{};              // the record has the key
  std::array<const VARIANT*, kIdentityKeyCount> found_{};  // null for a missing key
  std::array<com::ComVariant, kIdentityKeyCount> copies_;  // for a record that is read by copies
};

// A field's value converted to the type its engine field has; nothing when it
// is missing (VT_ERROR), empty or does not convert (a 32-bit 0 is a 16-bit 0,
// the text "abc" is no number).
std::optional<int> ShortValue(const VARIANT& value);
std::optional<double> DoubleValue(const VARIANT& value);
std::optional<std::string> TextValue(const VARIANT& value);

}  // namespace ostrel
