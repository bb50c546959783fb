/*
 * Lets COM clients show, hide and close the application and find, open, add and enumerate its
 * documents. The dispatch tables map names and ids to the methods below. Neither the collection
 * nor the enumerator keeps a list of documents: they ask the first document template again at each
 * request, so a document opened or closed between two calls changes counts and positions at once.
 * The enumerator's only state here is its position.
 */
#include "vesk/app/Automation.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QMetaObject>

#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/DataErrors.h"
#include "shared/util_trace.h"
#include "vesk/app/CVeskApp.h"
#include "vesk/app/DocumentFileCommands.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/VeskException.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr int collectionItemUnknown = 10008;
constexpr int outOfMemory = 10007;

// Without an application or a template the list is empty, so `Count` gives 0 instead of failing.
std::vector<CVeskDoc*> OpenDocuments() {
  const DocumentTemplate* documents = GetFirstDocTemplate();
  return documents ? documents->Documents() : std::vector<CVeskDoc*>();
}

// An optional argument's text: empty when it was left out.
std::string OptionalText(const VARIANT& argument) {
  // An argument left out arrives as VT_ERROR or VT_EMPTY. A value that cannot be converted to text
  // is treated the same way, so the caller sees no error for it.
  com::ComVariant text;
  if (argument.vt == VT_ERROR || argument.vt == VT_EMPTY ||
      FAILED(VariantChangeType(&text, &argument, 0, VT_BSTR)))
    return {};
  return com::toUtf8(text.bstrVal);
}

}  // namespace

const com::DispatchTable& IVeskApplication::dispatchTable() {
  using I = IVeskApplication;
  // Built on the first call and shared afterwards. `Visible` appears twice under id 2, once for
  // reading and once for writing.
  static const com::DispatchTable table{
      com::get<&I::get_Documents>(1, "Documents"),
      com::get<&I::get_Visible>(2, "Visible"),
      com::put<&I::put_Visible>(2, "Visible"),
      com::method<&I::Quit>(3, "Quit"),
  };
  return table;
}

const com::DispatchTable& IVeskDocs::dispatchTable() {
  using I = IVeskDocs;
  // DISPID_VALUE makes `Item` the default member and DISPID_NEWENUM is what For Each loops ask
  // for. The three arguments of `Add` may be left out.
  static const com::DispatchTable table{
      com::get<&I::get_Count>(1, "Count"),
      com::function<&I::Item>(DISPID_VALUE, "Item"),
      com::function<&I::Open>(2, "Open"),
      com::function<&I::Add>(3, "Add", {.optional = 3}),
      com::get<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
  };
  return table;
}

HRESULT ApplicationAutomation::get_Documents(IDispatch** pVal) {
  if (!app_) return E_UNEXPECTED;
  const HRESULT hr = com::createInstance<DocumentsCollection>(nullptr, IID_IDispatch,
                                                              reinterpret_cast<void**>(pVal));
  // Only running out of memory gets a reported error text; other failures go back as the bare
  // code.
  if (hr == E_OUTOFMEMORY)
    return com::reportError(DataErrorHresult(outOfMemory), IVeskApplication::iid,
                            ModelString(vesk_resources::IDS_OUT_OF_MEMORY));
  return hr;
}

HRESULT ApplicationAutomation::get_Visible(VARIANT_BOOL* pVal) {
  if (!app_ || !app_->GetMainFrame()) return E_UNEXPECTED;
  if (!pVal) return E_POINTER;
  *pVal = app_->GetMainFrame()->isVisible() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ApplicationAutomation::put_Visible(VARIANT_BOOL newVal) {
  if (!app_ || !app_->GetMainFrame()) return E_UNEXPECTED;
  app_->GetMainFrame()->setVisible(newVal != VARIANT_FALSE);
  return S_OK;
}

HRESULT ApplicationAutomation::Quit() {
  if (!app_ || !app_->GetMainFrame()) return E_UNEXPECTED;
  // The close is queued, so this call returns to the client before the main window starts to
  // close. S_OK therefore means requested, not closed.
  QMetaObject::invokeMethod(app_->GetMainFrame(), &QWidget::close, Qt::QueuedConnection);
  return S_OK;
}

HRESULT DocumentsCollection::get_Count(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = static_cast<LONG>(OpenDocuments().size());
  return S_OK;
}

// Finds a document by title or by position counted from 1. A string is compared with the titles
// only, so "2" is a title and not the second document. With two documents open, index 2 gives
// `documents[1]`, while 3 is reported as unknown under the name "3". Zero, negative and
// unconvertible indexes are reported with an empty name.
HRESULT DocumentsCollection::Item(VARIANT index, IDispatch** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  const std::vector<CVeskDoc*> documents = OpenDocuments();
  CVeskDoc* found = nullptr;
  std::string name;
  com::ComVariant number;
  if (index.vt == VT_BSTR) {
    name = com::toUtf8(index.bstrVal);
    const auto titled = std::find_if(documents.begin(), documents.end(),
                                     [&name](const CVeskDoc* d) { return d->GetTitle() == name; });
    if (titled != documents.end()) found = *titled;
  } else if (SUCCEEDED(VariantChangeType(&number, &index, 0, VT_I4)) && number.lVal > 0) {
    const auto position = static_cast<std::size_t>(number.lVal);
    if (position <= documents.size())
      found = documents[position - 1];
    else
      name = std::to_string(number.lVal);
  }
  if (!found)
    return com::reportError(DataErrorHresult(collectionItemUnknown), IVeskDocs::iid,
                            FormatModelString(vesk_resources::IDS_COLLECTION_ITEM_UNKNOWN, {name}));
  *pVal = found->GetAutomationObject();
  return S_OK;
}

HRESULT DocumentsCollection::Open(BSTR path, IDispatch** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  DocumentTemplate* documents = GetFirstDocTemplate();
  if (!documents) return E_UNEXPECTED;
  // A document that could not be opened still gives S_OK, with a null result; the client has to
  // test the object.
  if (CVeskDoc* document = documents->OpenDocumentFile(com::toUtf8(path)))
    *pVal = document->GetAutomationObject();
  return S_OK;
}

HRESULT DocumentsCollection::Add(VARIANT fileName, VARIANT format, VARIANT visible,
                                 IDispatch** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  DocumentTemplate* documents = GetFirstDocTemplate();
  if (!documents) return E_UNEXPECTED;
  const std::string file = OptionalText(fileName);
  const std::string formatName = OptionalText(format);
  com::ComVariant shown;
  // The document is shown unless the argument converts to false; one that is left out or cannot be
  // converted counts as true.
  const bool show = visible.vt == VT_ERROR || visible.vt == VT_EMPTY ||
                    FAILED(VariantChangeType(&shown, &visible, 0, VT_BOOL)) ||
                    shown.boolVal != VARIANT_FALSE;
  CVeskDoc* document = documents->OpenDocumentFile("", show);
  // As in `Open`, no document means S_OK and a null result.
  if (!document) return S_OK;
  // Either argument alone is enough to start the import; with neither the document is returned as
  // it is.
  if (!file.empty() || !formatName.empty()) {
    // The caller hears of a failure; no document is left behind.
    const auto fail = [document](HRESULT hr, const char* text) {
      document->CloseFromAutomation(false, nullptr);
      return com::reportError(hr, IVeskDocs::iid, text);
    };
    // Exceptions must not cross the COM boundary, so the two kinds caught here become error codes.
    // A `ComError` keeps its own code, a `VeskException` becomes E_FAIL.
    try {
      ImportTargetFile(*document, formatName, file, false);
    } catch (const com::ComError& failure) {
      return fail(failure.hr(), failure.what());
    } catch (const VeskException& refusal) {
      return fail(E_FAIL, refusal.what());
    }
  }
  *pVal = document->GetAutomationObject();
  return S_OK;
}

HRESULT DocumentsCollection::get__NewEnum(IUnknown** pVal) {
  // A new enumerator starts at position 0.
  return com::createInstance<DocumentEnumerator>(nullptr, IID_IUnknown,
                                                 reinterpret_cast<void**>(pVal), std::size_t{0});
}

// Returns up to `celt` documents from the current position and moves past them. Asked for 5 with 2
// left, it fills 2, reports 2 and returns S_FALSE. The count pointer may be null only when at most
// one item is asked for, since the caller could not tell otherwise how many slots were filled.
HRESULT DocumentEnumerator::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
  if (!pCeltFetched && celt > 1) {
    DebugOutput("XEnumVARIANT::Next() celt > 1 and pceltFetched == NULL!\r\n");
    return E_INVALIDARG;
  }
  if (pCeltFetched) *pCeltFetched = 0;
  if (!rgVar && celt > 0) return E_POINTER;
  // Every slot is initialised first, so those that stay unfilled are empty variants the caller can
  // clear.
  for (ULONG i = 0; i < celt; ++i) VariantInit(&rgVar[i]);
  const std::vector<CVeskDoc*> documents = OpenDocuments();
  ULONG fetched = 0;
  for (; fetched < celt && position_ < documents.size(); ++fetched, ++position_) {
    rgVar[fetched].vt = VT_DISPATCH;
    rgVar[fetched].pdispVal = documents[position_]->GetAutomationObject();
  }
  if (pCeltFetched) *pCeltFetched = fetched;
  return fetched == celt ? S_OK : S_FALSE;
}

// Moves on by at most what is left. At position 3 of 5 documents, skipping 4 moves 2, stops at 5
// and returns S_FALSE. If documents were closed meanwhile, the position is first pulled back to
// the present count, which keeps the subtraction from wrapping below zero.
HRESULT DocumentEnumerator::Skip(ULONG celt) {
  const std::size_t count = OpenDocuments().size();
  const std::size_t left = count - std::min(position_, count);
  const std::size_t skipped = std::min<std::size_t>(celt, left);
  position_ = std::min(position_, count) + skipped;
  return skipped == celt ? S_OK : S_FALSE;
}

HRESULT DocumentEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT DocumentEnumerator::Clone(IEnumVARIANT** ppEnum) {
  // The copy starts at the present position and moves independently from then on.
  return com::createInstance<DocumentEnumerator>(nullptr, IEnumVARIANT::iid,
                                                 reinterpret_cast<void**>(ppEnum), position_);
}

}  // namespace vesk
