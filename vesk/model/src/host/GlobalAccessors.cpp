/*
 * Answers which document, and so which parameters, the model code is working on, and keeps the
 * test mode and the serial counter. GetCurrentDocument tries a document lent to this thread, then
 * the host's embedded drawing, then the one set by SetCurrentDocument, and last the active view's.
 * The parameter and colour functions build on that answer.
 */
#include "vesk/model/host/GlobalAccessors.h"

#include <atomic>
#include <cassert>
#include <cmath>

#include "ui/GuiThread.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk {
namespace {

CVeskDoc* g_pCurrentDocument = nullptr;
int serialCounter = 0;
std::atomic<bool> g_bTestMode = false;
// A thread drawing for the user-interface thread has the document lent.
thread_local bool documentLent = false;
// Kept apart from the flag because null can be lent too, meaning that there is no document.
thread_local CVeskDoc* lentDocument = nullptr;

}  // namespace

CVeskDoc* GetCurrentDocument() {
  // Must come before the assertion, which a drawing thread would fail; a lent null is returned as
  // it is.
  if (documentLent) return lentDocument;
  assert(ui::onGuiThread() && "the current document belongs to the user-interface thread");
  if (const AppHost* host = GetAppHost())
    if (CVeskDoc* embedded = host->GetEmbeddedDrawingDocument()) return embedded;
  if (g_pCurrentDocument) return g_pCurrentDocument;
  const AppView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

void SetCurrentDocument(CVeskDoc* document) { g_pCurrentDocument = document; }

// Returns the state it replaces, so passing the result back in restores it; nullopt ends the
// lending.
std::optional<CVeskDoc*> LendCurrentDocument(std::optional<CVeskDoc*> document) {
  std::optional<CVeskDoc*> previous;
  if (documentLent) previous = lentDocument;
  documentLent = document.has_value();
  lentDocument = document.value_or(nullptr);
  return previous;
}

CVeskDoc* GetCurrentDocumentOverride() { return g_pCurrentDocument; }

// Without a document the global defaults apply. A document without a frame gives null, which
// CurrentParameterBlock replaces by the defaults.
ParameterBlock* GetParameterBlock(CVeskDoc* document) {
  if (!document) return &GlobalDefaultParameterBlock();
  return document->GetPlayGround();
}

PlayGround* GetPlayGround(CVeskDoc& document) { return document.GetPlayGround(); }

Network* GetNetwork(CVeskDoc& document) { return &document.GetNetwork(); }

const ParameterBlock& CurrentParameterBlock() {
  const ParameterBlock* block = GetParameterBlock(GetCurrentDocument());
  return block ? *block : GlobalDefaultParameterBlock();
}

Colour PrintColour(const DeviceContext& dc, int r, int g, int b, Colour c) {
  // A colour of 0 counts as not given, and r, g, b apply.
  const Colour colour = c != 0 ? c : Rgb(r, g, b);
  const CVeskDoc* document = GetCurrentDocument();
  if (!dc.IsPrinting() || !document || !document->GetBlackAndWhite()) return colour;
  // The weights add up to 1, so grey stays within 0-255: pure red gives 76.
  const int grey = static_cast<int>(
      std::trunc(0.3 * RedOf(colour) + 0.59 * GreenOf(colour) + 0.11 * BlueOf(colour)));
  return Rgb(grey, grey, grey);
}

int NextSerialNumber() { return ++serialCounter; }

bool IsTestMode() { return g_bTestMode; }

void SetTestMode(bool on) { g_bTestMode = on; }

}  // namespace vesk
