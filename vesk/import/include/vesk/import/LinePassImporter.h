#pragma once

#include <string_view>
#include <vector>

#include "vesk/import/TextFileImporter.h"

namespace vesk {

// A text importer whose pass takes its lines all at once: the lines list,
// or in direct mode the whole file, read ahead and then read by the same
// pass.
class LinePassImporter : public TextFileImporter {
public:
  using TextFileImporter::TextFileImporter;

protected:
  int ParseLines() override;
  // Reads the rest of the file for the pass.
  int ScanFile() override;
  // Runs the pass over the file's lines: 1, or 0 when it was aborted.
  int ImportQueued() override;

  // The pass over the lines (the sections were reset): the number of
  // records it found, 0 when it was aborted.
  virtual int ReadPass(const std::vector<PassLine>& lines) = 0;

private:
  PassLines fileLines_;
};

}  // namespace vesk
