/*
 * Turns a possibly incomplete file name into a full path and asks the user only when the name
 * alone does not settle it. FullPath splits the name, fills in the current folder, tests the disk
 * against the mode and otherwise falls back to ChooseFile.
 */
#include "shared/util_dialog.h"

#include <string>

#include "shared/atlwfile.h"
#include "shared/util_path.h"
#include "shared/util_text.h"
#include "ui/MessageBoxTypes.h"

CStdString ChooseFile(std::string_view initialName, bool open, std::string_view filter,
                      std::string_view initialFolder, bool plain, std::string_view title) {
  unsigned flags = CWFileDialog::OFN_OVERWRITEPROMPT | CWFileDialog::OFN_HIDEREADONLY |
                   CWFileDialog::OFN_SHOWHELP;
  if (!plain) flags |= CWFileDialog::OFN_FILEMUSTEXIST;
  CWFileDialog dialog(open, {}, initialName, flags, filter);
  dialog.SetInitialFolder(initialFolder);
  dialog.SetTitle(title);
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CStdString();
}

CStdString FullPath(std::string_view name, int mode, std::string_view filter, std::string_view title) {
  const std::string given(name);
  CStdString folder, file;
  CStdString path = SplitFolderFile(given.c_str(), folder, file);
  if (folder.empty()) {
    folder = CurrentFolder();
    // With a null path SplitFolderFile joins instead of splitting: "a.txt" in the current folder
    // "/work" becomes "/work/a.txt".
    path = SplitFolderFile(nullptr, folder, file);
  }
  const bool present = !file.empty() && !HasWildcard(file) && FileExists(path);
  // Mode 0 accepts a name with no such file present, a positive mode needs an existing file, and a
  // negative mode goes straight to the dialog.
  if (!file.empty() && mode >= 0 && (mode == 0 ? !present : present)) return path;
  return ChooseFile(file, mode != 0, filter, folder, false, title);
}

BSTR FullPath(BSTR name, int mode, BSTR filter) {
  const CStdString path = FullPath(com::toUtf8(name), mode, com::toUtf8(filter));
  return com::allocBstr(std::string_view(path));
}
