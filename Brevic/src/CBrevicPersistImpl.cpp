/*
 * Implements saving, loading and the attached Info value once for both records and collections, as
 * a template over their interface. SaveAs and LoadFrom first settle on a path, then branch on its
 * name: XML files are written and read here, other files go through the object's own IPersistFile.
 * Info and the storage name sit in a side block made on first need, while the storage key and
 * class id are shared by all objects of a class.
 */
#include "CBrevicPersistImpl.h"

#include <new>

#include "XmlPersistence.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/DataFormats.h"
#include "shared/util_dialog.h"
#include "ui/UiService.h"

namespace brevic {
namespace {

// The data formats whose files hold records and collections.
constexpr std::string_view kOwnFormats = "Tessal";
constexpr int kSaveMode = 0;
constexpr int kOpenMode = 1;

}  // namespace

template <class I>
typename CBrevicPersistImpl<I>::Rare* CBrevicPersistImpl<I>::rare() {
  // The non-throwing new yields null when memory runs out, so callers must test the result.
  if (!rare_) rare_.reset(new (std::nothrow) Rare());
  return rare_.get();
}

template <class I>
const VARIANT& CBrevicPersistImpl<I>::info() const {
  // Reading must not create the side block, so objects without one share this empty value.
  static const com::ComVariant none;
  return rare_ ? rare_->info : none;
}

template <class I>
std::string* CBrevicPersistImpl<I>::storageName() {
  Rare* const state = rare();
  return state ? &state->storageName : nullptr;
}

template <class I>
HRESULT CBrevicPersistImpl<I>::get_Info(VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  VariantInit(pVal);
  return VariantCopy(pVal, &info());
}

template <class I>
HRESULT CBrevicPersistImpl<I>::put_Info(VARIANT newVal) {
  com::ComVariant copy;
  const HRESULT hr = VariantCopyInd(&copy, &newVal);
  if (FAILED(hr)) return hr;
  Rare* const state = rare();
  if (!state) return E_OUTOFMEMORY;
  // Reached only after both the copy and the side block succeeded, so a failure leaves the old
  // Info in place.
  state->info = std::move(copy);
  markChanged();
  return hr;
}

template <class I>
CompoundClassState& CBrevicPersistImpl<I>::compoundState() {
  // One instance exists for each interface type: all records share one storage key, all
  // collections another.
  static CompoundClassState state = [] {
    CompoundClassState initial;
    initial.clsid = std::is_same_v<I, IBrevic> ? CLSID_Brevic : CLSID_Brevics;
    return initial;
  }();
  return state;
}

// The object's own compound-file persistence.
template <class I>
com::ComPtr<IPersistFile> persistFileOf(I* self) {
  com::ComPtr<IPersistFile> file;
  com::check(self->QueryInterface(IID_IPersistFile, file.putVoid()));
  return file;
}

template <class I>
HRESULT CBrevicPersistImpl<I>::get_Node(VARIANT* pVal) {
  return GetNodeOf(static_cast<I*>(this), pVal);
}

template <class I>
HRESULT CBrevicPersistImpl<I>::put_Node(VARIANT newVal) {
  return PutNodeInto(static_cast<I*>(this), newVal, storageKey());
}

template <class I>
HRESULT CBrevicPersistImpl<I>::SaveAs(BSTR fileName) {
  return com::guarded([&] {
    const CStdString path = FullPath(com::toUtf8(fileName), kSaveMode, FilterFromFormat(kOwnFormats));
    if (path.empty()) return S_FALSE;
    const ui::WaitCursor wait;
    if (!IsXmlFileName(path))
      return persistFileOf(static_cast<I*>(this))->Save(com::toUtf16(path).c_str(), false);
    const HRESULT hr = SaveXmlFile(static_cast<I*>(this), path);
    // Only the XML branch marks the object here; the compound branch has already returned with the
    // result of IPersistFile.
    if (hr == S_OK) markSaved();
    return hr;
  });
}

template <class I>
HRESULT CBrevicPersistImpl<I>::LoadFrom(BSTR fileName, VARIANT* pKey) {
  return com::guarded([&] {
    const CStdString path = FullPath(com::toUtf8(fileName), kOpenMode, FilterFromFormat(kOwnFormats));
    if (path.empty()) return S_FALSE;
    const ui::WaitCursor wait;
    const bool xml = IsXmlFileName(path);
    const HRESULT hr =
        xml ? LoadXmlFile(static_cast<I*>(this), path, storageKey())
            : persistFileOf(static_cast<I*>(this))->Load(com::toUtf16(path).c_str(), compoundState().openMode);
    if (xml && hr == S_OK) markSaved();
    if (hr != S_OK || pKey == nullptr) return hr;
    // Runs after the load because reading sets the storage key. VariantCopy clears pKey first, so
    // it must come in initialised.
    return VariantCopy(pKey, &static_cast<const VARIANT&>(com::ComVariant(std::string_view(storageKey()))));
  });
}

// The member bodies are visible only in this file, so a further interface type needs its own line
// here and in the header.
template class CBrevicPersistImpl<IBrevic>;
template class CBrevicPersistImpl<IBrevics>;

}  // namespace brevic
