/*
 * Carries out the commands that concern a whole document and registers them in that document's
 * command table. AddDocumentCommands ties each command to a function here, with a state callback
 * where the command is not available at all times. Delete and the standard deviations depend on
 * the active view, which is found by its type code and must show this document. Clearing, a new
 * font and accepted parallel files end with a refresh of the document's views.
 */
#include "vesk/app/DocumentCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScreen>

#include "ui/UiService.h"
#include "vesk/app/DocumentPicture.h"
#include "vesk/app/ParallelFilesDialog.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/CommandTarget.h"
#include "vesk/ui/FontColourDialogs.h"
#include "vesk/views/CVeskView.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace command;

// The active view's handling of the command when the view is of one of the
// two types; null otherwise.
CommandTarget* ActiveViewOfType(const CVeskDoc& document, int type, int otherType) {
  // The active view is the application's, so it may show another document; the check keeps this
  // document's commands from reaching it.
  AppView* view = GetActiveView();
  if (!view || view->GetDocument() != &document) return nullptr;
  if (view->ViewTypeCode() != type && view->ViewTypeCode() != otherType) return nullptr;
  return dynamic_cast<CommandTarget*>(view);
}

// Delete: the 2-D view deletes its selection; the tree and the list run
// their own deletion.
void DeleteInActiveView(const CVeskDoc& document) {
  // Giving the same type twice narrows the search to that one type.
  if (auto* plan = dynamic_cast<CVeskView*>(ActiveViewOfType(document, view2D, view2D))) {
    plan->DeleteSelection();
    return;
  }
  if (CommandTarget* view = ActiveViewOfType(document, viewTree, viewList)) view->OnCommand(editDelete);
}

// Whether Delete has something to take in the active view: the 2-D view's
// selection. The tree and the list decide for themselves; other views have
// nothing.
bool ActiveViewCanDelete(const CVeskDoc& document) {
  // With a tree or a list active the lookup yields null, the cast passes null on, and the answer
  // is false.
  const auto* plan = dynamic_cast<CVeskView*>(ActiveViewOfType(document, view2D, view2D));
  return plan && plan->HasSelection();
}

double ScreenDotsPerInch(bool horizontal) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, 96 dots per inch keeps the picture's scale usable.
  if (!screen) return 96.0;
  return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

}  // namespace

// Returns false only when the user declines, and then nothing has changed.
bool ClearAll(CVeskDoc& document) {
  if (ui::service().messageBox(ModelString(vesk_resources::IDS_ERASE_EVERYTHING),
                               ModelString(vesk_resources::IDS_APP_TITLE),
                               MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  // Each plan view drops its selection while the selected objects still exist; after EmptyModel it
  // would refer to objects no longer in the model.
  if (AppHost* host = GetAppHost())
    for (AppView* view : host->GetViews(document))
      if (auto* plan = dynamic_cast<CVeskView*>(view)) plan->ResetSelection();
  document.BeginSnapshot();
  document.EmptyModel();
  document.EndSnapshot(false);
  document.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  return true;
}

// A cancelled choice returns before the modified flag is set, so the document does not ask to be
// saved for nothing.
bool ChangeFont(CVeskDoc& document) {
  if (!CurrentFontColourDialogs().PickFont(document.textFont, document.textColour)) return false;
  document.SetModifiedFlag(true);
  document.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  return true;
}

// Puts two forms on the clipboard: the serialized document under its own MIME type, and a picture
// for programs that know only images. If serializing throws, the clipboard keeps what it had.
bool CopyDocument(CVeskDoc& document) {
  Archive ar;
  try {
    document.Serialize(ar);
  } catch (const std::exception&) {
    return false;  // reported by the document
  }
  const std::vector<std::uint8_t>& bytes = ar.Bytes();
  auto data = std::make_unique<QMimeData>();
  // This QByteArray constructor copies the bytes, so the clipboard data does not depend on the
  // archive, which ends with this function.
  data->setData(documentFileMimeType,
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  data->setImageData(DrawDocumentPicture(document, ScreenDotsPerInch(true), ScreenDotsPerInch(false)));
  // The clipboard takes ownership of the data, hence the release.
  QGuiApplication::clipboard()->setMimeData(data.release());
  return true;
}

// Serves both directions; exportMode picks one. A dismissed dialog returns false and leaves the
// views as they are.
bool RunParallelFiles(CVeskDoc& document, bool exportMode, QWidget* parent) {
  ParallelFilesDialog dialog(document, exportMode, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  document.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  return true;
}

// The callbacks hold the document by reference and the parent as a plain pointer, so the table
// must not be run after either has gone.
void AddDocumentCommands(CommandTable& commands, CVeskDoc& document, QWidget* parent) {
  commands.On(
      clearAll, [&document] { ClearAll(document); },
      [&document](CommandState& state) {
        state.Enable(!document.GetNetwork().GetAllObjects().empty() && !document.IsLocked());
      });
  commands.On(copyDocument, [&document] { CopyDocument(document); });
  commands.On(
      editDelete, [&document] { DeleteInActiveView(document); },
      [&document](CommandState& state) {
        state.Enable(!document.IsLocked() && ActiveViewCanDelete(document));
      });
  commands.On(
      stdDeviations,
      [&document] {
        if (CommandTarget* list = ActiveViewOfType(document, viewList, viewList)) list->OnCommand(stdDeviations);
      },
      [&document](CommandState& state) {
        // Looked up anew at each update, because the active view can change between two updates. A
        // list that does not handle the command counts as no list.
        CommandTarget* list = ActiveViewOfType(document, viewList, viewList);
        if (list && list->HandlesCommand(stdDeviations))
          list->OnUpdateCommand(state);
        else
          state.Enable(false);
      });
  commands.On(changeFont, [&document] { ChangeFont(document); });
  commands.On(importParallel, [&document, parent] { RunParallelFiles(document, false, parent); });
  commands.On(exportParallel, [&document, parent] { RunParallelFiles(document, true, parent); });
  commands.On(test, [&document] { document.GetNetwork().AskObservationEnds(0, nullptr); });
}

}  // namespace vesk
