/*
 * Sets up and tears down the Project, answers queries for its inner objects and swaps its engine
 * project. The constructor and NewProject both go through freshProject and install, which takes
 * the old project out of the details window before deleting it. Engine lines enter at sendFeedback
 * and leave through SendFeedback as an event.
 */
#include "CProject.h"

#include "DetailsWindow.h"

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/registry.h"
#include "data_util/DataErrors.h"

namespace ostrel {


CProject::CProject() {
  // A collection that cannot be created stays null; what reaches it later
  // fails with E_POINTER.
  for (auto& items : collections_)
    CoCreateInstance(CLSID_Brevics, nullptr, CLSCTX_ALL, IID_IBrevics, items.putVoid());
  NewProject();
  feedback_.setSink(this);
  events_ = &addConnectionPoint(DIID__IProjectEvents);
}

HRESULT CProject::finalConstruct() {
  return CreateComponent(objectsInner_, CLSID_Brevic, CLSCTX_INPROC_SERVER, controllingUnknown());
}

CProject::~CProject() {
  collectionInner_.reset();
  objectsInner_.reset();
  withdrawFromDetails(project_.get());
  DeletePropSheet();
  feedback_.Reset();
  feedback_.setSink(nullptr);
  // Deleted after its withdrawal from the window, and while feedback_, which it points at, still
  // exists.
  project_.reset();
}

HRESULT CProject::queryOther(REFIID riid, void** ppv) {
  if (riid == IID_IBrevic && objectsInner_) return objectsInner_->QueryInterface(riid, ppv);
  if (riid == IID_IBrevics) {
    // The extra collection is made on the first query for IBrevics; later queries reach the same
    // one.
    if (!collectionInner_) {
      const HRESULT hr = CoCreateInstance(CLSID_Brevics, controllingUnknown(), CLSCTX_INPROC,
                                          IID_IUnknown, collectionInner_.putVoid());
      if (FAILED(hr)) return *ppv = nullptr, hr;
    }
    return collectionInner_->QueryInterface(riid, ppv);
  }
  return ObjectBase::queryOther(riid, ppv);
}

void CProject::NewProject() { install(freshProject()); }

std::unique_ptr<project> CProject::freshProject() {
  auto fresh = std::make_unique<project>(&feedback_, runName().c_str());
  // The constructor's call finds no project yet, so the first one keeps the engine's own `istat`
  // and `dim`.
  if (project_) {
    fresh->istat = project_->istat;
    fresh->dim = project_->dim;
  }
  fresh->n_sta = 0;
  fresh->n_tar = 0;
  return fresh;
}

void CProject::install(std::unique_ptr<project> fresh) {
  if (project_) withdrawFromDetails(project_.get());
  project_ = std::move(fresh);
}

HRESULT CProject::SendFeedback(BSTR str) {
  events_->fire(dispid::FeedbackEvent, {com::ComVariant(static_cast<const char16_t*>(str))});
  return S_OK;
}

void CProject::sendFeedback(std::string_view line) { SendFeedback(com::ComBSTR(line)); }

HRESULT CProject::ShowDetails() {
  ShowPropSheet(nullptr);
  showInDetails(project_.get());
  return S_OK;
}

HRESULT CProject::HideDetails() {
  HidePropSheet();
  return S_OK;
}

}  // namespace ostrel
