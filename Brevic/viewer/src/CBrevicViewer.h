#pragma once

#include "brevic_viewer/IBrevicViewer.h"
#include "com/dispatch_table.h"
#include "com/object.h"

namespace brevic_viewer {

// The viewer object: prepares the page inputs, opens the frame and reports
// whether the user applied changes. It holds no data between calls.
class CBrevicViewer : public com::Object<com::DispatchImpl<IBrevicViewer>> {
public:
  HRESULT ShowPage(BSTR caption, VARIANT data) override;
  HRESULT DisplayItems(BSTR caption, VARIANT* pData, LONG* pVal) override;
};

}  // namespace brevic_viewer
