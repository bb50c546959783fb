/*
 * Feeds one ReadPass from the lines list or from a file read ahead; ScanFile must fill fileLines_
 * before ImportQueued takes and empties it.
 */
#include "vesk/import/LinePassImporter.h"

#include <utility>

namespace vesk {

int LinePassImporter::ParseLines() {
  ResetSections();
  return ReadPass(ListPassLines().lines);
}

int LinePassImporter::ScanFile() {
  fileLines_ = {};
  return ReadFilePassLines(fileLines_);
}

int LinePassImporter::ImportQueued() {
  const PassLines lines = std::exchange(fileLines_, {});
  if (ReadPass(lines.lines) > 0) return 1;
  if (PassRefused()) {
    EndFailedPass();
    return 0;
  }
  return abortFlag ? 0 : 1;
}

}  // namespace vesk
