/*
 * Creates a property page from its class ID, building the two built-in pages directly and leaving
 * other classes to COM.
 */
#include "PageClasses.h"

#include "ListPage.h"
#include "TreePage.h"
#include "brevic_viewer/IBrevicViewer.h"
#include "com/object.h"
#include "com/registry.h"

namespace brevic_viewer {

HRESULT CreatePropertyPage(const CLSID& pageClass, com::ComPtr<IPropertyPage>& page) {
  if (pageClass == CLSID_BrevicPpg)
    return com::createInstance<TreePage>(nullptr, IPropertyPage::iid, page.putVoid());
  if (pageClass == CLSID_BrevicPpg2)
    return com::createInstance<ListPage>(nullptr, IPropertyPage::iid, page.putVoid());
  // Any other class must be registered with COM; a failed lookup or creation comes back as the
  // returned HRESULT.
  return CoCreateInstance(pageClass, nullptr, CLSCTX_ALL, IPropertyPage::iid, page.putVoid());
}

}  // namespace brevic_viewer
