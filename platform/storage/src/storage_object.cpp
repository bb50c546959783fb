/*
 * Implements IStorage over an element tree in memory, together with the two functions that create
 * and open compound files. Root and nested storages share one Docfile, so a change made at any
 * depth marks the same dirty flag, and the root's Commit writes the whole tree if it is set.
 * Streams are handed out as clones over the element's bytes. Nested storages never write the file,
 * so changes have to be made before the root's last reference is released.
 */
#include <filesystem>
#include <memory>
#include <string>

#include "com/enumerator.h"
#include "com/error.h"
#include "com/memory.h"
#include "com/object.h"
#include "element_tree.h"
#include "gsf_file.h"
#include "storage/compound_file.h"

namespace storage {
namespace {

// STGM_READ is 0 and can't be tested as a bit; a mode is read-only when neither of these bits is
// set.
constexpr DWORD kAccessMask = STGM_WRITE | STGM_READWRITE;

bool writable(DWORD mode) { return (mode & kAccessMask) != 0; }

// The file behind a root storage and every storage opened inside it.
struct Docfile {
  // In UTF-8, converted from the name the caller gave.
  std::string path;
  // What Commit writes. The root storage's element_ must point to this same element.
  std::shared_ptr<Element> root;
  // Changed since the file was read, written or reverted.
  bool dirty = false;
};

// Holds a copy of an element's data, so an enumerator does not depend on later changes to the
// tree.
struct StatItem {
  std::u16string name;
  DWORD type;
  uint64_t size;
  CLSID clsid;
};

// Tells the enumerator how to turn a stored item into the structure a caller receives, with a name
// of the caller's own.
struct StatTraits {
  using Interface = IEnumSTATSTG;
  using Item = STATSTG;
  using Stored = StatItem;
  static void copyOut(const StatItem& stored, STATSTG* out);
};

// The copy belongs to the caller, who frees it with CoTaskMemFree. A name of 3 units takes 4 with
// the closing zero. It throws when memory runs out, so it has to be called where com::guarded can
// catch that.
LPOLESTR copyName(std::u16string_view name) {
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
  if (!text) throw com::ComError(E_OUTOFMEMORY);
  std::copy(name.begin(), name.end(), text);
  text[name.size()] = 0;
  return text;
}

void StatTraits::copyOut(const StatItem& stored, STATSTG* out) {
  *out = STATSTG{};
  out->pwcsName = copyName(stored.name);
  out->type = stored.type;
  out->cbSize.QuadPart = stored.size;
  out->clsid = stored.clsid;
}

StatItem statOf(const Element& element) {
  STATSTG stream{};
  // A storage has no content stream to ask. STATFLAG_NONAME keeps Stat from allocating a name that
  // would have to be freed here.
  if (!element.isStorage) element.content->Stat(&stream, STATFLAG_NONAME);
  return StatItem{element.name, element.isStorage ? STGTY_STORAGE : STGTY_STREAM,
                  element.isStorage ? 0 : stream.cbSize.QuadPart, element.clsid};
}

// One open storage. It shares ownership of its element, so it stays usable after the element has
// been removed from the tree or the root has reverted, though what it changes then no longer
// reaches the file.
class StorageObject final : public com::Object<IStorage> {
public:
  StorageObject(std::shared_ptr<Docfile> file, std::shared_ptr<Element> element, DWORD mode, bool isRoot)
      : file_(std::move(file)), element_(std::move(element)), mode_(mode), isRoot_(isRoot) {}

  ~StorageObject() override {
    // Direct mode: what was written reaches the file at the latest now.
    if (isRoot_) Commit(STGC_DEFAULT);
  }

  HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** stream) override {
    if (!stream) return STG_E_INVALIDPOINTER;
    *stream = nullptr;
    return create(name, mode, false, [&](const std::shared_ptr<Element>& element) {
      // The clone shares the bytes but has a position of its own, so what the caller writes lands
      // in the element and is found there by the next Commit.
      return element->content->Clone(stream);
    });
  }

  HRESULT OpenStream(const OLECHAR* name, void*, DWORD mode, DWORD, IStream** stream) override {
    if (!stream) return STG_E_INVALIDPOINTER;
    *stream = nullptr;
    return open(name, mode, false, [&](const std::shared_ptr<Element>& element) {
      const HRESULT hr = element->content->Clone(stream);
      if (FAILED(hr)) return hr;
      // A clone starts where the original stands, which need not be the beginning.
      return (*stream)->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    });
  }

  HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStorage** storage) override {
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    return create(name, mode, true, [&](const std::shared_ptr<Element>& element) {
      return nested(element, mode, storage);
    });
  }

  HRESULT OpenStorage(const OLECHAR* name, IStorage*, DWORD mode, SNB, DWORD, IStorage** storage) override {
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    return open(name, mode, true, [&](const std::shared_ptr<Element>& element) {
      return nested(element, mode, storage);
    });
  }

  HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
  HRESULT MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
    return STG_E_UNIMPLEMENTEDFUNCTION;
  }

  // Nested storages are direct: only the root writes the file.
  HRESULT Commit(DWORD) override {
    // The dirty flag is set only through writable storages, and a writable one opens only inside
    // another writable one, so a root opened for reading never rewrites its file.
    if (!isRoot_ || !file_->dirty) return S_OK;
    const HRESULT hr = WriteCompoundFile(file_->path, *file_->root);
    // After a failure the flag stays set, so a later Commit or the release of the root tries
    // again.
    if (SUCCEEDED(hr)) file_->dirty = false;
    return hr;
  }

  // Only the root reverts: the tree is read again from the file, and
  // elements opened before stay apart from it.
  HRESULT Revert() override {
    if (!isRoot_ || !file_->dirty) return S_OK;
    // A file created but never committed is not there to be read. Reading then leaves this empty
    // root as it is, and the storage reverts to having no elements.
    std::shared_ptr<Element> reread = newStorageElement(u"Root Entry");
    const HRESULT hr = ReadCompoundFile(file_->path, reread);
    // Any other failure keeps the present tree and its changes.
    if (FAILED(hr) && hr != STG_E_FILENOTFOUND) return hr;
    // Both must change together: calls on the root work on element_, while Commit writes
    // file_->root.
    file_->root = element_ = reread;
    // After this, releasing the root writes nothing, so a new file that was reverted never appears
    // on disk.
    file_->dirty = false;
    return S_OK;
  }

  HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** enumerator) override {
    if (!enumerator) return STG_E_INVALIDPOINTER;
    *enumerator = nullptr;
    return com::guarded([&] {
      // The list is a snapshot: elements added, renamed or removed later don't show in this
      // enumerator.
      std::vector<StatItem> items;
      for (const auto& child : element_->children) items.push_back(statOf(*child));
      *enumerator = com::makeEnumerator<StatTraits>(std::move(items)).detach();
    });
  }

  HRESULT DestroyElement(const OLECHAR* name) override {
    if (!name) return STG_E_INVALIDPOINTER;
    if (!writable(mode_)) return STG_E_ACCESSDENIED;
    // Takes a storage away with everything inside it.
    if (!element_->removeChild(name)) return STG_E_FILENOTFOUND;
    file_->dirty = true;
    return S_OK;
  }

  HRESULT RenameElement(const OLECHAR* oldName, const OLECHAR* newName) override {
    if (!oldName || !newName) return STG_E_INVALIDPOINTER;
    if (!writable(mode_)) return STG_E_ACCESSDENIED;
    if (!IsValidElementName(newName)) return STG_E_INVALIDNAME;
    const auto element = element_->child(oldName);
    if (!element) return STG_E_FILENOTFOUND;
    const auto existing = element_->child(newName);
    // A name may be changed in case alone: renaming "Data" to "DATA" finds the element itself,
    // which is no conflict.
    if (existing && existing != element) return STG_E_FILEALREADYEXISTS;
    element->name = newName;
    file_->dirty = true;
    return S_OK;
  }

  // Times are accepted but not kept, so callers that set them don't fail.
  HRESULT SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override {
    return S_OK;
  }

  HRESULT SetClass(REFCLSID clsid) override {
    if (!writable(mode_)) return STG_E_ACCESSDENIED;
    element_->clsid = clsid;
    file_->dirty = true;
    return S_OK;
  }

  HRESULT SetStateBits(DWORD, DWORD) override { return S_OK; }

  HRESULT Stat(STATSTG* stat, DWORD flag) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    return com::guarded([&] {
      *stat = STATSTG{};
      stat->type = STGTY_STORAGE;
      stat->clsid = element_->clsid;
      stat->grfMode = mode_;
      // The root gives the path of its file as its name, a nested storage the name of its element.
      // With STATFLAG_NONAME the pointer stays null and the caller has nothing to free.
      if (flag != STATFLAG_NONAME) stat->pwcsName = copyName(isRoot_ ? com::toUtf16(file_->path) : element_->name);
    });
  }

private:
  // Shared by CreateStream and CreateStorage; hand receives the new element and gives the caller
  // an object for it. Both this storage and the requested mode must allow writing.
  template <class Hand>
  HRESULT create(const OLECHAR* name, DWORD mode, bool isStorage, Hand&& hand) {
    if (!name) return STG_E_INVALIDPOINTER;
    if (!writable(mode_) || !writable(mode)) return STG_E_ACCESSDENIED;
    if (!IsValidElementName(name)) return STG_E_INVALIDNAME;
    return com::guarded([&] {
      if (element_->child(name)) {
        if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        // STGM_CREATE replaces the old element whole, be it a stream or a storage with children.
        // Removing it first keeps names unique.
        element_->removeChild(name);
      }
      auto element = isStorage ? newStorageElement(name) : newStreamElement(name);
      element_->children.push_back(element);
      file_->dirty = true;
      return hand(element);
    });
  }

  // Shared by OpenStream and OpenStorage. A name that belongs to the other kind of element counts
  // as not found.
  template <class Hand>
  HRESULT open(const OLECHAR* name, DWORD mode, bool isStorage, Hand&& hand) {
    if (!name) return STG_E_INVALIDPOINTER;
    if (writable(mode) && !writable(mode_)) return STG_E_ACCESSDENIED;
    const auto element = element_->child(name);
    if (!element || element->isStorage != isStorage) return STG_E_FILENOTFOUND;
    // A stream opened for writing may change the file.
    if (writable(mode)) file_->dirty = true;
    return com::guarded([&] { return hand(element); });
  }

  // The new object gets the same Docfile, so its changes mark the root's file, and false keeps it
  // from writing that file.
  HRESULT nested(const std::shared_ptr<Element>& element, DWORD mode, IStorage** storage) {
    return com::createInstance<StorageObject>(nullptr, IID_IStorage, reinterpret_cast<void**>(storage), file_,
                                              element, mode, false);
  }

  std::shared_ptr<Docfile> file_;
  std::shared_ptr<Element> element_;
  DWORD mode_;
  bool isRoot_;
};

HRESULT openRoot(std::shared_ptr<Docfile> file, DWORD mode, IStorage** storage) {
  return com::createInstance<StorageObject>(nullptr, IID_IStorage, reinterpret_cast<void**>(storage),
                                            file, file->root, mode, true);
}

}  // namespace
}  // namespace storage

HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!pwcsName) return STG_E_INVALIDNAME;
  return com::guarded([&] {
    auto file = std::make_shared<storage::Docfile>();
    file->path = com::toUtf8(std::u16string_view(pwcsName));
    std::error_code error;
    // With the error argument exists doesn't throw; a path that cannot be examined counts as
    // missing here, and the trouble shows at the first commit.
    if (!(grfMode & STGM_CREATE) && std::filesystem::exists(file->path, error)) return STG_E_FILEALREADYEXISTS;
    file->root = storage::newStorageElement(u"Root Entry");
    // Set at once so that a new file is written even if nothing is ever put into it.
    file->dirty = true;
    // A storage just created is writable whatever access the caller named; otherwise nothing could
    // be added to it.
    return storage::openRoot(std::move(file), grfMode | STGM_READWRITE, ppstgOpen);
  });
}

HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage*, DWORD grfMode, SNB, DWORD, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!pwcsName) return STG_E_INVALIDNAME;
  return com::guarded([&] {
    auto file = std::make_shared<storage::Docfile>();
    file->path = com::toUtf8(std::u16string_view(pwcsName));
    // The whole file is read here, so a damaged stream makes the opening fail, not a later read.
    const HRESULT hr = storage::ReadCompoundFile(file->path, file->root);
    if (FAILED(hr)) return hr;
    return storage::openRoot(std::move(file), grfMode, ppstgOpen);
  });
}
