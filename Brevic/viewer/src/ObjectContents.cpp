/*
 * Swaps the contents of one record or collection for those of another while the target object
 * itself stays in place, so pointers to it remain valid. Both sides are first read into plain
 * vectors, then the target is emptied and refilled through its own interface. The old snapshot
 * serves as the undo copy if a call reports failure midway. Nested objects are carried over as
 * references, not copied.
 */
#include "ObjectContents.h"

#include <utility>
#include <vector>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/TreeCopy.h"

namespace brevic_viewer {
namespace {

using Fields = std::vector<std::pair<com::ComBSTR, com::ComVariant>>;
using Elements = std::vector<com::ComPtr<IDispatch>>;

// Reads by position, so the pairs keep the record's order and putFields can put them back in that
// same order.
Fields fieldsOf(IBrevic* record) {
  LONG size = 0;
  com::check(record->get_Size(&size), IID_IBrevic);
  Fields fields;
  for (LONG i = 0; i < size; ++i) {
    com::ComBSTR key;
    com::ComVariant value;
    com::check(record->get_KeyAt(i, key.put()), IID_IBrevic);
    com::check(record->get_ValueAt(i, &value), IID_IBrevic);
    fields.emplace_back(std::move(key), std::move(value));
  }
  return fields;
}

void putFields(IBrevic* record, const Fields& fields) {
  // Clearing first drops keys that the new fields lack; from here until the loop ends the record
  // is incomplete.
  com::check(record->RemoveAll(), IID_IBrevic);
  for (const auto& [key, value] : fields) com::check(record->put_Field(key, value), IID_IBrevic);
}

Elements elementsOf(IBrevics* collection) {
  LONG count = 0;
  com::check(collection->get_Count(&count), IID_IBrevics);
  // Sized up front so that each Item call fills its own slot; an empty collection gives an empty
  // vector.
  Elements elements(static_cast<std::size_t>(count));
  for (LONG i = 0; i < count; ++i)
    com::check(collection->Item(i, elements[static_cast<std::size_t>(i)].put()), IID_IBrevics);
  return elements;
}

void putElements(IBrevics* collection, const Elements& elements) {
  com::check(collection->RemoveAll(), IID_IBrevics);
  for (const auto& element : elements) com::check(collection->Add(element.get()), IID_IBrevics);
}

// Runs `replace`; on failure puts `old` back with `restore` and rethrows.
template <class Target, class Contents, class Replace, class Restore>
void replaceOrRestore(Target* target, const Contents& old, Replace replace, Restore restore) {
  try {
    replace();
  } catch (const com::ComError&) {
    // With three new fields and a failure on the second, the record holds one; the restore clears
    // that one before adding the old ones.
    restore(target, old);
    throw;
  }
}

}  // namespace

void ReplaceContents(IUnknown* target, IUnknown* source) {
  com::ComPtr<IBrevic> targetRecord, sourceRecord;
  com::ComPtr<IBrevics> targetCollection, sourceCollection;
  const int kind = DispatchKind(target, &targetRecord, &targetCollection);
  // The kinds must match before anything is read or changed, so a mismatch leaves the target
  // untouched.
  if (kind != DispatchKind(source, &sourceRecord, &sourceCollection))
    throw com::ComError(E_INVALIDARG, GUID_NULL, "The contents are of another kind.");
  if (kind == KIND_RECORD) {
    const Fields old = fieldsOf(targetRecord.get());
    // Both snapshots are complete before the first removal, so a failed read throws with the
    // target still whole.
    const Fields fresh = fieldsOf(sourceRecord.get());
    replaceOrRestore(targetRecord.get(), old, [&] { putFields(targetRecord.get(), fresh); },
                     putFields);
  } else if (kind == KIND_COLLECTION) {
    const Elements old = elementsOf(targetCollection.get());
    const Elements fresh = elementsOf(sourceCollection.get());
    replaceOrRestore(targetCollection.get(), old,
                     [&] { putElements(targetCollection.get(), fresh); }, putElements);
  }
}

}  // namespace brevic_viewer
