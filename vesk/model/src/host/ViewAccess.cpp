/*
 * Holds the installed AppHost and the 3D view for the model code, and passes requests about views
 * on to the host. Until SetAppHost has been called, lookups give null or false, and messages are
 * dropped. Neither pointer is owned: nothing here deletes them, so whoever sets one must clear it
 * before the object goes away.
 */
#include "vesk/model/host/ViewAccess.h"

#include <string>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ItemTexts.h"

namespace vesk {
namespace {

AppHost* host = nullptr;
AppView* the3DView = nullptr;

bool ActiveViewIs(int code) {
  const AppView* view = GetActiveView();
  return view && view->ViewTypeCode() == code;
}

// The first of the document's views of the code that `accept` takes.
template <class Accept>
AppView* FirstView(CVeskDoc* document, int code, Accept accept) {
  // A null document stands for the current one, which the callers below rely on when they pass
  // nullptr.
  if (!document) document = GetCurrentDocument();
  if (!document || !host) return nullptr;
  for (AppView* view : host->GetViews(*document))
    if (view->ViewTypeCode() == code && accept(*view)) return view;
  return nullptr;
}

}  // namespace

AppHost* GetAppHost() { return host; }

void SetAppHost(AppHost* installed) { host = installed; }

AppView* GetActiveView() { return host ? host->GetActiveView() : nullptr; }

void ActivateView(AppView* view) {
  if (host && view) host->ActivateView(view);
}

bool IsActive3DView() { return ActiveViewIs(view3D); }

bool IsActiveListView() { return ActiveViewIs(viewList); }

bool IsActiveTreeView() { return ActiveViewIs(viewTree); }

// An active 2D view wins; otherwise the current document's first one is taken, which may be null.
AppView* GetActive2DView() {
  return ActiveViewIs(view2D) ? GetActiveView() : FindView(nullptr, 0);
}

AppView* FindView(CVeskDoc* document, int number) {
  return FirstView(document, view2D, [number](const AppView& view) {
    // Zero or a negative number accepts the first 2D view, whatever its window number.
    return number <= 0 || view.WindowNumber() == number;
  });
}

AppView* FindListView(CVeskDoc* document) {
  return FirstView(document, viewList, [](const AppView&) { return true; });
}

// Acts on the first 2D view of the current document, which need not be the active one.
void Set2DViewUpdate(bool on) {
  if (AppView* view = FindView(nullptr, 0)) view->SetRedrawSuppressed(!on);
}

AppView* Get3DView() { return the3DView; }

void Set3DView(AppView* view) { the3DView = view; }

bool IsDrawingEmbeddedItem() { return host && host->GetEmbeddedDrawingDocument(); }

void NotifyMainFrame(int wParam, int lParam) {
  if (host) host->NotifyMainFrame(wParam, lParam);
}

void ShowStatusMessage(int stringId, std::string_view text) {
  if (!host) return;
  // Id 0 shows the text as it is. An id without text shows its string unformatted, so a "%s" in it
  // stays visible; with both, the text replaces the "%s".
  if (stringId == 0)
    host->ShowStatusMessage(text);
  else if (text.empty())
    host->ShowStatusMessage(ModelString(stringId));
  else
    host->ShowStatusMessage(FormatModelString(stringId, {text}));
}

void ShowCalculationStatus(const CVeskDoc* document, std::string_view text, std::string_view whole) {
  if (host) host->ShowCalculationStatus(document, text, whole);
}

void SetViewCaption(AppView& view, int viewTypeCode) {
  const CVeskDoc* document = GetCurrentDocument();
  std::string title = document ? document->GetTitle() : std::string();
  // Only the part before the first " - " is kept, so a title that already carries a view name does
  // not gain a second: "Net - Old" becomes "Net" before the new view title is added.
  const std::size_t dash = title.find(" - ");
  if (dash != std::string::npos) title.erase(dash);
  view.SetCaption(title + " - " + ViewTitle(viewTypeCode));
}

}  // namespace vesk
