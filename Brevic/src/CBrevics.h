#pragma once

#include "CBrevicPersistImpl.h"
#include "ItemSequence.h"
#include "PersistInterfaces.h"
#include "brevic/IBrevic.h"
#include "com/dispatch_table.h"
#include "com/enum.h"
#include "com/errorinfo.h"
#include "com/object.h"
#include "com/ptr.h"

namespace brevic {

// The ordered collection. It is its own enumerator: IEnumVARIANT and the
// collection's Reset and Skip move one shared cursor. Null items may be stored;
// Item refuses them, enumeration, Values, CommonKeys and diag pass over them
// and over items that are not records.
class CBrevics : public PersistInterfaces<com::Object<CBrevicPersistImpl<IBrevics>, IEnumVARIANT,
                                                      com::SupportErrorInfoImpl<>, IPersistStreamInit,
                                                      IPersistStorage, IPersistFile>> {
public:
  HRESULT get__NewEnum(IUnknown** pVal) override;
  HRESULT Item(LONG index, IDispatch** pVal) override;
  HRESULT get_Count(LONG* pVal) override;
  HRESULT Add(IDispatch* pNewVal) override;
  HRESULT Remove(LONG index) override;
  HRESULT RemoveAll() override;
  HRESULT Reset() override;
  HRESULT Skip(ULONG celt) override;
  HRESULT Values(BSTR key, VARIANT* pVal) override;
  HRESULT CommonKeys(VARIANT* pVal) override;
  HRESULT diag(SHORT indent) override;
  HRESULT Append(IBrevics* pNewVal) override;
  HRESULT Insert(IDispatch* pNewVal, LONG index) override;
  HRESULT Variant(VARIANT* pVal) override;

  // IEnumVARIANT: one element per call (a count above 1 is E_INVALIDARG);
  // elements are handed out as VT_UNKNOWN. Clone is not provided (E_NOTIMPL).
  HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
  HRESULT Clone(IEnumVARIANT** ppEnum) override;

protected:
  void forEachHeld(const std::function<void(IUnknown*)>& visit) const override;

private:
  // The item at a position as a record; null when it is null or no record.
  com::ComPtr<IBrevic> recordAt(std::size_t index) const;

  ItemSequence<com::ComPtr<IDispatch>> items_;
};

}  // namespace brevic
