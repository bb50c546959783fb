#pragma once

#include "com/bstr.h"
#include "com/com_variant.h"
#include "com/hresult.h"
#include "com/variant.h"

namespace brevic {

// What records and collections share for persistence: the free value attached
// to the object as a whole (Info). The XML and compound-file forms (Node,
// SaveAs, LoadFrom) are not provided by this build and answer E_NOTIMPL.
class CBrevicPersistImpl {
public:
  // A copy of Info; the copy's result.
  HRESULT getInfo(VARIANT* pVal) const;
  // Info becomes a copy of the value (by-reference values resolved); on failure
  // Info keeps what it held.
  HRESULT putInfo(const VARIANT& value);

  HRESULT getNode(VARIANT* pVal) const;
  HRESULT putNode(const VARIANT& value);
  HRESULT saveAs(BSTR fileName);
  HRESULT loadFrom(BSTR fileName, VARIANT* pKey);

protected:
  const VARIANT& info() const { return info_; }

private:
  com::ComVariant info_;
};

}  // namespace brevic
