/*
 * Asks about unsaved changes and saves documents for the document template, which hands this shell
 * to each document it creates. Both ways of saving end in SaveTo, which writes the file first and
 * only then brings the document's state in line with it.
 */
#include "vesk/app/DocumentFileShell.h"

#include "shared/atlwfile.h"
#include "ui/UiService.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/RecentFileList.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {

// Returns the pressed button's code, yes, no or cancel, for the caller to act on. A document never
// saved has no path and is named by its title.
int DocumentFileShell::AskToSave(const CVeskDoc& document) {
  const std::string& name =
      document.GetPathName().empty() ? document.GetTitle() : document.GetPathName();
  const std::string question = FormatModelString(vesk_resources::IDS_ASK_TO_SAVE, {name});
  return ui::service().messageBox(question, ModelString(vesk_resources::IDS_APP_TITLE),
                                  MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

bool DocumentFileShell::SaveDocument(CVeskDoc& document) {
  // Without a path there is nothing to overwrite, so the user is asked for a name.
  if (document.GetPathName().empty()) return SaveDocumentAs(document);
  return SaveTo(document, document.GetPathName());
}

bool DocumentFileShell::SaveDocumentAs(CVeskDoc& document) {
  ui::FileDialogRequest request;
  request.mode = ui::FileDialogMode::Save;
  request.initialName =
      document.GetPathName().empty() ? document.GetTitle() : document.GetPathName();
  request.defaultExtension = FilterExtension(DocumentFileFilter());
  request.filters = ParseFileFilter(DocumentFileFilter());
  request.confirmOverwrite = true;
  const std::optional<std::string> path = ui::service().chooseFile(request);
  // A cancelled dialog yields no path and counts as not saved.
  return path && SaveTo(document, *path);
}

void DocumentFileShell::AddToRecentFiles(const std::string& pathName) {
  recentFiles_.Add(pathName);
}

bool DocumentFileShell::SaveTo(CVeskDoc& document, const std::string& path) {
  // After a failed write the undo steps, the modified flag and the path stay as they were.
  if (!SaveDocumentFile(document, path)) return false;
  // Saving empties the action stacks, so steps made before it can no longer be undone.
  document.ClearActionStacks();
  document.SetModifiedFlag(false);
  if (path != document.GetPathName()) {
    document.SetPathName(path, true);
    document.SetTitle(TitleOfPath(path));
  }
  return true;
}

}  // namespace vesk
