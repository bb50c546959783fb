/*
 * Offers the document to automation clients as a COM object. The dispatch table ties ids and names
 * to the methods, which pass their work on to the document through document_. Each of them fails
 * with E_UNEXPECTED when that pointer is null, so a client may hold the object after the document
 * has gone. Text is UTF-8 on the document's side and BSTR on the client's.
 */
#include "vesk/model/document/DocumentAutomation.h"

#include <string>

#include "com/com_variant.h"
#include "com/dispatch_table.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/PlanViewObserver.h"

namespace vesk {
namespace {

// COM treats a null BSTR as an empty string, so a null result is an error only if there was text
// to copy.
HRESULT HandOut(const std::string& text, BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = com::allocBstr(text);
  return *pVal || text.empty() ? S_OK : E_OUTOFMEMORY;
}

// Whether an optional argument was given and converts to the type.
bool Converts(const VARIANT& argument, VARTYPE type, com::ComVariant& converted) {
  // An optional argument left out by the caller arrives as VT_ERROR.
  if (argument.vt == VT_ERROR || argument.vt == VT_EMPTY) return false;
  return SUCCEEDED(VariantChangeType(&converted, &argument, 0, type));
}

}  // namespace

// Getter and setter of a property share one id. Clients may bind to the numbers, so existing ids
// must not change.
const com::DispatchTable& IVeskDocument::dispatchTable() {
  using I = IVeskDocument;
  static const com::DispatchTable table{
      com::get<&I::get_Title>(1, "Title"),
      com::put<&I::put_Title>(1, "Title"),
      com::get<&I::get_PathName>(2, "PathName"),
      com::put<&I::put_PathName>(2, "PathName"),
      com::get<&I::get_Visible>(3, "Visible"),
      com::put<&I::put_Visible>(3, "Visible"),
      com::method<&I::Close>(4, "Close", {.optional = 2}),
  };
  return table;
}

// The object comes with one reference, detached from its smart pointer, which the caller has to
// release.
DocumentAutomation* DocumentAutomation::Create(CVeskDoc& document) {
  return com::makeObject<DocumentAutomation>(&document).detach();
}

HRESULT DocumentAutomation::get_Title(BSTR* pVal) {
  if (!document_) return E_UNEXPECTED;
  return HandOut(document_->GetTitle(), pVal);
}

HRESULT DocumentAutomation::put_Title(BSTR newVal) {
  if (!document_) return E_UNEXPECTED;
  document_->SetTitle(com::toUtf8(newVal));
  return S_OK;
}

HRESULT DocumentAutomation::get_PathName(BSTR* pVal) {
  if (!document_) return E_UNEXPECTED;
  return HandOut(document_->GetPathName(), pVal);
}

HRESULT DocumentAutomation::put_PathName(BSTR newVal) {
  if (!document_) return E_UNEXPECTED;
  document_->SetPathName(com::toUtf8(newVal), true);
  return S_OK;
}

HRESULT DocumentAutomation::get_Visible(VARIANT_BOOL* pVal) {
  if (!document_) return E_UNEXPECTED;
  if (!pVal) return E_POINTER;
  // Without a view the call still succeeds and reports the document as not visible.
  const PlanViewObserver* view = document_->GetPlanView();
  *pVal = view && view->IsFrameVisible() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT DocumentAutomation::put_Visible(VARIANT_BOOL newVal) {
  if (!document_) return E_UNEXPECTED;
  // Compared with VARIANT_FALSE because VARIANT_TRUE is -1: a caller passing 1 also gets the frame
  // shown.
  if (PlanViewObserver* view = document_->GetPlanView()) view->ShowFrame(newVal != VARIANT_FALSE);
  return S_OK;
}

// A saveChanges that is omitted or does not convert counts as no, and the changes are given up
// without a question. The path matters only when saving: True with a name saves under that name,
// False with a name ignores it.
HRESULT DocumentAutomation::Close(VARIANT saveChanges, VARIANT pathName) {
  if (!document_) return E_UNEXPECTED;
  com::ComVariant save;
  com::ComVariant path;
  const bool saving = Converts(saveChanges, VT_BOOL, save) && save.boolVal != VARIANT_FALSE;
  const std::string newPath = saving && Converts(pathName, VT_BSTR, path) ? com::toUtf8(path.bstrVal)
                                                                          : std::string();
  // path has type VT_BSTR only after a successful conversion, which tells a name left out from an
  // empty one.
  return document_->CloseFromAutomation(saving, saving && path.vt == VT_BSTR ? &newPath : nullptr)
             ? S_OK
             : E_FAIL;
}

}  // namespace vesk
