#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vesk/ui/CommandTarget.h"

class QMdiArea;

namespace vesk {

class CMainFrame;
class CVeskDoc;
class DocumentFileShell;
class CChildFrame;

// The document template: it makes documents, new or from a file, each with
// its windows in the main frame, and keeps the list of open documents in the
// order they were made (what the automation collection walks). It owns the
// documents; a document goes with its last window.
class DocumentTemplate {
public:
  explicit DocumentTemplate(DocumentFileShell& shell);
  ~DocumentTemplate();
  DocumentTemplate(const DocumentTemplate&) = delete;
  DocumentTemplate& operator=(const DocumentTemplate&) = delete;

  // The main frame whose MDI area takes the document windows and whose
  // progress bar shows files being read.
  void AttachTo(CMainFrame& frame);

  // A new document (empty path: titled "Vesk<n>") or the file opened, in a
  // window of its own, shown or hidden. A file that is open already has its
  // window activated instead. Null, with the failure reported and no
  // document left, when the file cannot be opened.
  CVeskDoc* OpenDocumentFile(const std::string& path, bool visible = true);
  // Another window on the document, showing the plan view (view type 0) or
  // the 3-D view (10) as its graphic view; null when there is no main frame.
  CChildFrame* NewWindow(CVeskDoc& document, int graphicView = 0);

  std::vector<CVeskDoc*> Documents() const;
  std::vector<CChildFrame*> Frames(const CVeskDoc& document) const;
  // The document's own commands (Save, Save As, Close, Undo, Redo, the
  // imports and exports of files, and those of DocumentCommands.h).
  CommandTarget& DocumentCommands(const CVeskDoc& document);
  // The document's windows show its title again, with ":<n>" on the n-th
  // when it has several.
  void UpdateTitles(const CVeskDoc& document);

  // Whether the frame may close: closing a document's last window asks the
  // document whether it may close (SaveModified), unless all documents are
  // closing already.
  bool CanCloseFrame(const CChildFrame& frame);
  // Asks each modified document once whether to save it; false as soon as
  // one answer is Cancel (or its save fails).
  bool SaveAllModified();
  // Closes every window and so every document, without asking.
  void CloseAllDocuments();

  // A window is gone; the document goes with its last window.
  void FrameDestroyed(CChildFrame* frame);

private:
  struct Entry;
  Entry* Find(const CVeskDoc& document) const;
  CVeskDoc* Activate(const std::string& path);
  CChildFrame* AddFrame(Entry& entry, int graphicView = 0);
  void AddCommands(Entry& entry);
  void CloseDocument(Entry& entry);

  DocumentFileShell& shell_;
  CMainFrame* frame_ = nullptr;
  std::vector<std::unique_ptr<Entry>> entries_;
  int untitledCount_ = 0;
  bool closingAll_ = false;
};

// The fields of the document template's string, by index.
enum class TemplateField { windowTitle, documentName, newName, filterName, extension, progId, typeName };
std::string DocumentTemplateField(TemplateField field);
// The document files' entry of a file dialog's filter list:
// "Vesk Files (*.vsk)|*.vsk|".
std::string DocumentFileFilter();
// The title a document takes from its path: the file name.
std::string TitleOfPath(const std::string& path);

}  // namespace vesk
