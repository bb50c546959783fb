#pragma once

class QWidget;

namespace vesk {

class CVeskDoc;
class CommandTable;

// The commands that act on the document as a whole besides its files: Clear
// All, Copy Document, Delete and "Standard deviations..." handed to the
// active view, Change Font, the parallel engine files, and the test
// commands. User-interface thread.

// Adds them to the document's commands; dialogs open over `parent`.
void AddDocumentCommands(CommandTable& commands, CVeskDoc& document, QWidget* parent);

// "Erase everything" asked with OK and Cancel; on OK the 2-D views select
// nothing in select mode and network and drawing are emptied, as one undo
// step. Whether the model was erased.
bool ClearAll(CVeskDoc& document);
// The font dialog on the document's text font and colour; on OK they take
// the choice, the document is modified (closing asks to save although no
// undo step records it) and the views refresh.
bool ChangeFont(CVeskDoc& document);
// Puts the document on the clipboard: its file's bytes under the MIME type
// of document files, and its picture. Nothing links the copy to the
// document. False, with the failure reported, when the document cannot be
// written.
bool CopyDocument(CVeskDoc& document);
// The parallel engine-files dialog in import or export mode; when it ends
// with OK the views refresh.
bool RunParallelFiles(CVeskDoc& document, bool exportMode, QWidget* parent);

// The MIME type of document files on the clipboard (the drag header has
// one of its own).
inline constexpr char documentFileMimeType[] = "application/x-vesk-document-file";

}  // namespace vesk
