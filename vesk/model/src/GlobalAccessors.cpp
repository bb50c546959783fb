/*
 * Holds the program's current document and a serial counter, and finds the parameter block of a
 * document.
 */
#include "vesk/model/GlobalAccessors.h"

#include "vesk/model/CVeskDoc.h"
#include "vesk/model/PlayGround.h"

namespace vesk {
namespace {

CVeskDoc* g_pCurrentDocument = nullptr;
int serialCounter = 0;

}  // namespace

CVeskDoc* GetCurrentDocument() { return g_pCurrentDocument; }

void SetCurrentDocument(CVeskDoc* document) { g_pCurrentDocument = document; }

ParameterBlock* GetParameterBlock(CVeskDoc* document) {
  // Without a document the shared defaults are used.
  if (!document) return &GlobalDefaultParameterBlock();
  return document->GetPlayGround();
}

// Counts up before returning, so the first number is 1.
int NextSerialNumber() { return ++serialCounter; }

}  // namespace vesk
