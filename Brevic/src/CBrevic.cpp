/*
 * Implements the keyed record on top of one ordered field store, which lookups, walks by position
 * and bulk calls all read directly. Single writes, token edits and nested objects all go through
 * put_Field, so the key check, the copy and the change mark happen in one place; TakeFields
 * repeats those steps for many fields at once. Token members work on a UTF-8 copy of the text and
 * write the whole text back. Nested records and collections are ordinary values holding an
 * interface pointer, found through fieldObject. Results come back as HRESULTs, with com::guarded
 * around the bodies that build strings, arrays or objects.
 */
#include "CBrevic.h"

#include <limits>
#include <vector>

#include "CBrevics.h"
#include "Diag.h"
#include "KeyArray.h"
#include "SlotPool.h"
#include "TestImages.h"
#include "VariantArgs.h"
#include "com/error.h"
#include "data_util/VariantHelpers.h"
#include "shared/Tokenizer.h"
#include "shared/util_trace.h"

namespace brevic {
namespace {

// A calculation's records of a 20,000-point network take about 30 MiB: the
// pool keeps that much and more for the next calculation.
SlotPool& recordPool() {
  // The local static binds the pool at the first call and reuses it afterwards. The shifts give 8
  // MiB and 64 MiB.
  static SlotPool& pool = SlotPool::lasting(sizeof(CBrevic), std::size_t{8} << 20, std::size_t{64} << 20);
  return pool;
}

// These characters give a key its meaning inside a key path, so a field key
// must not hold them.
bool isStorableKey(BSTR key) {
  // Every field stored passes here: a plain loop, not find_first_of's search per unit.
  for (const char16_t unit : com::view(key))
    if (unit == u'[' || unit == u']' || unit == u'|') return false;
  return true;
}

// The values a record takes over from the caller as they are; anything else
// goes through the copy, which checks it.
bool takenAsIs(const VARIANT& value) {
  // The type must match exactly: VT_BSTR is taken, but VT_BSTR | VT_BYREF falls to the default and
  // is copied, because its text belongs to someone else. Objects and arrays are copied too.
  switch (value.vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_BOOL:
    case VT_BSTR:
      return true;
    default:
      return false;
  }
}

// Tokens of a field's text are separated by runs of these characters.
constexpr std::string_view kTokenSeparators = " \t\n\r";

bool holdsObject(const VARIANT& value) {
  // VT_UNKNOWN and VT_DISPATCH share the same pointer slot in the union, and IDispatch derives
  // from IUnknown, so punkVal serves both. A null pointer counts as no object.
  return (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && value.punkVal;
}

std::string keyText(FieldKeyView key) { return com::toUtf8(key.text); }

}  // namespace

CBrevic::CBrevic() = default;

// Pool slots have exactly the size of a CBrevic, so a larger derived class must come from the
// general heap.
void* CBrevic::operator new(std::size_t bytes) {
  return bytes == sizeof(CBrevic) ? recordPool().allocate() : ::operator new(bytes);
}

void CBrevic::operator delete(void* object, std::size_t bytes) noexcept {
  // Must make the same choice by size as operator new, or a block would go back to an allocator it
  // did not come from.
  if (bytes == sizeof(CBrevic))
    recordPool().deallocate(object);
  else
    ::operator delete(object);
}

HRESULT CBrevic::get_Field(BSTR key, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  const com::ComVariant* value = fields_.value(keyOf(key));
  if (!value) {
    setNotFound(pVal);
    return S_OK;
  }
  // VariantCopy clears its target first, which would free garbage if the caller's variant was
  // never initialised. A value the caller still holds in it is not released here.
  VariantInit(pVal);
  return VariantCopy(pVal, value);
}

HRESULT CBrevic::put_Field(BSTR key, VARIANT newVal) {
  if (!isStorableKey(key)) return E_INVALIDARG;
  return com::guarded([&] {
    com::ComVariant copy;
    // Resolves by-reference values: a VT_I4 | VT_BYREF pointing at 7 is stored as a plain VT_I4 of
    // 7, so no pointer into the caller's memory is kept.
    const HRESULT hr = VariantCopyInd(&copy, &newVal);
    if (FAILED(hr)) return hr;  // the old value stays
    fields_.put(keyOf(key), std::move(copy));
    markChanged();
    return S_OK;
  });
}

HRESULT CBrevic::TakeFields(LONG count, const BSTR* keys, VARIANT* values) {
  if (count < 0) return E_INVALIDARG;
  if (count > 0 && (!keys || !values)) return E_POINTER;
  // All keys are checked before the first value is touched: a bad third key leaves the record and
  // the caller's first two values as they were.
  for (LONG i = 0; i < count; ++i)
    if (!isStorableKey(keys[i])) return E_INVALIDARG;
  if (count == 0) return S_OK;
  return com::guarded([&] {
    // Makes room for the whole batch at once instead of growing field by field.
    fields_.reserveMore(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      VARIANT& value = values[i];
      com::ComVariant taken;
      if (takenAsIs(value)) {
        // Ownership moves to the record, so a text is neither allocated nor copied again.
        taken = com::ComVariant::attach(value);
      } else {
        const HRESULT hr = VariantCopyInd(&taken, &value);
        if (FAILED(hr)) return hr;
      }
      fields_.put(keyOf(keys[i]), std::move(taken));
    }
    markChanged();
    return S_OK;
  });
}

// Keys are not checked for storability here; one such as "a|b" can't have been stored by these
// members and simply yields null. The pointers lead into the field store, so a caller must finish
// with them before the next write to the record.
HRESULT CBrevic::ViewFields(LONG count, const BSTR* keys, const VARIANT** values) {
  if (count < 0) return E_INVALIDARG;
  if (count > 0 && (!keys || !values)) return E_POINTER;
  for (LONG i = 0; i < count; ++i) values[i] = fields_.value(keyOf(keys[i]));
  return S_OK;
}

HRESULT CBrevic::ExistsField(BSTR key, LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = fields_.find(keyOf(key)) ? 1 : 0;
  return S_OK;
}

HRESULT CBrevic::get_Size(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = static_cast<LONG>(fields_.size());
  return S_OK;
}

HRESULT CBrevic::Remove(BSTR key) {
  LONG exists = 0;
  ExistsField(key, &exists);
  if (!exists) return S_FALSE;
  // Relies on the lookup inside ExistsField having left the store's cursor on this key. Don't put
  // another lookup between the two calls.
  fields_.eraseAtCursor();
  markChanged();
  return S_OK;
}

HRESULT CBrevic::fieldText(BSTR key, bool absentIsEmpty, std::string& text) {
  const com::ComVariant* value = fields_.value(keyOf(key));
  if (!value && !absentIsEmpty) return S_FALSE;
  // The flag also decides how a present but valueless field reads: VT_EMPTY is the empty text for
  // put_Token, yet a type mismatch for tokens and get_Token.
  if (!value || (absentIsEmpty && (value->vt == VT_EMPTY || value->vt == VT_ERROR))) {
    text.clear();
    return S_OK;
  }
  if (value->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
  text = com::toUtf8(value->bstrVal);
  return S_OK;
}

HRESULT CBrevic::tokens(BSTR key, SHORT* pVal) {
  if (!pVal) return E_POINTER;
  return com::guarded([&] {
    std::string text;
    const HRESULT hr = fieldText(key, false, text);
    // A missing field arrives as S_FALSE and is reported as S_OK with *pVal untouched, so the
    // caller should set it beforehand.
    if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
    const int count = CTokenizer(text, kTokenSeparators, false).CountTokens();
    // A SHORT ends at 32767; a text with 32768 tokens gives an overflow error rather than a
    // negative count.
    if (count > std::numeric_limits<SHORT>::max()) return DISP_E_OVERFLOW;
    *pVal = static_cast<SHORT>(count);
    return S_OK;
  });
}

HRESULT CBrevic::get_Token(SHORT index, BSTR key, VARIANT endIndex, BSTR* pVal) {
  if (!pVal) return E_POINTER;
  if (index < 1) return E_INVALIDARG;
  return com::guarded([&] {
    std::string text;
    const HRESULT hr = fieldText(key, false, text);
    if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
    CTokenizer tokenizer(text, kTokenSeparators, false);
    BSTR result = com::allocBstr(std::string_view(tokenizer.GetTokens(index, VariantToInt(endIndex, 0))));
    if (!result) return E_OUTOFMEMORY;
    *pVal = result;
    return S_OK;
  });
}

HRESULT CBrevic::put_Token(SHORT index, BSTR key, VARIANT endIndex, BSTR newVal) {
  if (index < 1) return E_INVALIDARG;
  return com::guarded([&] {
    std::string text;
    // A missing field starts from the empty text, so setting a token can create the field; a
    // number or object under the key fails here and stays unchanged.
    const HRESULT hr = fieldText(key, true, text);
    if (FAILED(hr)) return hr;
    CTokenizer tokenizer(text, kTokenSeparators, false);
    tokenizer.SetTokens(index, com::toUtf8(newVal), VariantToInt(endIndex, 0));
    // Storing through put_Field also rejects an unstorable key, which the read above merely treats
    // as missing.
    return put_Field(key, com::ComVariant(std::string_view(tokenizer.GetText())));
  });
}

HRESULT CBrevic::fieldObject(BSTR key, com::ComPtr<IUnknown>& object) {
  const com::ComVariant* value = fields_.value(keyOf(key));
  if (!value) return E_INVALIDARG;
  if (!holdsObject(*value)) return DISP_E_TYPEMISMATCH;
  object = value->punkVal;
  return S_OK;
}

template <class I>
HRESULT CBrevic::nestedAs(BSTR key, I** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  com::ComPtr<IUnknown> object;
  const HRESULT hr = fieldObject(key, object);
  if (FAILED(hr)) return hr;
  // QueryInterface adds the caller's reference and decides whether the object fits: a collection
  // stored under the key fails when asked for as a record, and *pVal stays null.
  return object->QueryInterface(I::iid, reinterpret_cast<void**>(pVal));
}

HRESULT CBrevic::storeObject(BSTR key, IUnknown* object) {
  if (!object) return E_POINTER;
  // The temporary variant holds its own reference and put_Field's copy adds the record's, so the
  // caller's reference is left alone.
  return com::guarded([&] { return put_Field(key, com::ComVariant(object)); });
}

template <class Impl, class I>
HRESULT CBrevic::newNested(BSTR key, I** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  return com::guarded([&] {
    const com::ComPtr<Impl> created = com::makeObject<Impl>();
    I* nested = created.get();
    // Stored before it is handed out: with a key like "a[1]" the store fails, `created` releases
    // the new object and the caller gets null. A value already under the key is replaced.
    const HRESULT hr = storeObject(key, nested);
    if (FAILED(hr)) return hr;
    return nested->QueryInterface(I::iid, reinterpret_cast<void**>(pVal));
  });
}

HRESULT CBrevic::get_subItem(BSTR key, IBrevic** pVal) { return nestedAs(key, pVal); }
HRESULT CBrevic::putref_subItem(BSTR key, IBrevic* newVal) { return storeObject(key, newVal); }
HRESULT CBrevic::newSubItem(BSTR key, IBrevic** pVal) { return newNested<CBrevic>(key, pVal); }

HRESULT CBrevic::get_subCollection(BSTR key, IBrevics** pVal) { return nestedAs(key, pVal); }
HRESULT CBrevic::putref_subCollection(BSTR key, IBrevics* newVal) { return storeObject(key, newVal); }
HRESULT CBrevic::newSubCollection(BSTR key, IBrevics** pVal) { return newNested<CBrevics>(key, pVal); }

HRESULT CBrevic::SubItemKeys(VARIANT* pVal) {
  if (!pVal) return E_INVALIDARG;
  return com::guarded([&] {
    std::vector<FieldKeyView> keys;
    fields_.forEach([&keys](FieldKeyView key, const com::ComVariant& value) {
      // Only VT_UNKNOWN is listed; an object stored as VT_DISPATCH can be opened by key but does
      // not appear here.
      if (value.vt == VT_UNKNOWN) keys.push_back(key);
    });
    return makeKeyArray(keys, pVal);
  });
}

HRESULT CBrevic::Keys(VARIANT* pVal) {
  if (!pVal) return E_INVALIDARG;
  return com::guarded([&] {
    std::vector<FieldKeyView> keys;
    keys.reserve(fields_.size());
    fields_.forEach([&keys](FieldKeyView key, const com::ComVariant&) { keys.push_back(key); });
    return makeKeyArray(keys, pVal);
  });
}

HRESULT CBrevic::diag(SHORT indent) {
  return com::guarded([&] {
    const DiagVisit visit(controllingUnknown());
    // Stops a record that holds itself, directly or through others, from being traced without end.
    if (!visit.first()) return;
    const std::string prefix = diagPrefix(indent);
    if (info().vt == VT_BSTR) TraceFormat(prefix + "Type", "v", info());
    fields_.forEach([&](FieldKeyView key, const com::ComVariant& value) {
      if (value.vt == VT_UNKNOWN) {
        TraceFormat(prefix + keyText(key), "");
        if (value.punkVal) diagNested(value.punkVal, static_cast<SHORT>(indent + 1));
      } else {
        TraceFormat(prefix + keyText(key), "v", value);
      }
    });
  });
}

HRESULT CBrevic::get_ValueAt(LONG index, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  // Serves two ends: it is the answer for a position outside the record, and it initialises the
  // variant so that VariantCopy may clear it.
  setNotFound(pVal);
  const auto field = fields_.at(index);
  if (!field) return S_OK;
  return VariantCopy(pVal, field.value);
}

HRESULT CBrevic::get_KeyAt(LONG index, BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  const auto field = fields_.at(index);
  if (!field) return E_INVALIDARG;
  // The null key is a real key, so a null string with S_OK is a valid answer; the empty key comes
  // back as an allocated string of length zero.
  if (field.key.null) return S_OK;
  *pVal = com::allocBstr(field.key.text);
  return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBrevic::RemoveAll() {
  // Clearing an empty record changes nothing and must not mark it as changed.
  if (fields_.size() == 0) return S_OK;
  fields_.clear();
  markChanged();
  return S_OK;
}

void CBrevic::forEachHeld(const std::function<void(IUnknown*)>& visit) const {
  fields_.forEach([&visit](FieldKeyView, const com::ComVariant& value) {
    // The pointer is lent for the visit without an extra reference; unlike SubItemKeys, this
    // includes VT_DISPATCH values.
    if (holdsObject(value)) visit(value.punkVal);
  });
}

HRESULT CBrevic::Test(INT mode, VARIANT* pVal) {
  return com::guarded([&] {
    const std::string_view folder = TestImageFolder();
    // pVal is an input here: it names the record to fill, which need not be this one. Without a
    // folder or a VT_UNKNOWN object the call does nothing.
    if (folder.empty() || !pVal || pVal->vt != VT_UNKNOWN || !pVal->punkVal) return;
    if (const auto target = com::ComPtr<IUnknown>(pVal->punkVal).as<IBrevic>())
      FillWithTestImage(target.get(), mode, folder);
  });
}

HRESULT CBrevic::Variant(VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  setIdentity(controllingUnknown(), pVal);
  return S_OK;
}

}  // namespace brevic
