#pragma once

#include <string_view>

#include "vesk/model/host/AppHost.h"

namespace vesk {

// The views of the installed application host; without a host there are none.

AppView* GetActiveView();
void ActivateView(AppView* view);
bool IsActive3DView();
bool IsActiveListView();
bool IsActiveTreeView();
// The active view when it is a 2-D view, else the current document's first.
AppView* GetActive2DView();
// The document's (null: the current document's) first 2-D view when `number`
// <= 0, else its first 2-D view whose window carries that number; null when
// none matches or there is no document.
AppView* FindView(CVeskDoc* document, int number);
// The document's (null: the current document's) first list view.
AppView* FindListView(CVeskDoc* document);
// Redrawing of the current document's first 2-D view: on, or suppressed.
void Set2DViewUpdate(bool on);
// The one 3-D view, set by its constructor and cleared by its destructor.
AppView* Get3DView();
void Set3DView(AppView* view);
// Whether an embedded item is being drawn.
bool IsDrawingEmbeddedItem();

// Asks the main frame to refresh the views.
void NotifyMainFrame(int wParam, int lParam);
// Puts a message into the status bar: the text for id 0, the id's string for
// an empty text, else the id's string with the text in place of its "%s".
void ShowStatusMessage(int stringId, std::string_view text);
// Puts a calculation's text, which belongs to the document, into the status
// bar (AppHost::ShowCalculationStatus).
void ShowCalculationStatus(const CVeskDoc* document, std::string_view text, std::string_view whole);
// The current document's title, cut before its first " - ", then " - " and
// the view type's title.
void SetViewCaption(AppView& view, int viewTypeCode);

}  // namespace vesk
