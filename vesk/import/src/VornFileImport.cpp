/*
 * Chooses the importer for a file by its extension and builds the filter for picking such files.
 * Both work from the format filter strings, so a pattern added to one of these is also recognised
 * by VornFileFormat. A path that no format claims gets 0 there and the plain TextFileImporter.
 */
#include "vesk/import/VornFileImport.h"

#include "AsciiText.h"
#include "data_util/DataFormats.h"
#include "shared/Tokenizer.h"
#include "shared/util_path.h"
#include "vesk/import/DataImportDialog.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/import/OutFileImporter.h"
#include "vesk/import/ParFileImporter.h"

namespace vesk {
namespace {

// Whether the format's filter ("Name (*.a;*.b)|*.a;*.b|") lists the
// extension itself.
bool ListsExtension(int format, const std::string& extension) {
  const CStdString filter = FormatFilterByIndex(format);
  const std::size_t patterns = filter.find('|');
  if (patterns == std::string::npos) return false;
  // From "*.a;*.b|" the tokens are "*.a" and "*.b". The extension must come in lowercase and
  // without its dot.
  CTokenizer tokens(std::string_view(filter).substr(patterns + 1), ";|", false);
  CStdString pattern;
  for (bool more = tokens.First(pattern); more; more = tokens.Next(pattern))
    if (AsciiLowerCase(pattern) == "*." + extension) return true;
  return false;
}

}  // namespace

std::string VornFileImportFilter() {
  std::string filter = DefaultImportFilter();
  // Opens the list again, so that its closing '|' comes after the added formats.
  filter.pop_back();
  for (const int format : {formatListing, formatInputFile, formatParameterFile})
    filter += FormatFilterByIndex(format);
  return filter + "|";
}

int VornFileFormat(std::string_view path) {
  const std::string extension = AsciiLowerCase(GetFileExtension(path));
  if (extension.empty()) return 0;
  // The first format listing the extension wins, so the order matters if two filters share one.
  for (const int format : {formatInputFile, formatListing, formatParameterFile})
    if (ListsExtension(format, extension)) return format;
  return 0;
}

std::unique_ptr<TextFileImporter> MakeVornFileImporter(const std::string& path) {
  switch (VornFileFormat(path)) {
    case formatInputFile: return std::make_unique<InpFileImporter>(path, false);
    case formatListing: return std::make_unique<OutFileImporter>(path);
    case formatParameterFile: return std::make_unique<ParFileImporter>(path, false);
    default: return std::make_unique<TextFileImporter>(path, false);
  }
}

}  // namespace vesk
