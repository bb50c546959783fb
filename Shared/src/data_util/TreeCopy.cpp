/*
 * Copies, moves, renames and clears fields in trees of records, collections and XML nodes. Deep
 * copies run through TreeCopier, whose copy method and per-kind helpers call each other down the
 * tree while a map of copies, finished or begun, ends cycles. CopyKeys and MoveKeysByPath rest on
 * CopyKey, which takes its values from CopyValue. Loops that remove fields walk a key list taken
 * beforehand, and objects are compared by COM identity. A failed COM call usually ends in an
 * exception, which can leave a change half done.
 */
#include "data_util/TreeCopy.h"

#include <cassert>
#include <map>
#include <set>
#include <vector>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "data_util/KeyPaths.h"
#include "data_util_strings.h"
#include "data_util/DataErrors.h"
#include "shared/util_resource.h"
#include "shared/util_safearray.h"
#include "ui/MessageBoxTypes.h"

namespace {

// COM gives one IUnknown pointer per object, so an IBrevic and an IDispatch pointer to the same
// record yield equal map keys. The result carries no reference; the caller has to keep the object
// alive while using it.
IUnknown* identityOf(IUnknown* object) {
  return com::ComPtr<IUnknown>(object).as<IUnknown>().get();
}

bool holdsObject(const VARIANT& value) {
  return (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && value.punkVal != nullptr;
}

// The keys of a record as they are now; later changes to the record do not
// change the list.
std::vector<com::ComBSTR> keySnapshot(IBrevic* record, bool subItemsOnly) {
  com::ComVariant keys;
  com::check(subItemsOnly ? record->SubItemKeys(keys.put()) : record->Keys(keys.put()), IID_IBrevic);
  std::vector<com::ComBSTR> snapshot;
  CSafeArrayAccess access(keys);
  for (long i = 0; i < access.GetCount(); ++i)
    snapshot.emplace_back(access.GetAt(i).as(VT_BSTR).bstrVal);
  return snapshot;
}

// A new object of the source's kind, carrying its Info value.
template <class I>
com::ComPtr<I> emptyCopyOf(I* source, com::ComPtr<I> (*create)()) {
  com::ComPtr<I> target = create();
  com::ComVariant info;
  com::check(source->get_Info(info.put()), I::iid);
  com::check(target->put_Info(info), I::iid);
  return target;
}

// One deep copy: remembers the copy of every object met, so that an object
// met again maps to its one copy and a tree holding itself ends.
class TreeCopier {
public:
  explicit TreeCopier(int budget) : budget_(budget) {}

  com::ComPtr<IUnknown> copy(IUnknown* object) {
    com::ComPtr<IBrevic> record;
    com::ComPtr<IBrevics> collection;
    const int kind = DispatchKind(object, &record, &collection);
    if (kind != KIND_RECORD && kind != KIND_COLLECTION) return nullptr;
    IUnknown* identity = identityOf(object);
    if (const auto found = copies_.find(identity); found != copies_.end()) return found->second;
    // A budget of 0 or less means no limit. Once it is spent, a new object is shared with the
    // source instead of copied: with a budget of 2, the root and the next object met are copied,
    // and a third one is the original. The lookup above comes first, so objects already copied
    // still map to their copies.
    if (budget_ > 0 && copied_ == budget_) return com::ComPtr<IUnknown>(identity);
    ++copied_;
    return kind == KIND_RECORD ? copyRecord(record.get(), identity)
                               : copyCollection(collection.get(), identity);
  }

private:
  com::ComPtr<IUnknown> copyRecord(IBrevic* source, IUnknown* identity) {
    const com::ComPtr<IBrevic> target = emptyCopyOf(source, &CreateBrevic);
    // Entered before the fields are walked, because a field may lead back to this record and copy
    // would then descend forever.
    copies_[identity] = target.as<IUnknown>();
    ForEachField(source, [&](const com::ComBSTR& key, com::ComVariant& value) {
      copyField(target.get(), key, value);
    });
    return copies_[identity];
  }

  void copyField(IBrevic* target, const com::ComBSTR& key, const com::ComVariant& value) {
    if (!holdsObject(value)) {
      com::check(target->put_Field(key, value), IID_IBrevic);
      return;
    }
    com::ComPtr<IBrevic> record;
    com::ComPtr<IBrevics> collection;
    com::ComPtr<IXMLDOMNode> node;
    switch (DispatchKind(value.punkVal, &record, &collection, &node)) {
      case KIND_RECORD:
        // Goes through copy, not copyRecord, so that the budget and the map of known objects apply
        // to nested objects too.
        com::check(target->putref_subItem(key, copy(record.get()).as<IBrevic>().get()), IID_IBrevic);
        break;
      case KIND_COLLECTION:
        com::check(target->putref_subCollection(key, copy(collection.get()).as<IBrevics>().get()),
                   IID_IBrevic);
        break;
      case KIND_NODE: {
        // A meta key refers to a node owned elsewhere; a data node is the
        // record's own and is cloned with it.
        com::ComPtr<IXMLDOMNode> stored = node;
        if (!IsMetaKey(key.str()))
          com::check(node->cloneNode(VARIANT_TRUE, stored.put()), IID_IXMLDOMNode);
        com::check(target->put_Field(key, VariantFromObject(stored.get())), IID_IBrevic);
        break;
      }
      default: break;  // an object of no known kind cannot be copied
    }
  }

  com::ComPtr<IUnknown> copyCollection(IBrevics* source, IUnknown* identity) {
    const com::ComPtr<IBrevics> target = emptyCopyOf(source, &CreateBrevics);
    copies_[identity] = target.as<IUnknown>();
    LONG count = 0;
    com::check(source->get_Count(&count), IID_IBrevics);
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> element;
      com::check(source->Item(i, element.put()), IID_IBrevics);
      // copy returns null for XML nodes and objects of no known kind, and these are left out: from
      // record, node, record the copy receives two elements.
      if (const auto copied = copy(element.get()).as<IDispatch>())
        com::check(target->Add(copied.get()), IID_IBrevics);
    }
    return copies_[identity];
  }

  int budget_;
  int copied_ = 0;
  // The keys are bare identity pointers, so the source tree must stay alive during the copy; the
  // values hold references to the copies.
  std::map<IUnknown*, com::ComPtr<IUnknown>> copies_;
};

// Whether walking `path` from `root` as record steps passes through `object`.
bool pathPassesThrough(IBrevic* root, std::string_view path, IBrevic* object) {
  const com::ComPtr<IBrevic> target(object);
  CStdString full(path);
  full += '|';
  // Each round cuts the path after one more separator, and the '|' added above makes the last step
  // count too. With '|' as the separator, "a|b" is tested as "a|" and then "a|b|". A missing step
  // ends the walk, since nothing below it can be the object.
  for (std::size_t end = full.find_first_of(KEY_PATH_SEPARATORS); end != std::string::npos;
       end = full.find_first_of(KEY_PATH_SEPARATORS, end + 1)) {
    CStdString prefix = full.substr(0, end + 1);
    const com::ComPtr<IUnknown> reached = GetItemByPath(root, prefix, false);
    if (!reached) return false;
    if (reached.isSameObject(target)) return true;
  }
  return false;
}

}  // namespace

com::ComPtr<IUnknown> CopyObject(IUnknown* object, int budget) {
  return TreeCopier(budget).copy(object);
}

// Records and collections come back as deep copies. Plain values, XML nodes and objects that
// CopyObject returns null for are passed on as they are, so a node is not cloned here as it is in
// copyField.
com::ComVariant CopyValue(const VARIANT& value) {
  if (holdsObject(value) && DispatchKind(value.punkVal) != KIND_NODE)
    if (const auto copied = CopyObject(value.punkVal)) return VariantFromObject(copied.get());
  return com::ComVariant(value);
}

void CopyKey(std::string_view key, IBrevic* from, IBrevic* to, bool move) {
  if (from == nullptr || to == nullptr) com::throwComError(E_POINTER, IID_IBrevic);
  // Copying a record onto itself changes nothing, and moving would lose the key.
  if (com::ComPtr<IBrevic>(from).isSameObject(com::ComPtr<IBrevic>(to))) return;
  const com::ComBSTR name(key);
  LONG exists = 0;
  com::check(from->ExistsField(name, &exists), IID_IBrevic);
  if (!exists) return;
  com::ComVariant value;
  com::check(from->get_Field(name, value.put()), IID_IBrevic);
  com::check(to->put_Field(name, CopyValue(value)), IID_IBrevic);
  // Removed only after the target has been written, so a failed write leaves the source field in
  // place.
  if (move) com::check(from->Remove(name), IID_IBrevic);
}

bool CopyKeys(IBrevic* from, IBrevic* to, bool move) {
  if (from == nullptr || to == nullptr) return false;
  for (const com::ComBSTR& key : keySnapshot(from, false)) CopyKey(key.str(), from, to, move);
  return true;
}

void MoveKeysByPath(IBrevic* root, std::string_view fromPath, std::string_view toPath, bool move) {
  const com::ComPtr<IBrevic> from = GetParentByPath(root, fromPath, false);
  // A target inside the source record would receive fields of the record that holds it, and a move
  // would cut it off from the tree. The test stands before the next lookup, so a refused call does
  // not reach it.
  if (!from || pathPassesThrough(root, toPath, from.get())) return;
  const com::ComPtr<IBrevic> to = GetParentByPath(root, toPath, true);
  [[maybe_unused]] const bool copied = CopyKeys(from.get(), to.get(), move);
  assert(copied && "CopyKeys(spFromItem, spToItem, bMove)");
  if (!move) return;
  CStdString finalKey(fromPath);
  if (const auto parent = GetItemByPath(root, finalKey, false).as<IBrevic>())
    com::check(parent->Remove(com::ComBSTR(finalKey)), IID_IBrevic);
}

// With check set, a bad new name is reported in a message box before the record is touched. A
// missing old key or an existing new key gives false without a message, which also covers renaming
// a key to itself.
bool RenameKey(IBrevic* record, std::string_view oldKey, std::string_view newKey, bool check) {
  if (check) {
    constexpr std::string_view forbidden = "~|[]";
    if (newKey.empty()) {
      MessageBoxStr(DataText(data_util::IDS_KEY_EMPTY), "", MB_OK);
      return false;
    }
    if (newKey.find_first_of(forbidden) != std::string_view::npos) {
      MessageBoxStr(DataText(data_util::IDS_KEY_FORBIDDEN_CHARS, {forbidden}), "", MB_OK);
      return false;
    }
  }
  if (record == nullptr) return false;
  const com::ComBSTR oldName(oldKey), newName(newKey);
  LONG oldExists = 0, newExists = 0;
  com::check(record->ExistsField(oldName, &oldExists), IID_IBrevic);
  com::check(record->ExistsField(newName, &newExists), IID_IBrevic);
  if (!oldExists || newExists) return false;
  com::ComVariant value;
  com::check(record->get_Field(oldName, value.put()), IID_IBrevic);
  // Written under the new name before the old one goes, so a failed write leaves the old field as
  // it was.
  com::check(record->put_Field(newName, value), IID_IBrevic);
  com::check(record->Remove(oldName), IID_IBrevic);
  return true;
}

// Looks one level down only: an item whose sole field is an empty record does not have size 0 and
// stays.
void RemoveEmptySubItems(IBrevic* record) {
  if (record == nullptr) com::throwComError(E_POINTER, IID_IBrevic);
  for (const com::ComBSTR& key : keySnapshot(record, true)) {
    com::ComPtr<IBrevic> item;
    if (FAILED(record->get_subItem(key, item.put())) || !item) continue;  // not a record
    LONG size = 0;
    com::check(item->get_Size(&size), IID_IBrevic);
    if (size == 0) com::check(record->Remove(key), IID_IBrevic);
  }
}

void ClearItemTree(IUnknown* object) {
  // A work list instead of recursion: deep trees cannot exhaust the stack, and
  // the list's references keep each object alive until it is emptied.
  std::vector<com::ComPtr<IUnknown>> pending{com::ComPtr<IUnknown>(object)};
  std::set<IUnknown*> visited;
  while (!pending.empty()) {
    const com::ComPtr<IUnknown> current = std::move(pending.back());
    pending.pop_back();
    com::ComPtr<IBrevic> record;
    com::ComPtr<IBrevics> collection;
    const int kind = DispatchKind(current.get(), &record, &collection);
    if (kind == KIND_NONE || kind == KIND_NODE) continue;
    // Shared objects come up more than once. Collections are not emptied here, only their elements
    // are queued, so without this test a collection holding itself would keep the loop running
    // forever.
    if (!visited.insert(identityOf(current.get())).second) continue;
    if (kind == KIND_RECORD) {
      for (const com::ComBSTR& key : keySnapshot(record.get(), false)) {
        com::ComVariant value;
        com::check(record->get_Field(key, value.put()), IID_IBrevic);
        // The list takes its reference before the field is removed, since the field may hold the
        // last other one.
        if (holdsObject(value)) pending.emplace_back(value.punkVal);
        com::check(record->Remove(key), IID_IBrevic);
      }
    } else {
      LONG count = 0;
      com::check(collection->get_Count(&count), IID_IBrevics);
      for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IDispatch> element;
        if (SUCCEEDED(collection->Item(i, element.put())) && element) pending.emplace_back(element);
      }
    }
  }
}
