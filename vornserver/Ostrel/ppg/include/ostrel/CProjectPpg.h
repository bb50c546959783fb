#pragma once

#include <QPointer>

#include "brevic_viewer/PropertyPage.h"
#include "com/object.h"
#include "ostrel/ProjectPpg.h"

namespace ostrel {

// The Project's property page as a class of the registry (ProjectPpg), for a
// property frame to host: it shows the run settings' page and, like that
// page, binds to no object, so the objects it is given change nothing.
class CProjectPpg : public com::Object<brevic_viewer::IPropertyPage> {
public:
  HRESULT SetPageSite(brevic_viewer::PageSite* site) override;
  HRESULT SetObjects(ULONG count, IUnknown** objects) override;
  HRESULT Activate(QWidget* parent, QWidget** page) override;
  HRESULT Deactivate() override;
  HRESULT GetTitle(BSTR* title) override;
  HRESULT IsPageDirty() override;
  HRESULT Apply() override;

protected:
  ~CProjectPpg() override;

private:
  brevic_viewer::PageSite* site_ = nullptr;
  QPointer<ProjectPpg> page_;
};

}  // namespace ostrel
