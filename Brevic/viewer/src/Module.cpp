// The viewer module: the viewer and its two pages, kept apart from the
// container's own module so that it stays free of the widget toolkit.
#include "CBrevicViewer.h"
#include "ListPage.h"
#include "TreePage.h"
#include "brevic/IBrevic.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"

namespace {

const com::RegistryValue kViewerValues[] = {
    {"Programmable", ""},
    {"TypeLib", "{B147D00A-FFB1-4D77-B9B9-6A9D72A1DA8B}"},
};
const com::RegistryValue kPageValues[] = {
    {"Programmable", ""},
};

const com::ClassEntry kClasses[] = {
    {data_util::CLSID_BrevicViewer, "BrevicLib.BrevicViewer.1", "BrevicLib.BrevicViewer",
     "BrevicViewer Class", &com::createInstance<brevic_viewer::CBrevicViewer>, "Apartment",
     kViewerValues},
    {CLSID_BrevicPpg, "BrevicLib.BrevicPpg.1", "BrevicLib.BrevicPpg", "BrevicPpg Class",
     &com::createInstance<brevic_viewer::TreePage>, "Apartment", kPageValues},
    {CLSID_BrevicPpg2, "BrevicLib.BrevicPpg2.1", "BrevicLib.BrevicPpg2", "BrevicPpg2 Class",
     &com::createInstance<brevic_viewer::ListPage>, "Apartment", kPageValues},
};

}  // namespace

VESK_COM_MODULE(kClasses)
