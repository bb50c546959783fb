#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "ItemFiling.h"
#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/ptr.h"

namespace ostrel {

// The record a value holds, or null.
com::ComPtr<IBrevic> RecordOrNull(const VARIANT& value);

// The names a network's entry holds its observations under, in the records'
// key order.
struct PartName {
  std::string text;
  com::ComBSTR key;
};
const std::vector<PartName>& partNames();

// An entry's observations read in place, in partNames() order, null where it
// has none; false when the entry holds other fields too or cannot be read so.
// A failing record call throws com::ComError.
bool ViewObservationParts(IBrevic* entry, std::array<const VARIANT*, 3>& parts);

// How the entries of one network group are filed: as items of a type
// collection themselves, or (`parts`) as entries that hold observations, each
// under one of partNames() naming its collection (0 where the name names none).
// Collections are string ids.
struct EntryShape {
  int collection = 0;
  bool parts = false;
  std::array<int, 3> partCollections{};
};

// An entry whose filing asks nothing: its records (itself, or its parts in
// partNames() order) are observations between known ends, or an object,
// marked with no problem, whose values the engine reads. Those records, their
// type indices and the names of the parts (null for the entry itself), and an
// object's name as the filing registers it; `clear` false for any other entry.
struct ClearEntry {
  std::array<IBrevic*, 3> records{};
  std::array<int, 3> types{};
  std::array<const std::string*, 3> parts{};
  std::size_t count = 0;
  bool clear = false;
  bool object = false;
  std::string name;
  std::u16string name16;
};

// What `entry` (may be null) comes to, read only: with `names`, the objects
// known so far, an entry of observations may be clear; without, an object.
// A record call that fails makes the entry not clear.
ClearEntry ClearEntryOf(const EntryShape& shape, IBrevic* entry, const ItemFiling::Names* names);

}  // namespace ostrel
