#pragma once

#include <string_view>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"

// Deep copies of record trees, moving and renaming keys, and emptying trees.
// Trees may share objects and hold themselves: every operation visits each
// object once. Failures of the objects' methods throw com::ComError.

// A deep copy of a record or collection; null for any other object. A record
// copy takes the Info value and every field in key order: nested records and
// collections are copied, an XML node is shared under a meta key and cloned
// under any other key, other objects are left out, and other values are
// copied. An object met again within one copy maps to its one copy, so a tree
// holding itself gives a copy holding itself. A `budget` above 0 copies at
// most that many objects and shares the rest; 0 copies all.
com::ComPtr<IUnknown> CopyObject(IUnknown* object, int budget = 0);
// A deep copy of a value: a record or collection it holds is copied; any
// other value is copied as it stands.
com::ComVariant CopyValue(const VARIANT& value);
// Stores CopyValue of the key's value of `from` in `to` under the same key;
// with `move` the key is then removed from `from`.
void CopyKey(std::string_view key, IBrevic* from, IBrevic* to, bool move);
// CopyKey for every key `from` held at the start. False when either record is
// null.
bool CopyKeys(IBrevic* from, IBrevic* to, bool move);
// Copies (or moves) every key of the record at `fromPath` into the record at
// `toPath`, which is created when missing; with `move` the source record then
// leaves its parent. Nothing happens when there is no source record, or when
// the target is the source or lies inside it.
void MoveKeysByPath(IBrevic* root, std::string_view fromPath, std::string_view toPath, bool move);
// Moves the field `oldKey` to `newKey`. With `check`, an empty new key or one
// holding any of "~|[]" is refused in a message box. False, changing nothing,
// for a refused key, a null record, a missing old key or an existing new key.
bool RenameKey(IBrevic* record, std::string_view oldKey, std::string_view newKey, bool check);
// Removes every field holding a record without fields; fields holding other
// objects stay.
void RemoveEmptySubItems(IBrevic* record);
// Empties a tree so that its reference cycles are broken before it is
// released: every record reached loses all its fields, every collection
// reached keeps its (emptied) elements.
void ClearItemTree(IUnknown* object);
