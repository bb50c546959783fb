#pragma once

#include <string>

namespace vesk {

class CVeskDoc;

// What a calculation tells the main window's message pane, from any thread.
// Each text belongs to the document the calling thread calculates
// (CalculatingDocument, null for none); the pane shows it only while that
// document is active (ShowCalculationStatus). On the user-interface thread
// it goes at once; another thread hands it over with a queued call and never
// waits. Texts of one document that arrive while one is on its way replace
// it, so a flood of lines costs the user-interface thread one call.

// The text and, when given, the whole account it stands for (the pane's
// tooltip).
void ShowStatusLine(std::string text, std::string whole = {});

// Clears the document's text when the text shown, or the one on its way, is
// the last this thread put there: a run that ends without a word of its own
// leaves none of its progress lines standing, and never wipes what another
// run has written since.
void ClearOwnStatusLine();

// Drops the text of the document still on its way, and forgets the
// document: it was closed, and its workers have ended. User-interface thread.
void DropStatusLines(const CVeskDoc* document);

}  // namespace vesk
