/*
 * Moves station coordinates between a text file and a record, line by line. Import takes one line
 * per call and hands it to Read; Write runs the import file's lines through the same Read and puts
 * out what is left in m_line. Read chooses by mode and by headerSeen_: lines before the header
 * carry datum and epoch, lines after it stations. The columns of the last header line serve the
 * lines after it, so a header must come before its stations.
 */
#include "HandleBernese.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "ConnectionState.h"
#include "CorvaneText.h"
#include "RecordFields.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "corvane_strings.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DataErrors.h"
#include "data_util_strings.h"
#include "shared/EngineWords.h"
#include "shared/Tokenizer.h"
#include "shared/atlwfile.h"
#include "shared/util_text.h"
#include "ui/MessageBoxTypes.h"

namespace corvane {
namespace {

using bernese::ColumnKind;
using bernese::Word;

constexpr std::string_view kDatumKey = "DATUM:";
constexpr std::string_view kEpochKey = "EPOCH:";

// Words from `first` (0-based) to the end, joined by one blank.
std::string joinWords(const std::vector<Word>& words, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i].text;
  return text;
}

bool isImport() { return State().mode == 0; }

}  // namespace

bool HandleBernese::Import() {
  // The first call makes the file's record; later calls add their line to it.
  if (!Item()) CreateItem(true);
  try {
    NextLine();
  } catch (const CFileException& error) {
    // The end of the file arrives as an exception. The record is removed if there are messages and
    // the user answers OK, else it is announced as imported; the exception goes on to the caller
    // in both cases.
    if (error.m_cause == CFileException::endOfFile) {
      ConnectionSink& connection = *State().connection;
      const bool skip =
          connection.HasMessages() &&
          connection.ShowMessages(CorvaneText(IDS_SKIP_FILE, State().fileName),
                                  CorvaneText(IDS_BERNESE_CAPTION),
                                  MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
      if (skip)
        RemoveItem();
      else
        NotifyImported();
    }
    throw;
  }
  Read();
  return true;
}

bool HandleBernese::Read() {
  const std::vector<Word> words = bernese::SplitWords(m_line);
  if (bernese::IsHeaderLine(words)) {
    ReadHeader();
    return true;
  }
  if (isImport()) {
    // "DATUM: IGS14 EPOCH: 2010-01-01 00:00:00" gives the datum "IGS14", one word, and the epoch
    // "2010-01-01 00:00:00", the rest of the line.
    if (!headerSeen_) {
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].text == kDatumKey && i + 1 < words.size())
          PutField(Item(), kDatumKey, com::ComVariant(words[i + 1].text));
        if (words[i].text == kEpochKey)
          PutField(Item(), kEpochKey, com::ComVariant(joinWords(words, i + 1)));
      }
    } else {
      ImportStation(words);
    }
    return true;
  }
  return headerSeen_ ? ExportStation(words) : ExportHeader(words);
}

void HandleBernese::ReadHeader() {
  columns_ = bernese::ParseHeader(m_line);
  headerSeen_ = true;
}

void HandleBernese::ImportStation(const std::vector<Word>& words) {
  if (words.empty()) return;
  com::ComPtr<IBrevic> station = CreateBrevic();
  std::string name;
  for (const bernese::ColumnValue& value : bernese::AssignWords(columns_, words, m_line)) {
    const bernese::BerneseColumn& column = columns_[value.column];
    double number = 0;
    switch (column.kind) {
      case ColumnKind::Station: name = value.text; break;
      case ColumnKind::Number:
        // The range is checked before the cast, since converting a double that does not fit an
        // int32_t is undefined.
        if (ColumnNumber(column.title, value.text, number) && std::abs(number) <= std::numeric_limits<int32_t>::max())
          PutField(station.get(), column.title, com::ComVariant(static_cast<int32_t>(number)));
        break;
      case ColumnKind::Metres:
        if (ColumnNumber(column.title, value.text, number)) PutField(station.get(), column.title, com::ComVariant(number));
        break;
      case ColumnKind::Text: PutField(station.get(), column.title, com::ComVariant(value.text)); break;
    }
  }
  if (name.empty()) return;  // a line without station has nowhere to go
  // A name the record refuses as a key costs this station alone: a message is added and the import
  // goes on.
  if (FAILED(Item()->putref_subItem(com::ComBSTR(name), station.get())))
    State().connection->AddMessage(DataText(data_util::IDS_KEY_FORBIDDEN_CHARS, {name}));
}

// False tells the caller to leave the field out; the message has been added by then.
bool HandleBernese::ColumnNumber(std::string_view column, std::string_view word, double& number) {
  const NumberWord read = ReadNumberWord(word, number);
  if (read == NumberWord::Number) return true;
  State().connection->AddMessage(
      read == NumberWord::NoNumber
          ? CorvaneText(IDS_NOT_NUMERIC, word)
          : CorvaneText(read == NumberWord::OutOfRange ? IDS_NUMBER_OUT_OF_RANGE : IDS_NUMBER_NOT_FINITE,
                        {State().fileName, std::to_string(LineCount()), column, word}));
  return false;
}

bool HandleBernese::ExportHeader(const std::vector<Word>& words) {
  CTokenizer line(m_line, " \t\n\r", false);
  bool changed = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool datum = words[i].text == kDatumKey && i + 1 < words.size();
    const bool epoch = words[i].text == kEpochKey && i + 1 < words.size();
    if (!datum && !epoch) continue;
    const com::ComVariant stored = FieldOf(Item(), datum ? kDatumKey : kEpochKey);
    if (stored.vt == VT_ERROR) continue;
    const std::string text = stored.toString();
    // Equal text is left alone, so that a line without new values keeps its spacing.
    if (text == (datum ? words[i + 1].text : joinWords(words, i + 1))) continue;
    // Word numbers start at 1, so number + 1 is the word behind the key: with "DATUM:" as word 3
    // the value is word 4.
    changed |= line.SetTokens(words[i].number + 1, text, datum ? 0 : -1);
    if (epoch) break;  // the epoch took the rest of the line
  }
  if (changed) m_line = line.GetText();
  return true;
}

bool HandleBernese::ExportStation(const std::vector<Word>& words) {
  const std::vector<bernese::ColumnValue> values = bernese::AssignWords(columns_, words, m_line);
  com::ComPtr<IBrevic> station;
  // The station is looked up in a pass of its own, because columns to be updated may stand before
  // its name.
  for (const bernese::ColumnValue& value : values) {
    if (columns_[value.column].kind != ColumnKind::Station) continue;
    LONG exists = 0;
    com::check(Item()->ExistsField(com::ComBSTR(value.text), &exists), IID_IBrevic);
    if (exists != 0) Item()->get_subItem(com::ComBSTR(value.text), station.put());
  }
  // A station the record does not hold keeps its line as it is in the import file.
  if (!station) return true;
  CTokenizer line(m_line, " \t\n\r", false);
  bool changed = false;
  for (const bernese::ColumnValue& value : values) {
    const bernese::BerneseColumn& column = columns_[value.column];
    if (column.kind == ColumnKind::Station) continue;
    const com::ComVariant stored = FieldOf(station.get(), column.title);
    double written = 0;
    // Only fields held as doubles are written, which the import makes of the metre columns.
    // Numbers are compared by value, not by text: "12.500" stays as it is while the record holds
    // 12.5.
    if (stored.vt != VT_R8 || (IsNumber(value.text, &written) && written == stored.dblVal)) continue;
    // The word number is used, not the column index, as a station name of two words shifts what
    // follows: in "1 ZIMM 14001M004 4331297.0" the third column is word 4.
    changed |= line.SetTokenDouble(value.firstWord, stored.dblVal, "%");
  }
  if (changed) m_line = line.GetText();
  return true;
}

CStdString HandleBernese::ImportLocation() {
  const com::ComVariant location = FieldOf(Item(), "~importLocation");
  return location.vt == VT_ERROR ? CStdString() : CStdString(location.toString());
}

bool HandleBernese::OpenExportOutput() {
  const CStdString source = ImportLocation();
  if (source.empty()) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(source.c_str(), error))
    throw CFileException(CFileException::fileNotFound, ENOENT, source);
  // Write reads the import file while it fills the output, so the two must not be the same file. A
  // failed comparison counts as different, as for a target that does not exist yet.
  if (!WritesToStream() && std::filesystem::equivalent(source.c_str(), State().fileName, error)) {
    State().connection->AddMessage(CorvaneText(IDS_SAME_EXPORT_FILE, State().fileName));
    return false;
  }
  return OpenOutput(State().fileName);
}

bool HandleBernese::Write() {
  const CStdString source = ImportLocation();
  if (source.empty() || !OpenInput(source)) return false;
  // The header state may stem from the import or an earlier export; kept, it would make the lines
  // before the header be taken for stations.
  headerSeen_ = false;
  columns_.clear();
  for (;;) {
    // A last line without a line end is still copied; the loop ends when there is neither a line
    // end nor input left.
    const bool lineEnded = GetLine();
    if (!lineEnded && InputAtEnd()) break;
    Read();
    if (lineEnded) {
      PutLine();
    } else {
      // The file's last line had no line end: neither has the copy's.
      WriteBytes(m_line.data(), m_line.size());
    }
  }
  CloseInput();
  return false;
}

}  // namespace corvane
