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
  return ReadPass(lines.lines) > 0 || !abortFlag ? 1 : 0;
}

}  // namespace vesk
