#pragma once

#include "CBrevicPersistImpl.h"
#include <string>

#include "OrderedFieldStore.h"
#include "PersistInterfaces.h"
#include "brevic/IBrevic.h"
#include "brevic/IBrevicFields.h"
#include "com/com_variant.h"
#include "com/dispatch_table.h"
#include "com/errorinfo.h"
#include "com/object.h"

namespace brevic {

// The keyed record: fields in key order, each value a deep copy of what the
// caller stored (object values referenced once more). The record sets no error
// information; callers see only HRESULTs.
class CBrevic : public PersistInterfaces<com::Object<CBrevicPersistImpl<IBrevic>, com::SupportErrorInfoImpl<>,
                                                    IPersistStreamInit, IPersistStorage, IPersistFile, IBrevicFields>> {
public:
  // Records are made and dropped by the hundred thousand: their memory comes
  // from a pool of slabs (SlotPool) that keeps it for the next ones.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* object, std::size_t bytes) noexcept;
  // Provided, so that creation does not clear the whole object (the room for
  // its first fields) before constructing it: every member has its initialiser.
  CBrevic();

  HRESULT get_Field(BSTR key, VARIANT* pVal) override;
  HRESULT put_Field(BSTR key, VARIANT newVal) override;
  HRESULT ExistsField(BSTR key, LONG* pVal) override;
  HRESULT get_Size(LONG* pVal) override;
  HRESULT Remove(BSTR key) override;
  HRESULT tokens(BSTR key, SHORT* pVal) override;
  HRESULT get_Token(SHORT index, BSTR key, VARIANT endIndex, BSTR* pVal) override;
  HRESULT put_Token(SHORT index, BSTR key, VARIANT endIndex, BSTR newVal) override;
  HRESULT get_subItem(BSTR key, IBrevic** pVal) override;
  HRESULT putref_subItem(BSTR key, IBrevic* newVal) override;
  HRESULT newSubItem(BSTR key, IBrevic** pVal) override;
  HRESULT SubItemKeys(VARIANT* pVal) override;
  HRESULT Keys(VARIANT* pVal) override;
  HRESULT diag(SHORT indent) override;
  HRESULT get_subCollection(BSTR key, IBrevics** pVal) override;
  HRESULT putref_subCollection(BSTR key, IBrevics* newVal) override;
  HRESULT newSubCollection(BSTR key, IBrevics** pVal) override;
  HRESULT get_ValueAt(LONG index, VARIANT* pVal) override;
  HRESULT get_KeyAt(LONG index, BSTR* pVal) override;
  HRESULT RemoveAll() override;
  HRESULT Test(INT mode, VARIANT* pVal) override;
  HRESULT Variant(VARIANT* pVal) override;

  HRESULT TakeFields(LONG count, const BSTR* keys, VARIANT* values) override;
  HRESULT ViewFields(LONG count, const BSTR* keys, const VARIANT** values) override;

protected:
  void forEachHeld(const std::function<void(IUnknown*)>& visit) const override;

private:
  // The text of a field for the token members (UTF-8): its string, or, when the field is
  // missing, empty or VT_ERROR and `absentIsEmpty` holds, the empty text.
  // DISP_E_TYPEMISMATCH for any other value, S_FALSE for a missing field.
  HRESULT fieldText(BSTR key, bool absentIsEmpty, std::string& text);
  // The object held under the key; E_INVALIDARG for a missing key,
  // DISP_E_TYPEMISMATCH when the value holds no object.
  HRESULT fieldObject(BSTR key, com::ComPtr<IUnknown>& object);
  // Stores an object (not null) under the key as VT_UNKNOWN.
  HRESULT storeObject(BSTR key, IUnknown* object);
  // The object under the key asked for I.
  template <class I>
  HRESULT nestedAs(BSTR key, I** pVal);
  // A new empty object of this server stored under the key and handed back as I.
  template <class Impl, class I>
  HRESULT newNested(BSTR key, I** pVal);

  OrderedFieldStore<com::ComVariant> fields_;
};

}  // namespace brevic
