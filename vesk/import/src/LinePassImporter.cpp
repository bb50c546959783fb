#include "vesk/import/LinePassImporter.h"

namespace vesk {

int LinePassImporter::ParseLines() {
  ResetSections();
  return ReadPass(ListPassLines());
}

int LinePassImporter::ScanFile() {
  fileLines_.clear();
  return ReadFilePassLines(fileLines_);
}

int LinePassImporter::ImportQueued() {
  std::vector<PassLine> lines;
  lines.swap(fileLines_);
  return ReadPass(lines) > 0 || !abortFlag ? 1 : 0;
}

}  // namespace vesk
