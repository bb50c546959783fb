#pragma once

#include <string>

#include "vesk/model/document/CVeskDoc.h"

namespace vesk {

class RecentFileList;

// The document framework's file side for every document: the question
// whether to save, Save and Save As over the document file, and the
// recent-file list. Questions and file dialogs go through the UI service.
class DocumentFileShell : public DocumentShell {
public:
  explicit DocumentFileShell(RecentFileList& recentFiles) : recentFiles_(recentFiles) {}

  // "Save changes to <path, else title>?" with Yes, No and Cancel.
  int AskToSave(const CVeskDoc& document) override;
  // To the path name; a document without one asks for a name first.
  bool SaveDocument(CVeskDoc& document) override;
  void AddToRecentFiles(const std::string& pathName) override;

  // Asks for a name (the path name, else the title, offered first), then
  // saves there. False when the user cancelled or the save failed.
  bool SaveDocumentAs(CVeskDoc& document);

private:
  // Writes the file. On success the document takes the path and its file
  // name as title, forgets its undo history (nothing undoes across a save)
  // and is unmodified; on failure, reported by the file layer, it stays as
  // it was.
  bool SaveTo(CVeskDoc& document, const std::string& path);

  RecentFileList& recentFiles_;
};

}  // namespace vesk
