/*
 * Moves one file, or a stream given in its place, into a record and back, as lines of text or
 * blocks of bytes. An import goes from OpenInput through GetLine or ReadBytes into m_line or a
 * buffer, and Read turns that into fields; an export takes the record's fields through Write and
 * PutLine to an output that counts only once CloseOutput has run. RunImport and RunExport drive
 * these steps and the progress dialog, while derived handlers replace single steps. The file name,
 * mode, stream and connection are shared state outside the object, so the name must be set before
 * anything is opened or looked up. End of file travels as an exception that RunImport and Open
 * treat as a normal end.
 */
#include "HandleFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "ConnectionState.h"
#include "CorvaneText.h"
#include "RecordFields.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "corvane/IDataConnection.h"
#include "corvane_strings.h"
#include "data_util/BrevicObjects.h"
#include "data_util/KeyPaths.h"
#include "files/reading_file.h"
#include "files/replacing_file.h"
#include "shared/PagesAhead.h"
#include "shared/ScopeExit.h"
#include "shared/Tokenizer.h"
#include "shared/atlwfile.h"
#include "shared/util_process.h"
#include "shared/util_safearray.h"
#include "shared/util_text.h"
#include "threads/allowed_cpus.h"

namespace corvane {
namespace {

// Copies the names out of the array that Keys fills, so the caller can sort them while it reads
// the record.
std::vector<std::string> keysOf(IBrevic* record) {
  com::ComVariant keys;
  com::check(record->Keys(keys.put()), IID_IBrevic);
  std::vector<std::string> result;
  CSafeArrayAccess access(keys);
  for (long i = 0; i < access.GetCount(); ++i) result.push_back(access.GetAt(i).toString());
  return result;
}

// Takes errno as it stands at the throw, so no call that could change it belongs between the
// failure and this.
[[noreturn]] void throwFileError(int cause) {
  throw CFileException(cause, errno, State().fileName);
}

// The file writer's and reader's failures as the handlers' file errors, with
// their reasons.
template <class Body>
auto withFileErrors(Body&& body) {
  try {
    return body();
  } catch (const files::FileError& error) {
    throw CFileException(error);
  }
}

}  // namespace

// The name goes into the shared state first, because OpenStreams and all later lookups read it
// from there. A file that cannot be opened for reading does not throw here: input_ stays empty and
// RunImport answers false.
HandleFile::HandleFile(std::string_view fileName, std::string_view displayName,
                       std::ios::openmode extraFlags)
    : displayName_(displayName), extraFlags_(extraFlags) {
  State().fileName = fileName;
  if (!HasWildcard(fileName)) OpenStreams(State().mode, State().fileName);
}

HandleFile::~HandleFile() {
  // An export that did not close its output failed: the file stays as it was.
  output_.reset();
  EndProgress();
  // The stream is held by the shared state, not by the handler; left there, it would make the next
  // handler read and write it instead of its file.
  State().stream.reset();
}

void HandleFile::OpenStreams(int mode, const std::string& name) {
  // Output waits for the first write, so that a refused target is never
  // truncated.
  if (mode == 0) OpenInput(name);
}

// A stream in the shared state wins over `path` and is read into memory whole, without
// extraFlags_. A file that fails to open gives false and leaves no input, since the old one is
// closed first.
bool HandleFile::OpenInput(const std::string& path) {
  CloseInput();
  if (State().stream) {
    const std::vector<uint8_t> bytes = com::readAllBytes(State().stream.get());
    input_ = std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end()),
                                                  std::ios::in | std::ios::binary);
  } else {
    withFileErrors([&] { files::CheckRegularFile(path); });
    auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary | extraFlags_);
    if (!file->is_open()) return false;
    input_ = std::move(file);
  }
  // The length measured here is the base for the progress percentage, for the room ReadRest sets
  // aside and for the position taken once the stream is no longer good.
  input_->seekg(0, std::ios::end);
  inputEnd_ = input_->tellg();
  input_->seekg(0, std::ios::beg);
  lineStart_ = 0;
  readPosition_ = 0;
  endReached_ = false;
  return true;
}

void HandleFile::CloseInput() { input_.reset(); }

bool HandleFile::WritesToStream() const { return State().stream != nullptr; }

// An output still open is closed first, which commits it.
bool HandleFile::OpenOutput(const std::string& path) {
  CloseOutput();
  if (WritesToStream()) {
    output_ = std::make_unique<std::ostringstream>(std::ios::out | std::ios::binary);
    return true;
  }
  output_ = withFileErrors([&] { return std::make_unique<files::ReplacingStream>(path); });
  return true;
}

void HandleFile::CloseOutput() {
  if (!output_) return;
  // Moved out before the commit, so that output_ is already empty should Commit throw and the
  // failed output goes away with this local.
  std::unique_ptr<std::ostream> output = std::move(output_);
  if (auto* file = dynamic_cast<files::ReplacingStream*>(output.get())) {
    withFileErrors([file] { file->Commit(); });
    return;
  }
  if (auto* buffer = dynamic_cast<std::ostringstream*>(output.get()); buffer && State().stream) {
    const std::string bytes = buffer->str();
    ULONG written = 0;
    com::check(State().stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written));
  }
}

bool HandleFile::OpenExportOutput() {
  // Called only for its exception; the record itself is fetched again by Write.
  RecordToWrite();  // a record that cannot be written leaves the target as it is
  return OpenOutput(State().fileName);
}

com::ComPtr<IBrevic> HandleFile::RecordToWrite() {
  com::ComPtr<IBrevic> record = FileRecord(false);
  if (!record) {
    // The base writes back only lines it read; records of the formats read
    // into items (engine files, drawings) hold none, and no other writer exists.
    const std::string name = std::filesystem::path(State().fileName).filename().string();
    throw com::ComError(E_NOTIMPL, IID_IDataConnection, CorvaneText(IDS_CANNOT_WRITE, name));
  }
  return record;
}

// Needs an open input. A last line without a line break gives false yet fills m_line and leaves
// endReached_ unset; only the call after it finds nothing, clears m_line and sets endReached_.
bool HandleFile::GetLine() {
  lineStart_ = input_->good() ? readPosition_ : inputEnd_;
  if (!std::getline(*input_, m_line)) {
    m_line.clear();
    endReached_ = true;
    return false;
  }
  // The line and its line break, which the last line may lack.
  readPosition_ += static_cast<std::streamoff>(m_line.size()) + (input_->eof() ? 0 : 1);
  // Dropped only after the position was counted: "ab" with CR LF arrives as three characters, plus
  // one for the LF makes four bytes.
  if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();
  ++lineCount_;
  return !input_->eof();
}

// Skips lines of length zero only; a line of spaces stops it. False can still come with text in
// m_line, when the last line has no line break.
bool HandleFile::GetNonEmptyLine() {
  bool more = true;
  do {
    more = GetLine();
  } while (more && m_line.empty());
  return more;
}

void HandleFile::NextLine() {
  // Both tests are needed: false alone may mean a last line without a line break, which must still
  // be handled.
  if (!GetLine() && endReached_) throw CFileException(CFileException::endOfFile, -1, State().fileName);
}

bool HandleFile::PutLine() {
  if (!output_) throwFileError(CFileException::genericException);
  *output_ << m_line << '\n';
  CheckOutput();
  ++lineCount_;
  return true;
}

std::size_t HandleFile::ReadBytes(void* buffer, std::size_t n) {
  if (!input_) return 0;
  lineStart_ = input_->good() ? readPosition_ : inputEnd_;
  input_->read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
  const auto got = static_cast<std::size_t>(input_->gcount());
  readPosition_ += static_cast<std::streamoff>(got);
  // A read that ends exactly at the end of the input does not set this; the next one does.
  if (got < n) endReached_ = true;
  return got;
}

HandleFile::Text HandleFile::ReadRest() {
  if (!input_) return {};
  const std::streamoff start = input_->good() ? readPosition_ : inputEnd_;
  // One byte more than expected, so that a file that did not grow ends at once.
  // The storage is written by the read alone: cleared first, a large file's
  // every page was written twice.
  std::size_t room = static_cast<std::size_t>(std::max<std::streamoff>(inputEnd_ - start, 0)) + 1;
  Text rest{std::make_unique_for_overwrite<char[]>(room), 0};
  {
    // Read a piece at a time into pages brought in ahead on the other allowed
    // CPUs: the read's first writes to fresh pages took most of its time.
    constexpr std::size_t piece = std::size_t{4} << 20;
    // One CPU is left to the reading thread: 8 allowed CPUs give 3 helpers, a single one gives
    // none. The block ends this object before rest.bytes can be replaced below, as it holds the
    // raw pointer.
    PagesAhead ahead(rest.bytes.get(), room, piece, std::min(allowed_cpu_count() - 1, 3));
    while (rest.size < room) {
      const std::size_t wanted = std::min(piece, room - rest.size);
      ahead.WaitFor(rest.size + wanted);
      const std::size_t got = ReadBytes(rest.bytes.get() + rest.size, wanted);
      rest.size += got;
      if (got < wanted) break;
    }
  }
  // A full buffer means the end was not seen, so room doubles until a read leaves some of it
  // unused.
  while (rest.size == room) {  // the file grew since it was opened
    room *= 2;
    auto larger = std::make_unique_for_overwrite<char[]>(room);
    std::copy_n(rest.bytes.get(), rest.size, larger.get());
    rest.bytes = std::move(larger);
    rest.size += ReadBytes(rest.bytes.get() + rest.size, room - rest.size);
  }
  // Each ReadBytes moved lineStart_ to its own piece. Set back, RestorePosition returns to the
  // start of the whole text and offsets given to UpdateProgressWithin count from there.
  lineStart_ = start;
  return rest;
}

void HandleFile::WriteBytes(const void* buffer, std::size_t n) {
  if (!output_) throwFileError(CFileException::genericException);
  output_->write(static_cast<const char*>(buffer), static_cast<std::streamsize>(n));
  CheckOutput();
}

void HandleFile::CheckOutput() {
  if (*output_) return;
  // Check throws the file writer's own reason if it has one; otherwise, and for a stream buffer,
  // the general disk error below is thrown.
  if (auto* file = dynamic_cast<files::ReplacingStream*>(output_.get()))
    withFileErrors([file] { file->Check(); });
  throwFileError(CFileException::diskFull);
}

void HandleFile::RestorePosition() {
  if (!input_) return;
  // Must come before seekg, which does nothing on a stream whose fail bit is set, as it is after a
  // short read.
  input_->clear();
  input_->seekg(lineStart_);
  readPosition_ = lineStart_;
  endReached_ = false;
}

// The key keeps eight characters by giving up letters: 42 gives "Line0042", 12345 gives
// "Lin12345".
CStdString HandleFile::LineKey(long n) {
  const std::string digits = std::to_string(n);
  CStdString key = "Line0000";
  if (digits.size() >= key.size()) return digits;
  key.replace(key.size() - digits.size(), digits.size(), digits);
  return key;
}

std::optional<long> HandleFile::LineNumberOfKey(std::string_view key) {
  const std::size_t digitsAt = key.find_first_of("0123456789");
  if (digitsAt == std::string_view::npos) return std::nullopt;
  long n = 0;
  const auto [end, error] = std::from_chars(key.data() + digitsAt, key.data() + key.size(), n);
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  // Building the key again rejects look-alikes: "Line42" yields 42, but LineKey(42) is "Line0042",
  // so it is no line key.
  if (LineKey(n) != key) return std::nullopt;
  return n;
}

void HandleFile::CreateItem(bool insert) {
  item_ = CreateBrevic();
  if (!insert) return;
  com::check(item_->put_Info(com::ComVariant(displayName_)), IID_IBrevic);
  com::ComPtr<IDispatch> asDispatch = item_.as<IDispatch>();
  // count_ rises only when the collection took the record; a failed insert is passed over and the
  // handler goes on with its own record.
  if (SUCCEEDED(State().connection->HeldItems().Insert(asDispatch.get(), 0))) ++count_;
  if (!WritesToStream()) {
    std::error_code error;
    const auto location = std::filesystem::absolute(State().fileName, error).lexically_normal();
    PutField(item_.get(), "~importLocation",
             com::ComVariant(error ? State().fileName : location.string()));
  }
}

void HandleFile::RemoveItem() {
  IBrevics& items = State().connection->HeldItems();
  LONG count = 0;
  com::check(items.get_Count(&count), IID_IBrevics);
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IDispatch> element;
    if (FAILED(items.Item(i, element.put()))) continue;
    // COM promises equal pointers for one object only on IUnknown, so both sides are asked for it
    // before comparing.
    if (element.as<IUnknown>().get() == item_.as<IUnknown>().get()) {
      com::check(items.Remove(i), IID_IBrevics);
      --count_;
      return;
    }
  }
}

void HandleFile::NotifyImported() {
  // Every record goes in at position 0, so the file just read is there.
  State().connection->NotifyItemImported(0);
}

com::ComPtr<IBrevic> HandleFile::FileRecord(bool create) {
  const std::string name = std::filesystem::path(State().fileName).filename().string();
  // A stream has no name: its lines are the record's own fields.
  if (name.empty()) return item_;
  // The key is the name without its folders. Without `create`, RecordToWrite relies on a null
  // result for a record that is not there.
  return GetParentByPath(item_.get(), name, create);
}

com::ComPtr<IBrevic> HandleFile::SubItemAt(IBrevic* record, std::string_view path, bool create) {
  if (path.empty()) return com::ComPtr<IBrevic>(record);
  CStdString key(path);
  com::ComPtr<IUnknown> holder = GetItemByPath(record, key, create);
  com::ComPtr<IBrevic> parent;
  // From here on, key is used as a field name inside the holder found, which must be a record;
  // otherwise the result is null.
  if (DispatchKind(holder.get(), &parent) != KIND_RECORD) return {};
  LONG exists = 0;
  com::check(parent->ExistsField(com::ComBSTR(key), &exists), IID_IBrevic);
  if (create && exists == 0) return NewChildItem(parent.get(), key);
  com::ComPtr<IBrevic> child;
  if (FAILED(parent->get_subItem(com::ComBSTR(key), child.put()))) return {};
  return child;
}

void HandleFile::PutFieldAt(IBrevic* record, std::string_view key, const VARIANT& value,
                            std::string_view path) {
  // Never creates: a path that leads to no record drops the value silently.
  if (com::ComPtr<IBrevic> target = SubItemAt(record, path, false)) PutField(target.get(), key, value);
}

bool HandleFile::IsListEnd(int) { return Trim(m_line).empty(); }

bool HandleFile::Prepare() { return true; }

bool HandleFile::Open() {
  SetProgressText(CorvaneText(IDS_SCANNING), 1);
  try {
    if (!Prepare()) return false;
  } catch (const CFileException& error) {
    // A file that ends while Prepare is still reading counts as opened; other causes go on to the
    // caller.
    if (error.m_cause != CFileException::endOfFile) throw;
  }
  // Otherwise the last line Prepare read could be taken for one still to be filed.
  m_line.clear();
  return true;
}

// The record exists before Open, so Prepare can already fill it, and the notice goes out only
// after Read, when the record is complete.
bool HandleFile::Scan() {
  CreateItem(true);
  if (!Open()) return false;
  Read();
  NotifyImported();
  return true;
}

// Runs once per line: the first call creates the record, later ones add to it. The end of the file
// sends the notice and is thrown on, which RunImport absorbs.
bool HandleFile::Import() {
  if (!item_) CreateItem(true);
  try {
    NextLine();
  } catch (const CFileException& error) {
    if (error.m_cause == CFileException::endOfFile) NotifyImported();
    throw;
  }
  Read();
  return true;
}

bool HandleFile::Read() {
  com::ComPtr<IBrevic> record = FileRecord(true);
  // GetLine has already counted this line, so the first one becomes "Line0001".
  PutField(record.get(), LineKey(lineCount_), com::ComVariant(m_line));
  return true;
}

bool HandleFile::Write() {
  com::ComPtr<IBrevic> record = RecordToWrite();
  // Line keys sort as text ("Lin10000" before "Line0001"): lines go out in
  // their own order, other keys after them in key order.
  std::vector<std::string> keys = keysOf(record.get());
  // Keys that are not line keys compare as equal, and the stable sort keeps them in the order Keys
  // gave.
  std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    const std::optional<long> na = LineNumberOfKey(a), nb = LineNumberOfKey(b);
    if (na && nb) return *na < *nb;
    return na.has_value() && !nb.has_value();
  });
  for (const std::string& key : keys) {
    const com::ComVariant value = FieldOf(record.get(), key);
    m_line = value.vt == VT_ERROR ? std::string() : value.toString();
    PutLine();
  }
  return false;
}

// Works on the query record in item_, looking at one line per call and at the first hit in it. An
// empty key matches nothing.
bool HandleFile::Find() {
  NextLine();
  const std::string key = FieldOf(item_.get(), "key").toString();
  const std::size_t at = key.empty() ? std::string::npos : m_line.find(key);
  if (at == std::string::npos) return false;
  const int nOccur = FieldOf(item_.get(), "nOccur").as(VT_I4).lVal;
  const int iOccur = FieldOf(item_.get(), "iOccur").as(VT_I4).lVal;
  // With nOccur 3 and iOccur 0, the first two matching lines raise iOccur to 1 and 2, and the
  // third delivers the value.
  if (iOccur + 1 < nOccur) {
    PutField(item_.get(), "iOccur", com::ComVariant(int32_t{iOccur + 1}));
    return false;
  }
  const int retrieveMode = FieldOf(item_.get(), "retrieveMode").as(VT_I4).lVal;
  CTokenizer words(std::string_view(m_line).substr(at + key.size()), " \t\n\r", false);
  CStdString value = MISSING_VALUE_TEXT;
  CStdString first, second;
  // Mode -1 takes a date and time after the key, mode 2 up to two words joined by a space, other
  // modes one word. For the key "Temp" in "Temp 20 C", mode 2 gives the text "20 C" and mode 0 the
  // number 20. With nothing usable, the missing-value text stays.
  if (retrieveMode == -1) {
    CStdString dateTime;
    if (words.GetDateTime(dateTime)) value = dateTime;
  } else if (words.First(first)) {
    value = first;
    if (retrieveMode == 2 && words.Next(second)) value += " " + second;
  }
  double number = 0;
  PutField(item_.get(), "value",
           IsNumber(value, &number) ? com::ComVariant(number) : com::ComVariant(value));
  return true;
}

bool HandleFile::RunImport(int mode) {
  if (!StartProgress(2)) return false;
  const ScopeExit endProgress([this] { EndProgress(); });
  if (!InputOpen()) return false;
  bool found = false;
  bool goOn = true;
  while (goOn && !InputAtEnd()) {
    try {
      if (mode == 1) {
        goOn = Import();
      } else {
        found = Find();
        goOn = !found;
      }
    } catch (const CFileException& error) {
      // Swallowed without ending the loop: InputAtEnd does that. An override that throws this
      // cause while its input has not run out is called again.
      if (error.m_cause != CFileException::endOfFile) throw;
    }
  }
  ProgressStep(100);
  CloseInput();
  return mode == 1 ? true : found;
}

// If Write throws, CloseOutput is not reached and nothing is committed.
bool HandleFile::RunExport() {
  if (!StartProgress(1)) return false;
  const ScopeExit endProgress([this] { EndProgress(); });
  SetProgressText(CorvaneText(IDS_WRITING), 1);
  if (!OutputOpen() && !OpenExportOutput()) return false;
  while (Write()) {
  }
  ProgressStep(100);
  CloseOutput();
  return true;
}

bool HandleFile::ExportItem(IBrevic* item, std::string_view target) {
  // Set first, since both the output and the sub-record to write are found by this name. It is not
  // put back afterwards.
  State().fileName = target;
  item_ = item;
  if (!OpenExportOutput()) return false;
  Write();
  CloseOutput();
  return true;
}

bool HandleFile::StartProgress(int mode) {
  // Without a dialog the run still counts as started; false, which stops the caller, comes only
  // from a failed Create.
  if (State().noProgress) {
    EndProgress();
    return true;
  }
  CStdString title;
  if (mode == 1) title = CorvaneText(IDS_EXPORTING, State().fileName);
  if (mode == 2) title = CorvaneText(IDS_IMPORTING, State().fileName);
  cancelled_ = stopAll_ = false;
  progress_ = std::make_unique<ProgressDialog>(title, "", "");
  return progress_->Create();
}

void HandleFile::SetProgressText(std::string_view text, int line) {
  if (progress_) progress_->SetDescription(line, text);
}

bool HandleFile::ProgressStep(double percent) {
  const int key = PumpMessages('S');
  // Bit 4 cancels, and bit 2 beside it also asks to stop everything. Dropping the dialog skips the
  // block below, which would overwrite both flags.
  if ((key & 4) != 0) {
    cancelled_ = true;
    stopAll_ = (key & 2) != 0;
    progress_.reset();
  }
  if (progress_ && !cancelled_) {
    if (!progress_->Cancelled()) progress_->SetPosition(static_cast<int>(percent));
    // Asked again after SetPosition, so a cancel that arrives during this step already counts.
    cancelled_ = progress_->Cancelled();
    stopAll_ = progress_->ShiftAtCancel();
  }
  return !cancelled_;
}

int HandleFile::UpdateProgress() { return UpdateProgressWithin(0); }

// After -1, stopAll_ makes later calls answer 1, so what was read can still be worked through; a
// caller must act on -1 or 0 when it comes. With 2000 bytes, lineStart_ 500 and offset 500 show 50
// percent; an empty input shows 100.
int HandleFile::UpdateProgressWithin(std::size_t offset) {
  if (!progress_ || !input_ || stopAll_) return 1;
  const double percent = inputEnd_ > 0 ? 100.0 * static_cast<double>(lineStart_ + static_cast<std::streamoff>(offset)) /
                                             static_cast<double>(inputEnd_)
                                       : 100.0;
  if (ProgressStep(percent)) return 1;
  return stopAll_ ? -1 : 0;
}

void HandleFile::EndProgress() { progress_.reset(); }

}  // namespace corvane
