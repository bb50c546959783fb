/*
 * Adapts the ProjectPpg widget to the calls a property frame makes: Activate builds the widget and
 * relays its dirty signal to the site, and Deactivate deletes it.
 */
#include "ostrel/CProjectPpg.h"

#include "com/com_bstr.h"

namespace ostrel {

CProjectPpg::~CProjectPpg() { delete page_.data(); }

HRESULT CProjectPpg::SetPageSite(brevic_viewer::PageSite* site) {
  site_ = site;
  return S_OK;
}

HRESULT CProjectPpg::SetObjects(ULONG count, IUnknown** objects) {
  return count > 0 && !objects ? E_POINTER : S_OK;
}

HRESULT CProjectPpg::Activate(QWidget* parent, QWidget** page) {
  if (!page) return E_POINTER;
  // Activating again without a Deactivate between replaces the earlier widget.
  delete page_.data();
  page_ = new ProjectPpg(parent);
  QObject::connect(page_, &ProjectPpg::dirtyChanged, page_, [this](bool dirty) {
    // The site is looked up at each signal, so one set after Activate is told too.
    if (site_) site_->pageDirtyChanged(dirty);
  });
  *page = page_;
  return S_OK;
}

HRESULT CProjectPpg::Deactivate() {
  delete page_.data();
  return S_OK;
}

HRESULT CProjectPpg::GetTitle(BSTR* title) {
  if (!title) return E_POINTER;
  *title = com::ComBSTR(ProjectPpg::title().toStdString()).detach();
  return S_OK;
}

HRESULT CProjectPpg::IsPageDirty() { return page_ && page_->isDirty() ? S_OK : S_FALSE; }

HRESULT CProjectPpg::Apply() { return page_ ? page_->Apply() : S_OK; }

}  // namespace ostrel
