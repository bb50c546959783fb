#pragma once

#include <string>
#include <string_view>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/storage.h"
#include "shared/stdstring.h"

namespace brevic {

// What records, and apart from them collections, keep between compound-file
// operations.
struct CompoundClassState {
  CLSID clsid{};
  // 0, 1 and 2 during the passes of an operation; 3 after a completed one.
  int pass = 1;
  DWORD openMode = STGM_SHARE_EXCLUSIVE;
  // The key of the object of the last completed operation, ending in "|"
  // (UTF-8).
  CStdString storageKey;
};

// A compound file holds a directory of storage keys in its root "Contents"
// stream, and one storage per key whose "Contents" stream is the object's XML
// document. A record's byte arrays and bitmap records go to storages of their
// own ("%" and "^" names) and its nested objects each get a storage holding a
// directory. Every operation writes the file whole at its end, or leaves it as
// it was when it fails; the object's fields are as before a save whatever its
// outcome. Operations do not nest: STG_E_INUSE.

// `name` is the file name, optionally followed by "|" and the key; without a
// key the key is "|". `stgName` is the object's storage name, set to the key
// after a completed operation.
HRESULT SaveCompoundFile(IUnknown* self, CompoundClassState& state, std::string& stgName, std::u16string_view name);
// A key that is not in the directory is asked for (Choose Item); cancelling
// gives E_UNEXPECTED. S_FALSE, nothing changed, when the object's XML does not
// read; a failure of the file is returned as it is.
HRESULT LoadCompoundFile(IUnknown* self, CompoundClassState& state, std::string& stgName, std::u16string_view name,
                         DWORD mode);

// The object in a storage: inside an operation a nested object's storage,
// which holds a directory; outside one, the object's stream form
// (ObjectStreams.h) in its "Contents" stream.
HRESULT SaveObjectStorage(IUnknown* self, const CompoundClassState& state, IStorage* storage);
HRESULT LoadObjectStorage(IUnknown* self, IStorage* storage);

}  // namespace brevic
