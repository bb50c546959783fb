#pragma once

#include <optional>

#include "vesk/model/painting/Colour.h"

namespace vesk {

class CVeskDoc;
class DeviceContext;
class Network;
class ParameterBlock;
class PlayGround;

// The document model code works on, the first that applies: the document of
// an embedded item being drawn, the one set with SetCurrentDocument, the
// active view's; else null. User-interface thread only (asserted in debug
// builds): another thread has no current document and must be handed what it
// needs, or be lent the document (LendCurrentDocument).
CVeskDoc* GetCurrentDocument();
// Sets (or with null clears) the explicit current document.
void SetCurrentDocument(CVeskDoc* document);
// Makes the document (null: none) the calling thread's current one, without
// asking the user-interface thread; with nullopt the thread has none lent
// again. Returns what was lent before. For a thread that draws part of a
// picture while the user-interface thread waits for it: the document must
// not change meanwhile.
std::optional<CVeskDoc*> LendCurrentDocument(std::optional<CVeskDoc*> document);
// The explicit current document; null when none is set.
CVeskDoc* GetCurrentDocumentOverride();
// The parameter block of the document's frame (null when it has none); the
// global default block for a null document.
ParameterBlock* GetParameterBlock(CVeskDoc* document);
// The document's frame and network; the document must not be null.
PlayGround* GetPlayGround(CVeskDoc& document);
Network* GetNetwork(CVeskDoc& document);
// The block model code reads: the current document's, else the global one.
// User-interface thread only, as GetCurrentDocument, or a lent document's.
const ParameterBlock& CurrentParameterBlock();
// The colour to draw with: `c`, or (r, g, b) when `c` is 0; turned into its
// grey value while a printing context prints the current document in black
// and white.
Colour PrintColour(const DeviceContext& dc, int r, int g, int b, Colour c);
// The next value of the process-wide serial counter: 1 on the first call,
// then one more each call.
int NextSerialNumber();
// Test mode, switched on by the command line: the Test and 3D toolbars, the
// settings' Test page and timing traces of calculations.
bool IsTestMode();
void SetTestMode(bool on);

}  // namespace vesk
