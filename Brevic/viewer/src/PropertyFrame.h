#pragma once

#include <string_view>
#include <vector>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/unknown.h"

namespace brevic_viewer {

// Opens the modal frame: one tab per page class, every page given all the
// objects, with OK, Cancel and Apply; returns when the user closes it. A page
// that cannot activate is left out. E_UNEXPECTED without a Qt application.
HRESULT RunPropertyFrame(std::string_view caption, const std::vector<IUnknown*>& objects,
                         const std::vector<CLSID>& pageClasses);

}  // namespace brevic_viewer
