#pragma once

#include "brevic_viewer/PropertyPage.h"
#include "com/ptr.h"

namespace brevic_viewer {

// Creates a page of the given class: this library's own pages directly, so
// that they share its state with the viewer that opened the frame; any other
// class through the class registry.
HRESULT CreatePropertyPage(const CLSID& pageClass, com::ComPtr<IPropertyPage>& page);

}  // namespace brevic_viewer
