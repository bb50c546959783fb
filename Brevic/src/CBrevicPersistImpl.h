#pragma once

#include "brevic/IBrevic.h"
#include "com/bstr.h"
#include "com/com_variant.h"
#include "com/dispatch_table.h"
#include "com/hresult.h"
#include "com/variant.h"

namespace brevic {

// The members that records and collections share for persistence, on top of
// late binding of their interface I: the free value attached to the object as
// a whole (Info). The XML and compound-file forms (Node, SaveAs, LoadFrom) are
// not provided by this build and answer E_NOTIMPL.
template <class I>
class CBrevicPersistImpl : public com::DispatchImpl<I> {
public:
  // A copy of Info; the copy's result.
  HRESULT get_Info(VARIANT* pVal) override;
  // Info becomes a copy of the value (by-reference values resolved); on failure
  // Info keeps what it held.
  HRESULT put_Info(VARIANT newVal) override;

  HRESULT get_Node(VARIANT* pVal) override;
  HRESULT put_Node(VARIANT newVal) override;
  HRESULT SaveAs(BSTR fileName) override;
  HRESULT LoadFrom(BSTR fileName, VARIANT* pKey) override;

protected:
  const VARIANT& info() const { return info_; }

private:
  com::ComVariant info_;
};

extern template class CBrevicPersistImpl<IBrevic>;
extern template class CBrevicPersistImpl<IBrevics>;

}  // namespace brevic
