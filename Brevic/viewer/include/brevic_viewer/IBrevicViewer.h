#pragma once

// The container's viewer: shows a record or a collection to the user in a
// modal frame of property pages.

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/types.h"
#include "com/variant.h"

namespace com {
class DispatchTable;
}

struct IBrevicViewer : IDispatch {
  static constexpr IID iid = com::guid("D552F8B0-73D8-40C8-970B-D4BF6E90C148");
  using Base = IDispatch;
  static const com::DispatchTable& dispatchTable();

  // Shows the record or collection `data` read-only in a tree page.
  virtual HRESULT ShowPage(BSTR caption, VARIANT data) = 0;
  // Shows one editable list page per record (one for a record, one per element
  // for a collection); *pVal is 1 when any page applied changes, else 0.
  // S_FALSE for an XML node, which shows nothing.
  virtual HRESULT DisplayItems(BSTR caption, VARIANT* pData, LONG* pVal) = 0;

protected:
  ~IBrevicViewer() = default;
};

inline constexpr const IID& IID_IBrevicViewer = IBrevicViewer::iid;
inline constexpr CLSID CLSID_BrevicPpg = com::guid("46D22D88-2604-40F3-9EDC-35606A961D73");
inline constexpr CLSID CLSID_BrevicPpg2 = com::guid("2B6AF26D-D3C9-47F6-B4C4-C2601109E03B");

namespace brevic::dispid::viewer {
inline constexpr DISPID ShowPage = 1, DisplayItems = 2;
}
