/*
 * Reads and writes byte arrays as text tables of numbers, one line per row. LoadDat reads the file
 * twice: first it derives the shape from the number of tokens and lines and creates the array,
 * then ReadTextValues fills it. Loading a table needs an object without an array, writing one
 * needs a two-dimensional array.
 */
#include <algorithm>

#include "data_util/DataErrors.h"
#include "data_util/ImageArray.h"
#include "data_util/TextFiles.h"
#include "files/replacing_file.h"
#include "shared/Tokenizer.h"
#include "shared/util_dialog.h"

namespace {

constexpr std::string_view kDatFilter = "DAT Files (*.dat)|*.dat||";
constexpr std::string_view kSeparators = " \t\r\n";

// Every line is a row, an empty one too, as files written for the format
// expect; a last line without its line end still counts, and a long line is
// one row however long it is.
ULONG textLines(std::string_view text) {
  const auto breaks = static_cast<ULONG>(std::count(text.begin(), text.end(), '\n'));
  return breaks + (!text.empty() && text.back() != '\n');
}

}  // namespace

bool CImageArray::ReadDat(std::string_view fileName) {
  if (exists()) return false;
  const CStdString path = ChooseFile(fileName, true, kDatFilter);
  return !path.empty() && LoadDat(path);
}

bool CImageArray::LoadDat(std::string_view path) {
  if (exists()) return false;
  CStdString text;
  if (!ReadTextFile(text, path)) return false;
  const auto count = static_cast<ULONG>(CTokenizer(text, kSeparators, false).CountTokens());
  const ULONG rows = textLines(text);
  // 12 tokens on 3 lines give 4 columns. The division drops a remainder, so 13 tokens give 4
  // columns too and the last token is not stored.
  const ULONG columns = rows ? count / rows : 0;
  if (columns == 0) return true;
  const SAFEARRAYBOUND bounds[2] = {{columns, 0}, {rows, 0}};
  if (!Create(2, bounds)) return false;
  return ReadTextValues(path);
}

bool CImageArray::ReadTextValues(std::string_view fileName) {
  CStdString text;
  if (!ReadTextFile(text, fileName)) return false;
  CTokenizer tokens(text, kSeparators, false);
  std::size_t count = static_cast<std::size_t>(tokens.CountTokens());
  if (exists()) {
    // An existing array sets the limit: surplus numbers are ignored, and missing ones leave their
    // bytes as they were.
    count = std::min(count, ByteLength());
  } else {
    const SAFEARRAYBOUND bounds{static_cast<ULONG>(count), 0};
    if (count == 0 || !Create(1, &bounds)) return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    long value = 0;
    // Tokens are numbered from 1, bytes from 0. The cast keeps the low eight bits, so 300 is
    // stored as 44.
    if (tokens.GetTokenLong(static_cast<int>(i + 1), value)) m_pBytes[i] = static_cast<uint8_t>(value);
  }
  return true;
}

bool CImageArray::WriteDat(std::string_view fileName) {
  if (!exists() || Dims() != 2) return false;
  const CStdString path = ChooseFile(fileName, false, kDatFilter);
  if (path.empty()) return false;
  try {
    files::ReplacingStream file(path);
    const ULONG columns = GetCount(1);
    const ULONG rows = GetCount(2);
    for (ULONG row = 0; row < rows; ++row) {
      for (ULONG column = 0; column < columns; ++column) file << static_cast<unsigned>(m_pBytes[row * columns + column]) << ' ';
      file << '\n';
    }
    file.Commit();
    return true;
  } catch (const files::FileError& error) {
    // This throws or returns depending on the linked ThrowDataError; the return below serves the
    // form that returns.
    ThrowErrorFile(error);
    return false;
  }
}
