/*
 * Saves a record or collection under a key in a compound file and reads it back. A save enters the
 * key in the root directory, moves byte arrays and some bitmap records to storages of their own,
 * writes the object as XML while the fields hold those storages' names, then puts the fields back
 * before the file is committed. A load runs the other way: it settles the key, reads the XML, then
 * swaps the names for the stored values. Both publish their Operation through g_operation, which
 * SaveObjectStorage and LoadObjectStorage consult to tell a nested object's storage from a
 * stand-alone one.
 */
#include "CompoundPersistence.h"

#include <filesystem>
#include <vector>

#include "ObjectStreams.h"
#include "StorageDirectory.h"
#include "XmlPersistence.h"
#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/ChooseItemDialog.h"
#include "data_util/FieldAccess.h"
#include "data_util/ImageArray.h"
#include "data_util/ImageItem.h"
#include "data_util/TypeMarks.h"
#include "storage/compound_file.h"
#include "ui/MessageBoxTypes.h"

namespace brevic {
namespace {

constexpr const char16_t* kContents = u"Contents";
constexpr char kArrayMark = '%';
constexpr char kImageMark = '^';
constexpr char kKeyEnd = '|';

// The file and key of the operation running; one at a time per process.
struct Operation {
  IStorage* root;
  // Ends in "|". A load may replace it with the key picked in the dialog, so code that runs after
  // chooseKey must read it here and not from the split name.
  std::string key;
  DWORD mode;
  // A view of the caller's local file name, which has to outlive the operation.
  std::string_view file;
};
// Null when no operation runs. Both entry points refuse to start while it is set.
Operation* g_operation = nullptr;

// Clears the pointer on every way out, exceptions included; otherwise later operations would be
// refused with STG_E_INUSE. It resets to null and not to a previous operation, which is enough
// because operations do not nest.
class ActiveOperation {
public:
  explicit ActiveOperation(Operation& operation) { g_operation = &operation; }
  ~ActiveOperation() { g_operation = nullptr; }
  ActiveOperation(const ActiveOperation&) = delete;
  ActiveOperation& operator=(const ActiveOperation&) = delete;
};

// Splits at the first bar and ends the key with one: "a.dat|x" gives "a.dat" and "x|", while
// "a.dat" alone gives "a.dat" and "|".
std::pair<std::string, std::string> splitName(std::u16string_view name) {
  const std::string text = com::toUtf8(name);
  const std::size_t bar = text.find(kKeyEnd);
  if (bar == std::string::npos) return {text, std::string(1, kKeyEnd)};
  return {text.substr(0, bar), text.substr(bar + 1) + kKeyEnd};
}

HRESULT readStream(IStorage* storage, DWORD mode, std::vector<uint8_t>& bytes) {
  com::ComPtr<IStream> stream;
  // The write bits are cleared because a save passes its read-write mode here too, and this stream
  // is only read; the sharing bits stay.
  const DWORD readOnly = mode & ~(STGM_WRITE | STGM_READWRITE);
  const HRESULT hr = storage->OpenStream(kContents, nullptr, readOnly, 0, stream.put());
  if (FAILED(hr)) return hr;
  bytes = com::readAllBytes(stream.get());
  return S_OK;
}

// The storage's "Contents" stream, new and empty.
HRESULT newContents(IStorage* storage, DWORD mode, com::ComPtr<IStream>& stream) {
  return storage->CreateStream(kContents, mode | STGM_CREATE, 0, 0, stream.put());
}

HRESULT openOrCreateStorage(IStorage* parent, std::string_view name, DWORD mode, com::ComPtr<IStorage>& storage) {
  const std::u16string wide = com::toUtf16(name);
  // Any failure to open leads to the attempt to create, so the caller sees the error of
  // CreateStorage and not that of OpenStorage.
  if (SUCCEEDED(parent->OpenStorage(wide.c_str(), nullptr, mode, nullptr, 0, storage.put()))) return S_OK;
  return parent->CreateStorage(wide.c_str(), mode, 0, 0, storage.put());
}

// Adds the key to the storage's directory, which is started when the storage
// has none.
HRESULT saveDirectory(IStorage* storage, const std::string& key, DWORD mode) {
  StorageKeys keys;
  std::vector<uint8_t> bytes;
  if (SUCCEEDED(readStream(storage, mode, bytes))) {
    // Contents that do not parse as a directory end the save here, before newContents would
    // replace them.
    if (ParseDirectory(bytes, keys) != DirectoryRead::Read) return E_UNEXPECTED;
    // Saving again under a known key leaves the directory stream untouched.
    if (keys.contains(key)) return S_OK;
  }
  keys.insert(key);
  bytes = DirectoryBytes(keys);
  com::ComPtr<IStream> stream;
  const HRESULT hr = newContents(storage, mode, stream);
  if (FAILED(hr)) return hr;
  return stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
}

// The key to load: the one asked for when the directory holds it, else the one
// the user picks from the directory.
HRESULT chooseKey(IStorage* root, DWORD mode, std::string& key, std::string_view stgName) {
  std::vector<uint8_t> bytes;
  const HRESULT hr = readStream(root, mode, bytes);
  if (FAILED(hr)) return hr;
  StorageKeys keys;
  if (ParseDirectory(bytes, keys) != DirectoryRead::Read) return E_UNEXPECTED;
  if (keys.contains(key)) return S_OK;
  ItemChoices choices;
  for (const std::string& stored : keys) choices[stored] = 0;
  ChooseItemDialog dialog(choices, "Choose item from '" + std::string(stgName) + "'");
  if (dialog.DoModal() != IDOK) return E_UNEXPECTED;
  // When several entries are marked, the last in the order of the choices wins; when none is, the
  // key asked for stays.
  for (const auto& [stored, marked] : choices)
    if (marked) key = stored;
  return S_OK;
}

struct Field {
  com::ComBSTR key;
  com::ComVariant value;
};

// Takes a snapshot of all fields, so that callers can put new values into the record while they
// loop without disturbing the positions they read by.
std::vector<Field> fieldsOf(IBrevic* record) {
  LONG size = 0;
  com::check(record->get_Size(&size), IID_IBrevic);
  std::vector<Field> fields(static_cast<std::size_t>(size));
  for (LONG i = 0; i < size; ++i) {
    com::check(record->get_KeyAt(i, fields[i].key.put()), IID_IBrevic);
    com::check(record->get_ValueAt(i, fields[i].value.put()), IID_IBrevic);
  }
  return fields;
}

// Reading punkVal serves VT_DISPATCH as well, since IDispatch derives from IUnknown and both
// pointers share the variant's union. Null objects and other types give null.
com::ComPtr<IUnknown> objectOf(const VARIANT& value) {
  if ((value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) || !value.punkVal) return nullptr;
  return com::ComPtr<IUnknown>(value.punkVal);
}

// True only for a "Bitmap" record without a location. One that has a location is treated like any
// other nested object and gets a directory storage.
bool isSeparateImage(IUnknown* object) {
  if (!IsOfType(object, "Bitmap")) return false;
  const auto image = com::ComPtr<IUnknown>(object).as<IBrevic>();
  return image && !HasLocation(image.get());
}

// A new storage with a unique name of the kind (1 "%", 2 "^") and its
// "Contents" stream.
HRESULT newValueStorage(const Operation& operation, int kind, std::string& name, com::ComPtr<IStream>& stream) {
  name = NewTempReference(kind);
  const std::u16string wide = com::toUtf16(name);
  com::ComPtr<IStorage> storage;
  const HRESULT hr = operation.root->CreateStorage(wide.c_str(), operation.mode, 0, 0, storage.put());
  if (FAILED(hr)) return hr;
  return newContents(storage.get(), operation.mode, stream);
}

// The storage lies directly under the root, not inside the item's storage, whatever object it
// belongs to. When the object's Save comes back to SaveObjectStorage, the running operation makes
// it write a directory there instead of the object's stream form.
HRESULT saveNested(const Operation& operation, const std::string& name, IUnknown* object) {
  const auto persist = com::ComPtr<IUnknown>(object).as<IPersistStorage>();
  if (!persist) return S_OK;  // a foreign object travels in the XML alone
  com::ComPtr<IStorage> storage;
  const HRESULT hr = openOrCreateStorage(operation.root, name, operation.mode, storage);
  if (FAILED(hr)) return hr;
  return persist->Save(storage.get(), false);
}

// Fields the save replaced by storage names, with their values.
using SavedFields = std::vector<Field>;

// Byte arrays and bitmap records go to storages of their own and the fields
// name them until `saved` is put back; nested objects get their storages.
HRESULT saveSeparateValues(IBrevic* record, const Operation& operation, SavedFields& saved) {
  for (Field& field : fieldsOf(record)) {
    const auto object = objectOf(field.value);
    const bool isArray = field.value.vt == (VT_ARRAY | VT_UI1);
    if (!isArray && !(object && isSeparateImage(object.get()))) {
      if (!object) continue;
      // With key "x|" and field "pic" the storage is named "x|pic|"; loadSeparateValues builds the
      // same name, so the two must change together.
      const HRESULT hr = saveNested(operation, operation.key + com::toUtf8(field.key.get()) + kKeyEnd, object.get());
      if (FAILED(hr)) return hr;
      continue;
    }
    std::string name;
    com::ComPtr<IStream> stream;
    HRESULT hr = newValueStorage(operation, isArray ? 1 : 2, name, stream);
    if (FAILED(hr)) return hr;
    const bool written = isArray ? CImageArray(field.value).WriteToStream(stream.get())
                                 : PutImageToFile(com::ComVariant(stream.as<IUnknown>().get()),
                                                  object.as<IBrevic>().get());
    if (!written) return STG_E_WRITEFAULT;
    // The storage name takes the value's place now because the XML written in the next pass must
    // carry the name, which is how a load finds the storage again.
    hr = record->put_Field(field.key.get(), com::ComVariant(std::string_view(name)));
    if (FAILED(hr)) return hr;
    // Recorded only once the field has been replaced, so restoreFields touches just the fields
    // that hold a storage name. `saved` belongs to the caller and stays usable when a later field
    // fails or throws.
    saved.push_back(std::move(field));
  }
  return S_OK;
}

void restoreFields(IBrevic* record, const SavedFields& saved) {
  for (const Field& field : saved) record->put_Field(field.key.get(), field.value);
}

// The value of a "%" or "^" storage; VT_EMPTY when there is no such storage,
// and the text stays.
HRESULT loadSeparateValue(const Operation& operation, const std::string& name, com::ComVariant& value) {
  const std::u16string wide = com::toUtf16(name);
  com::ComPtr<IStorage> storage;
  // A failed open is no error: a text field may begin with "%" or "^" by itself, as "%5" does, and
  // must then load as plain text.
  if (FAILED(operation.root->OpenStorage(wide.c_str(), nullptr, operation.mode, nullptr, 0, storage.put())))
    return S_OK;
  com::ComPtr<IStream> stream;
  const HRESULT hr = storage->OpenStream(kContents, nullptr, operation.mode, 0, stream.put());
  if (FAILED(hr)) return hr;
  // The first character of the name tells the two kinds apart, matching the kinds 1 and 2 given to
  // newValueStorage.
  if (name[0] == kArrayMark) {
    CImageArray array;
    if (!array.ReadFromStream(stream.get())) return STG_E_READFAULT;
    value = array.GetVariant();
    return S_OK;
  }
  const auto image = GetImageFromFile(com::ComVariant(stream.as<IUnknown>().get()), false);
  if (!image) return STG_E_READFAULT;
  value = com::ComVariant(image.as<IUnknown>().get());
  return S_OK;
}

// Runs after the XML has filled the record, since the storage names are read from its fields.
// Nested objects whose storage is absent, or that have no IPersistStorage, keep what the XML gave
// them.
HRESULT loadSeparateValues(IBrevic* record, const Operation& operation) {
  for (const Field& field : fieldsOf(record)) {
    if (const auto object = objectOf(field.value)) {
      const auto persist = object.as<IPersistStorage>();
      com::ComPtr<IStorage> storage;
      const std::u16string name = com::toUtf16(operation.key + com::toUtf8(field.key.get()) + kKeyEnd);
      if (!persist ||
          FAILED(operation.root->OpenStorage(name.c_str(), nullptr, operation.mode, nullptr, 0, storage.put())))
        continue;
      const HRESULT hr = persist->Load(storage.get());
      if (FAILED(hr)) return hr;
      continue;
    }
    if (field.value.vt != VT_BSTR) continue;
    const std::string text = field.value.toString();
    if (text.empty() || (text[0] != kArrayMark && text[0] != kImageMark)) continue;
    com::ComVariant value;
    HRESULT hr = loadSeparateValue(operation, text, value);
    if (FAILED(hr)) return hr;
    if (value.vt == VT_EMPTY) continue;
    hr = record->put_Field(field.key.get(), value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The order matters: separate values are stored and their fields renamed before the XML is
// written. `state.pass` keeps the number of the pass reached when a step fails.
HRESULT savePasses(IUnknown* self, CompoundClassState& state, const Operation& operation, SavedFields& saved) {
  HRESULT hr = saveDirectory(operation.root, operation.key, operation.mode);
  if (FAILED(hr)) return hr;
  com::ComPtr<IStorage> item;
  hr = openOrCreateStorage(operation.root, operation.key, operation.mode, item);
  if (FAILED(hr)) return hr;
  state.pass = 0;
  if (const auto record = com::ComPtr<IUnknown>(self).as<IBrevic>()) {
    hr = saveSeparateValues(record.get(), operation, saved);
    if (FAILED(hr)) return hr;
  }
  state.pass = 1;
  com::ComPtr<IStream> contents;
  hr = newContents(item.get(), operation.mode, contents);
  if (FAILED(hr)) return hr;
  hr = SaveXmlStream(self, contents.get());
  // S_FALSE would pass the FAILED test in finish and be committed, so every result other than S_OK
  // is turned into a failure here.
  if (hr != S_OK) return FAILED(hr) ? hr : STG_E_CANTSAVE;
  state.pass = 2;
  return S_OK;
}

HRESULT loadPasses(IUnknown* self, CompoundClassState& state, const Operation& operation) {
  com::ComPtr<IStorage> item;
  const std::u16string key = com::toUtf16(operation.key);
  HRESULT hr = operation.root->OpenStorage(key.c_str(), nullptr, operation.mode, nullptr, 0, item.put());
  if (FAILED(hr)) return hr;
  com::ComPtr<IStream> contents;
  hr = item->OpenStream(kContents, nullptr, operation.mode, 0, contents.put());
  if (FAILED(hr)) return hr;
  state.pass = 1;
  hr = LoadXmlStream(self, contents.get(), operation.file);
  // S_FALSE goes back unchanged to LoadCompoundFile, which then leaves the storage key and name as
  // they were.
  if (hr != S_OK) return hr;
  state.pass = 2;
  if (const auto record = com::ComPtr<IUnknown>(self).as<IBrevic>()) return loadSeparateValues(record.get(), operation);
  return S_OK;
}

// Writes the file after a completed save; leaves it as it was otherwise.
HRESULT finish(IStorage* root, HRESULT hr) {
  if (FAILED(hr)) {
    root->Revert();
    return hr;
  }
  const HRESULT committed = root->Commit(STGC_DEFAULT);
  return FAILED(committed) ? committed : hr;
}

}  // namespace

HRESULT SaveCompoundFile(IUnknown* self, CompoundClassState& state, std::string& stgName, std::u16string_view name) {
  if (g_operation) return STG_E_INUSE;
  return com::guarded([&] {
    const auto [file, key] = splitName(name);
    const std::u16string path = com::toUtf16(file);
    std::error_code error;
    const bool exists = std::filesystem::exists(std::filesystem::path(file), error);
    // The root is filled in after the file is open, as opening it already needs the operation's
    // mode. The read-write bit is added here because openMode starts out without it.
    Operation operation{nullptr, key, state.openMode | STGM_READWRITE, file};
    com::ComPtr<IStorage> root;
    HRESULT hr = exists ? StgOpenStorage(path.c_str(), nullptr, operation.mode, nullptr, 0, root.put())
                        : StgCreateDocfile(path.c_str(), operation.mode, 0, root.put());
    if (FAILED(hr)) return hr;
    // Only a new file gets the class; an existing one keeps its own, even when an object of
    // another class is added under a further key.
    if (!exists) root->SetClass(state.clsid);
    operation.root = root.get();
    // Must come before savePasses, whose nested Save calls look for the operation, and is declared
    // after `operation` so that the pointer is cleared before its target goes.
    const ActiveOperation active(operation);
    const auto record = com::ComPtr<IUnknown>(self).as<IBrevic>();
    SavedFields saved;
    try {
      hr = savePasses(self, state, operation, saved);
    } catch (...) {
      // An exception skips the ordinary path below, so the fields are put back and the file
      // reverted here before it travels on to com::guarded.
      if (record) restoreFields(record.get(), saved);
      root->Revert();
      throw;
    }
    // Done before finish and whatever the result, so that a failed commit also leaves the record
    // with its own values.
    if (record) restoreFields(record.get(), saved);
    hr = finish(root.get(), hr);
    if (FAILED(hr)) return hr;
    state.pass = 3;
    state.storageKey = key;
    stgName = key;
    return hr;
  });
}

HRESULT LoadCompoundFile(IUnknown* self, CompoundClassState& state, std::string& stgName, std::u16string_view name,
                         DWORD mode) {
  if (g_operation) return STG_E_INUSE;
  return com::guarded([&] {
    auto [file, key] = splitName(name);
    const std::u16string path = com::toUtf16(file);
    com::ComPtr<IStorage> root;
    HRESULT hr = StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, root.put());
    if (FAILED(hr)) return hr;
    // The root is opened with the caller's `mode`, but the storages and streams inside it with the
    // object's openMode.
    Operation operation{root.get(), key, state.openMode, file};
    const ActiveOperation active(operation);
    // May overwrite operation.key, so the key recorded at the end is the one really loaded.
    // `stgName` still holds the previous name here and only serves the dialog's title.
    hr = chooseKey(root.get(), operation.mode, operation.key, stgName);
    if (FAILED(hr)) return hr;
    hr = loadPasses(self, state, operation);
    if (hr != S_OK) return hr;
    state.pass = 3;
    state.storageKey = operation.key;
    stgName = operation.key;
    return hr;
  });
}

HRESULT SaveObjectStorage(IUnknown* self, const CompoundClassState& state, IStorage* storage) {
  if (!storage) return E_POINTER;
  return com::guarded([&] {
    // Inside an operation the nested object's content is in the holder's XML, so only the
    // operation's key is entered in this storage's directory.
    if (g_operation) return saveDirectory(storage, g_operation->key, g_operation->mode);
    com::ComPtr<IStream> stream;
    const HRESULT hr = newContents(storage, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, stream);
    return FAILED(hr) ? hr : SaveObjectStream(self, state, stream.get());
  });
}

HRESULT LoadObjectStorage(IUnknown* self, IStorage* storage) {
  if (!storage) return E_POINTER;
  return com::guarded([&] {
    std::vector<uint8_t> bytes;
    // Outside an operation the mode has no write bits, which gives read access.
    const DWORD mode = g_operation ? g_operation->mode : STGM_SHARE_EXCLUSIVE;
    HRESULT hr = readStream(storage, mode, bytes);
    if (FAILED(hr)) return hr;
    // The nested object's fields are not touched here: the XML pass has already filled them, and
    // the storage is only checked for a readable directory.
    if (g_operation) {
      StorageKeys keys;
      return ParseDirectory(bytes, keys) == DirectoryRead::Read ? S_OK : E_UNEXPECTED;
    }
    return LoadObjectStream(self, com::newMemoryStream(std::move(bytes)).get());
  });
}

}  // namespace brevic
