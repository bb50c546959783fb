/*
 * Keeps the open documents, each in an entry with its windows and its command table, and handles
 * their opening, naming and closing. A document enters the list only once it has been created or
 * read successfully. With a main frame attached it gets a window at once, and it leaves when
 * FrameDestroyed hears of its last window. Commands run through the entry's table, whose callbacks
 * refer back to the entry, so entries live on the heap and keep their address while the list
 * changes.
 */
#include "vesk/app/DocumentTemplate.h"

#include <filesystem>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "vesk/app/DocumentCommands.h"
#include "vesk/app/DocumentFileCommands.h"
#include "vesk/app/DocumentFileShell.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ImportDialogRunner.h"
#include "vesk/views/CVesk3DView.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// Resolves links and dot segments first, so two spellings of one path match; weakly_canonical also
// accepts a path whose last parts do not exist.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  // If the path can't be made absolute, the given one is used unchanged.
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

// The command callbacks refer to the document. Members are destroyed in reverse order, so the
// table goes before the document does.
struct DocumentTemplate::Entry {
  std::unique_ptr<CVeskDoc> document;
  // Not owned: a window takes itself out through FrameDestroyed.
  std::vector<CChildFrame*> frames;
  CommandTable commands;
  // Set once the user has answered for the whole document, so that its windows close without
  // asking again.
  bool closing = false;
};

// Picks one field of a text whose fields are separated by line breaks. For "A\nB\nC" and field 1,
// the loop moves start from 0 to 2, and the text up to the next break is "B". The last field runs
// to the end; a field beyond it gives an empty string.
std::string DocumentTemplateField(TemplateField field) {
  const std::string text = ModelString(vesk_resources::IDS_DOCUMENT_TEMPLATE);
  std::size_t start = 0;
  for (int i = 0; i < static_cast<int>(field) && start != std::string::npos; ++i) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return {};
  return text.substr(start, text.find('\n', start) - start);
}

// A name "N" and an extension ".x" give "N|*.x|".
std::string DocumentFileFilter() {
  return DocumentTemplateField(TemplateField::filterName) + "|*" +
         DocumentTemplateField(TemplateField::extension) + "|";
}

std::string TitleOfPath(const std::string& path) { return fs::path(path).filename().string(); }

DocumentTemplate::DocumentTemplate(DocumentFileShell& shell) : shell_(shell) {}

// Closes without asking about changes; a caller that wants the question calls SaveAllModified
// first.
DocumentTemplate::~DocumentTemplate() { CloseAllDocuments(); }

void DocumentTemplate::AttachTo(CMainFrame& frame) { frame_ = &frame; }

// An empty path makes a new untitled document. A file already open is brought to the front instead
// of being read again. Null means that the file could not be opened, and the unfinished entry is
// then dropped with its document.
CVeskDoc* DocumentTemplate::OpenDocumentFile(const std::string& path, bool visible) {
  if (!path.empty())
    if (CVeskDoc* open = Activate(path)) return open;
  auto entry = std::make_unique<Entry>();
  entry->document = std::make_unique<CVeskDoc>();
  CVeskDoc& document = *entry->document;
  document.SetShell(&shell_);
  if (path.empty()) {
    // Raised before use, so the first untitled document gets number 1. Closing one does not lower
    // the count.
    document.SetTitle(DocumentTemplateField(TemplateField::documentName) + std::to_string(++untitledCount_));
    document.PrepareCalculation();
  } else {
    if (frame_) frame_->CreateProgressBar("");
    const bool opened = vesk::OpenDocumentFile(document, path);
    // Ended before the result is looked at, so that a failed opening leaves no progress bar
    // behind.
    if (frame_) frame_->EndProgress("");
    if (!opened) return nullptr;
    // An absolute path still names the same file after the working directory has changed.
    const std::string absolute = AbsolutePath(path);
    document.SetPathName(absolute, true);
    document.SetTitle(TitleOfPath(absolute));
    // Opening calculates nothing: the status says whose ellipses show.
    if (const ParameterBlock* block = GetParameterBlock(&document); frame_ && block && block->autoCalculate)
      frame_->ShowCalculationStatus(&document, QString::fromStdString(ModelString(vesk_resources::IDS_OPENED_CALCULATING)),
                                    {});
  }
  // The callbacks keep references to the entry and its document. Moving the unique_ptr into the
  // list afterwards moves neither.
  AddCommands(*entry);
  Entry& added = *entries_.emplace_back(std::move(entry));
  if (frame_) {
    CChildFrame* frame = AddFrame(added);
    // An invisible document still gets its window; Activate shows it when the same file is opened
    // later.
    if (visible) {
      frame->show();
      frame_->MdiArea().setActiveSubWindow(frame);
    }
  }
  return &document;
}

CVeskDoc* DocumentTemplate::Activate(const std::string& path) {
  for (const std::unique_ptr<Entry>& entry : entries_) {
    // Untitled documents have no path and can't match.
    if (entry->document->GetPathName().empty() || !SameFile(entry->document->GetPathName(), path))
      continue;
    if (frame_ && !entry->frames.empty()) {
      entry->frames.front()->show();
      frame_->MdiArea().setActiveSubWindow(entry->frames.front());
    }
    return entry->document.get();
  }
  return nullptr;
}

// Returns null when the document is not in the list or no main frame is attached.
CChildFrame* DocumentTemplate::NewWindow(CVeskDoc& document, int graphicView) {
  Entry* entry = Find(document);
  if (!entry || !frame_) return nullptr;
  CChildFrame* frame = AddFrame(*entry, graphicView);
  frame->show();
  frame_->MdiArea().setActiveSubWindow(frame);
  return frame;
}

// Needs an attached main frame, which both callers check.
CChildFrame* DocumentTemplate::AddFrame(Entry& entry, int graphicView) {
  auto* frame = new CChildFrame(*this, *entry.document, graphicView);
  entry.frames.push_back(frame);
  QMdiArea& area = frame_->MdiArea();
  // Sized first: the area places a window by its size, inside the area.
  frame->resize(area.viewport()->size() * 3 / 4);
  // Read before the new window is added, as adding may change which one is active. The new window
  // is maximized if the active one was.
  const QMdiSubWindow* active = area.activeSubWindow();
  area.addSubWindow(frame);
  if (active && active->isMaximized()) frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
  UpdateTitles(*entry.document);
  return frame;
}

// The callbacks written here read frame_ when they run, whereas AddDocumentCommands receives its
// value now. The main frame must therefore be attached before a document is opened if its dialogs
// are to have that parent.
void DocumentTemplate::AddCommands(Entry& entry) {
  CVeskDoc& document = *entry.document;
  entry.commands.GuardEdits([&document] { return document.RefuseWhileLocked(); });
  entry.commands.On(command::fileSave, [this, &document] { shell_.SaveDocument(document); });
  entry.commands.On(command::fileSaveAs, [this, &document] { shell_.SaveDocumentAs(document); });
  entry.commands.On(command::fileClose, [this, &entry] { CloseDocument(entry); });
  entry.commands.On(command::importVornFile, [this, &document] { ImportVornFile(document, frame_); });
  entry.commands.On(command::importDxfFile, [this, &document] { ImportDxfFile(document, frame_); });
  entry.commands.On(
      command::editUndo, [&document] { document.OnEditUndo(); },
      [&document](CommandState& state) { state.Enable(document.CanUndo()); });
  entry.commands.On(
      command::editRedo, [&document] { document.OnEditRedo(); },
      [&document](CommandState& state) { state.Enable(document.CanRedo()); });
  entry.commands.On(command::importTrgFile, [&document] { ImportTargetFile(document); });
  entry.commands.On(command::exportInpFile, [this, &document] { ExportInputFile(document, frame_); });
  AddDocumentCommands(entry.commands, document, frame_);
}

// Asks once for the whole document; a refusal leaves its windows open. The loop runs over a copy
// because closing windows take themselves out of the entry's list, and the last one removes the
// entry itself.
void DocumentTemplate::CloseDocument(Entry& entry) {
  if (!entry.document->SaveModified()) return;
  entry.closing = true;
  // Closing the last window takes the document with it.
  for (CChildFrame* frame : std::vector<CChildFrame*>(entry.frames)) frame->close();
}

std::vector<CVeskDoc*> DocumentTemplate::Documents() const {
  std::vector<CVeskDoc*> documents;
  for (const std::unique_ptr<Entry>& entry : entries_) documents.push_back(entry->document.get());
  return documents;
}

std::vector<CChildFrame*> DocumentTemplate::Frames(const CVeskDoc& document) const {
  const Entry* entry = Find(document);
  return entry ? entry->frames : std::vector<CChildFrame*>();
}

// The document must be one of the open ones in the list.
CommandTarget& DocumentTemplate::DocumentCommands(const CVeskDoc& document) {
  return Find(document)->commands;
}

DocumentTemplate::Entry* DocumentTemplate::Find(const CVeskDoc& document) const {
  for (const std::unique_ptr<Entry>& entry : entries_)
    if (entry->document.get() == &document) return entry.get();
  return nullptr;
}

// A single window bears the plain title; several are numbered from 1, as "plan:1" and "plan:2". It
// has to run again whenever a window comes or goes.
void DocumentTemplate::UpdateTitles(const CVeskDoc& document) {
  const Entry* entry = Find(document);
  if (!entry) return;
  const QString title = QString::fromStdString(document.GetTitle());
  const std::size_t count = entry->frames.size();
  for (std::size_t i = 0; i < count; ++i)
    entry->frames[i]->setWindowTitle(count == 1 ? title : title + QStringLiteral(":%1").arg(i + 1));
}

bool DocumentTemplate::CanCloseFrame(const CChildFrame& frame) {
  const Entry* entry = Find(frame.Document());
  // Only the document's last window raises the question, since the others leave the document open.
  // Nothing is asked while everything closes or once CloseDocument has asked.
  if (closingAll_ || !entry || entry->closing || entry->frames.size() > 1) return true;
  return entry->document->SaveModified();
}

bool DocumentTemplate::SaveAllModified() {
  // Stops at the first refusal; documents already saved by then stay saved.
  for (CVeskDoc* document : Documents())
    if (!document->SaveModified()) return false;
  return true;
}

void DocumentTemplate::CloseAllDocuments() {
  closingAll_ = true;
  while (!entries_.empty()) {
    Entry& entry = *entries_.front();
    // An entry has no window if it was opened without a main frame, so no window's end would
    // remove it. Reading the front entry anew on each pass matters, because a deleted window may
    // have removed it.
    if (entry.frames.empty())
      entries_.erase(entries_.begin());
    else
      delete entry.frames.front();  // the last one takes its document with it
  }
  closingAll_ = false;
}

void DocumentTemplate::FrameDestroyed(CChildFrame* frame) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    // Nothing erased means that the window belongs to another document.
    if (std::erase((*entry)->frames, frame) == 0) continue;
    if (!(*entry)->frames.empty()) {
      UpdateTitles(*(*entry)->document);
      return;
    }
    // The 3-D view lets go of the document while it still exists.
    Detach3DViewFrom(*(*entry)->document);
    // After the erase this pointer only tells whose status to forget; the document behind it is
    // gone.
    const CVeskDoc* closed = (*entry)->document.get();
    // The document goes with its workers, which tell nothing from then on.
    entries_.erase(entry);
    if (frame_) frame_->ForgetDocumentStatus(closed);
    // The status line told of documents, none of which is left.
    if (entries_.empty() && frame_) frame_->ShowStatusMessage({});
    // The erase has made the iterator invalid, so the loop must not go on.
    return;
  }
}

}  // namespace vesk
