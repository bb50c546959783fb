/*
 * Imports files into a held collection of records, exports records to files, looks up values in
 * the current file and keeps settings in an XML file. Import, Export and Find pass through
 * Exclusive, which claims the shared State() for one connection and clears its handler and stream
 * afterwards. Inside that claim CreateHandler sets up a handler, CurrentHandler does the work and
 * DeleteHandler ends it, while a CFileException becomes an error result. Handlers reach back
 * through ConnectionSink for the records, for messages and for the ItemImported event; messages
 * are gathered and shown together once the handler has ended.
 */
#include "CDataConnection.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "CorvaneText.h"
#include "handlers/HandlerFactory.h"
#include "RecordFields.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/stream.h"
#include "corvane_strings.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DataErrors.h"
#include "data_util/DataFormats.h"
#include "data_util/VariantHelpers.h"
#include "data_util/XmlDocuments.h"
#include "files/reading_file.h"
#include "shared/atlwfile.h"
#include "shared/util_dialog.h"
#include "shared/util_path.h"
#include "shared/util_resource.h"
#include "shared/util_text.h"
#include "ui/MessageBoxTypes.h"

namespace corvane {
namespace {

// "Import Vorn Target File": what a file chooser of the connection is for.
CStdString ChooserTitle(std::string_view verb, std::string_view format) {
  CStdString title(verb);
  AppendListItem(title, " ", FormatDisplayName(format));
  return title;
}

// The files a name or pattern names, in name order, each with the name's
// folder in front.
std::vector<std::string> matchingFiles(const std::string& spec) {
  const std::filesystem::path path(spec);
  const std::string folder = path.parent_path().string();
  const std::string pattern = path.filename().string();
  std::vector<std::string> names;
  std::error_code error;
  // With the error argument, a folder that is missing or cannot be opened gives an empty range
  // instead of an exception, and the caller then reports that no file matched.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string entryName = entry.path().filename().string();
    if (entry.is_regular_file(error) && WildcardMatch(pattern, entryName)) names.push_back(entryName);
  }
  // Directory order is unspecified; sorting makes the import order, and so the order of the
  // records, repeatable.
  std::sort(names.begin(), names.end());
  for (std::string& found : names) found = folder.empty() ? found : folder + "/" + found;
  return names;
}

bool isShowProgress(BSTR name) {
  return strcasecmp(com::ComBSTR(name).str().c_str(), "ShowProgress") == 0;
}

bool isSettingSection(BSTR section) {
  return com::ComBSTR(section).str().find('/') == std::string::npos;
}

// Fetches the element as IDispatch and asks it for IBrevic. Both steps go through com::check, so
// callers use the result without a null test.
com::ComPtr<IBrevic> recordAt(IBrevics& items, LONG index) {
  com::ComPtr<IDispatch> element;
  com::check(items.Item(index, element.put()), IID_IBrevics);
  com::ComPtr<IBrevic> record;
  com::check(element->QueryInterface(IID_IBrevic, record.putVoid()), IID_IBrevic);
  return record;
}

LONG countOf(IBrevics& items) {
  LONG count = 0;
  com::check(items.get_Count(&count), IID_IBrevics);
  return count;
}

// The answer to a call that would disturb the operation running.
HRESULT refusedWhileRunning() {
  return com::reportError(E_UNEXPECTED, IID_IDataConnection, CorvaneText(IDS_BUSY));
}

// Reports that a file name or pattern matched no file to import; a name
// without wildcards that names something else than a regular file (a named
// pipe, a folder) says what.
HRESULT reportNoFile(const std::string& spec) {
  try {
    if (!HasWildcard(spec)) files::CheckRegularFile(spec);
  } catch (const files::FileError& error) {
    return ThrowErrorFile(error);
  }
  return ThrowErrorFile(CFileException::fileNotFound, spec);
}

// Reports the file error of a handler and ends the handler.
HRESULT reportFileError(const CFileException& error) {
  // The error is built from the current file name while the handler still exists; only then is the
  // handler ended.
  const HRESULT hr = ThrowErrorFile(error.m_cause, State().fileName, error.m_reason);
  DeleteHandler();
  return hr;
}

}  // namespace

// The held collection starts empty rather than null, so NewItem and Import work before any
// put_Items.
CDataConnection::CDataConnection()
    : events_(addConnectionPoint(DIID__IDataConnectionEvents)), items_(CreateBrevics()) {}

CDataConnection::~CDataConnection() {
  // Clears the shared pointer only if it names this object, so destroying an idle connection does
  // not end another one's claim.
  if (State().connection == this) State().connection = nullptr;
}

// A second call is refused even on the same object, for instance from an ItemImported sink.
// com::guarded turns a thrown error into a result, so the cleanup below still runs. The handler
// and stream go before the claim is released, and the next operation starts with neither.
template <class Body>
HRESULT CDataConnection::Exclusive(Body&& body) {
  if (State().connection != nullptr)
    return refusedWhileRunning();
  State().connection = this;
  const HRESULT hr = com::guarded(std::forward<Body>(body));
  DeleteHandler();
  State().stream.reset();
  State().connection = nullptr;
  return hr;
}

// Throws when put_Items has left no collection, so it has to be called under com::guarded, as
// Exclusive and NewItem do.
IBrevics& CDataConnection::HeldItems() {
  if (!items_) throw com::ComError(E_POINTER, IID_IDataConnection);
  return *items_;
}

// Messages are joined by a tab: "a" and then "b" wait as "a", tab, "b".
void CDataConnection::AddMessage(std::string_view text) {
  if (!pendingMessage_.empty()) pendingMessage_ += '\t';
  pendingMessage_ += text;
}

int CDataConnection::ShowMessages(std::string_view text, std::string_view caption, unsigned type) {
  if (pendingMessage_.empty()) return IDOK;
  // The waiting text is taken out and cleared before the box opens, so a message added while the
  // box is up waits for the next one. A closing text is set off by two tabs.
  std::string message = std::move(pendingMessage_);
  pendingMessage_.clear();
  if (!text.empty()) message += "\t\t" + std::string(text);
  return MessageBoxStr(message, caption, type);
}

void CDataConnection::NotifyItemImported(long index) {
  events_.fire(corvane::dispid::ItemImported, {com::ComVariant(static_cast<int32_t>(index))});
}

// Has to run inside Exclusive, which drops the stream set here when the operation ends. An object
// without IStream leaves the stream null, and the operation goes on with an empty name. A value
// that gives no text falls back to the current file name.
CStdString CDataConnection::ReadFileSpec(const VARIANT& fileSpec) {
  if (com::ComPtr<IUnknown> object = ObjectFromVariant<IUnknown>(fileSpec)) {
    object->QueryInterface(IID_IStream, State().stream.putVoid());
    return {};
  }
  return VariantToString(fileSpec, State().fileName);
}

HRESULT CDataConnection::get_Items(IBrevics** ppItems) {
  if (!ppItems) return E_POINTER;
  *ppItems = nullptr;
  if (!items_) return E_POINTER;
  return items_->QueryInterface(IID_IBrevics, reinterpret_cast<void**>(ppItems));
}

HRESULT CDataConnection::put_Items(IBrevics* newVal) {
  // A running handler works on the collection that HeldItems returns by reference, so it must not
  // be exchanged meanwhile.
  if (State().connection != nullptr)
    return refusedWhileRunning();
  com::ComPtr<IBrevics> items;
  // The result is not checked: a null argument or an object without IBrevics leaves no collection,
  // and get_Items then answers E_POINTER.
  if (newVal) newVal->QueryInterface(IID_IBrevics, items.putVoid());
  items_ = items;
  return S_OK;
}

HRESULT CDataConnection::NewItem(IBrevic** ppItem) {
  if (!ppItem) return E_POINTER;
  *ppItem = nullptr;
  return com::guarded([&] {
    com::ComPtr<IBrevic> record = CreateBrevic();
    // Inserting at position 0 keeps the newest record first, which is also the record that Export
    // writes for a plain file name.
    const HRESULT hr = HeldItems().Insert(record.as<IDispatch>().get(), 0);
    *ppItem = record.detach();
    return hr;
  });
}

HRESULT CDataConnection::Test(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) {
  // The flag is shared by the whole process, so its earlier value is put back whatever Import
  // returns.
  const bool noProgress = State().noProgress;
  State().noProgress = true;
  const HRESULT hr = Import(fileSpec, dataFormat, pCount);
  State().noProgress = noProgress;
  return hr;
}

HRESULT CDataConnection::get_fileName(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = com::ComBSTR(State().fileName).detach();
  return S_OK;
}

HRESULT CDataConnection::put_fileName(BSTR newVal) {
  // Error reports of a running operation read the current file name, so it may not be changed from
  // outside until that operation ends.
  if (State().connection != nullptr)
    return refusedWhileRunning();
  State().fileName = com::ComBSTR(newVal).str();
  return S_OK;
}

HRESULT CDataConnection::Import(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) {
  return CountedTransfer(&CDataConnection::ImportFiles, fileSpec, dataFormat, pCount);
}

HRESULT CDataConnection::Export(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) {
  return CountedTransfer(&CDataConnection::ExportRecords, fileSpec, dataFormat, pCount);
}

HRESULT CDataConnection::CountedTransfer(Transfer transfer, const VARIANT& fileSpec,
                                         const VARIANT& dataFormat, LONG* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = 0;
  // The count lives outside the guarded body, so what was added before a failure still reaches the
  // caller along with the error code.
  LONG count = 0;
  const HRESULT hr = Exclusive([&] {
    return (this->*transfer)(ReadFileSpec(fileSpec), VariantToString(dataFormat, ""), count);
  });
  *pCount = count;
  return hr;
}

HRESULT CDataConnection::ImportFiles(CStdString spec, const CStdString& format, LONG& count) {
  HRESULT hr = S_OK;
  std::vector<std::string> files;
  // A stream needs no file search: the loop below runs once, with the empty text as its path.
  if (State().stream) {
    files.push_back(spec);
  } else {
    // A plain name goes through FullPath, and an empty answer ends the import with S_FALSE and a
    // count of 0. A pattern goes straight to the folder search.
    if (!HasWildcard(spec)) {
      spec = FullPath(spec, 1, FilterFromFormat(format), ChooserTitle("Import", format));
      if (spec.empty()) return S_FALSE;
    }
    files = matchingFiles(spec);
    if (files.empty()) hr = reportNoFile(spec);
  }
  for (const std::string& path : files) {
    try {
      // Each file gets its own handler, and a count is added only when RunImport succeeds.
      CreateHandler(0, path, format);
      if (CurrentHandler()->RunImport(1)) count += CurrentHandler()->Count();
      DeleteHandler();
    } catch (const CFileException& error) {
      // The first file error stops the import. If the second of three files fails, the first stays
      // imported and counted and the third is not opened.
      hr = reportFileError(error);
      break;
    }
  }
  ShowMessages("", " - Import", MB_OK);
  return hr;
}

HRESULT CDataConnection::ExportRecords(CStdString spec, const CStdString& format, LONG& count) {
  HRESULT hr = S_OK;
  CStdString folder, name;
  // For a stream the folder and name stay empty, so no pattern applies and the record at position
  // 0 is written.
  if (!State().stream) {
    if (!HasWildcard(spec)) {
      spec = FullPath(spec, 0, FilterFromFormat(format), ChooserTitle("Export", format));
      if (spec.empty()) return S_FALSE;
    }
    SplitFolderFile(spec.c_str(), folder, name);
    if (!folder.empty() && !CreateDirectoryPath(folder)) return S_FALSE;
    spec = folder.empty() ? name : folder + "/" + name;
  }
  try {
    CreateHandler(1, spec, format);
    if (HasWildcard(name)) {
      hr = ExportMatching(folder, name, count);
    } else if (countOf(HeldItems()) > 0) {
      HandleFile& handler = *CurrentHandler();
      handler.SetItem(recordAt(HeldItems(), 0).get());
      if (handler.RunExport()) handler.AddCount(1);
      count += handler.Count();
    }
    DeleteHandler();
  } catch (const CFileException& error) {
    hr = reportFileError(error);
  }
  ShowMessages("", " - Export", MB_OK);
  return hr;
}

// Uses one handler for all matching records. With pattern "*.txt" and folder "out", a record
// imported from "/data/a.txt" goes to "out/a.txt", while one from "/data/b.csv" is passed over.
HRESULT CDataConnection::ExportMatching(const CStdString& folder, const CStdString& pattern,
                                        LONG& count) {
  HRESULT hr = S_OK;
  HandleFile& handler = *CurrentHandler();
  // The size is read anew in each round, and a failed write ends the loop through hr.
  for (LONG i = 0; i < countOf(HeldItems()) && SUCCEEDED(hr); ++i) {
    com::ComPtr<IBrevic> record = recordAt(HeldItems(), i);
    const com::ComVariant location = FieldOf(record.get(), "~importLocation");
    if (location.vt == VT_ERROR) continue;  // nothing to match a pattern against
    const std::string importName = std::filesystem::path(location.toString()).filename().string();
    if (!WildcardMatch(pattern, importName)) continue;
    const std::string target = folder.empty() ? importName : folder + "/" + importName;
    // The target is noted in the record before the write, so it stays there even if the write
    // fails.
    PutField(record.get(), "~exportLocation", com::ComVariant(target));
    try {
      if (handler.ExportItem(record.get(), target)) handler.AddCount(1);
    } catch (const CFileException& error) {
      // Caught here and not in ExportRecords, so that the count of records already written is
      // still passed on below.
      hr = ThrowErrorFile(error.m_cause, State().fileName, error.m_reason);
    }
  }
  count = handler.Count();
  return hr;
}

HRESULT CDataConnection::Find(VARIANT nOccur, BSTR key, VARIANT retrieveMode, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  // Cleared at once, so VT_EMPTY with S_OK means not found; this requires an initialised variant
  // from the caller. An occurrence below 1 can match nothing and returns before any file is
  // opened.
  VariantClear(pVal);
  const int n = VariantToInt(nOccur, 1);
  if (n < 1) return S_OK;
  const int mode = VariantToInt(retrieveMode, 1);
  return Exclusive([&] { return FindValue(n, key, mode, *pVal); });
}

HRESULT CDataConnection::FindValue(int nOccur, BSTR key, int retrieveMode, VARIANT& value) {
  // A copy, because creating a handler may change the current file name.
  const std::string fileName = State().fileName;
  if (!std::filesystem::is_regular_file(fileName))
    return ThrowErrorFile(CFileException::fileNotFound, fileName);
  HRESULT hr = S_OK;
  try {
    CreateHandler(0, fileName, "");
    HandleFile& handler = *CurrentHandler();
    handler.CreateItem(false);
    IBrevic* query = handler.Item();
    // The handler's own record carries the question and the answer: key, wanted occurrence, a
    // running count from 0 and the mode go in, and "value" comes out. RunImport gets 2 here where
    // Import passes 1.
    PutField(query, "key", com::ComVariant(key));
    PutField(query, "nOccur", com::ComVariant(int32_t{nOccur}));
    PutField(query, "iOccur", com::ComVariant(int32_t{0}));
    PutField(query, "retrieveMode", com::ComVariant(int32_t{retrieveMode}));
    // The value is taken before DeleteHandler, since the query is a borrowed pointer to the
    // handler's item. Find has already emptied the target, so overwriting it loses nothing.
    if (handler.RunImport(2)) value = FieldOf(query, "value").detach();
    DeleteHandler();
  } catch (const CFileException& error) {
    hr = reportFileError(error);
  }
  ShowMessages("", " - Find", MB_OK);
  return hr;
}

HRESULT CDataConnection::get_Setting(BSTR section, BSTR key, VARIANT defaultValue, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  if (!isSettingSection(section)) return E_FAIL;
  return com::guarded([&]() -> HRESULT {
    // The result starts as the default, so a current file name that names no regular file answers
    // with it.
    com::ComVariant result(defaultValue);
    const std::string& fileName = State().fileName;
    if (std::filesystem::is_regular_file(fileName)) {
      // A damaged file holds settings that cannot be read: not the defaults.
      com::ComPtr<IXMLDOMDocument> document;
      if (!LoadXMLFile(document, fileName))
        return com::reportError(E_FAIL, IID_IDataConnection, CorvaneText(IDS_SETTINGS_NOT_XML, fileName));
      GetSetting(document.get(), com::ComBSTR(section).str(), com::ComBSTR(key).str(), result,
                 defaultValue);
    }
    // The caller's variant is replaced only on success; after an error it keeps its former
    // content.
    VariantClear(pVal);
    *pVal = result.detach();
    return S_OK;
  });
}

HRESULT CDataConnection::put_Setting(BSTR section, BSTR key, VARIANT, VARIANT newVal) {
  if (!isSettingSection(section)) return E_FAIL;
  return com::guarded([&]() -> HRESULT {
    const std::string fileName = State().fileName;
    // A file that does not exist yet starts from this new document; an existing one is loaded over
    // it, so its other settings are kept.
    com::ComPtr<IXMLDOMDocument> document = NewXMLDocument();
    // The current file name follows every handler, so it may name a data
    // file: only an XML document or a new file is written.
    if (FileExists(fileName) && !LoadXMLFile(document, fileName))
      return com::reportError(E_FAIL, IID_IDataConnection,
                              CorvaneText(IDS_SETTINGS_NOT_XML, fileName));
    // A refused setting returns before the save, so the file is not touched.
    if (!PutSetting(document.get(), com::ComBSTR(section).str(), com::ComBSTR(key).str(), newVal))
      return E_INVALIDARG;
    return document->save(com::ComBSTR(fileName));
  });
}

HRESULT CDataConnection::get_Property(BSTR name, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  VariantClear(pVal);
  if (isShowProgress(name)) {
    pVal->vt = VT_BOOL;
    // The state holds the opposite of the property, so noProgress true reads as VARIANT_FALSE. An
    // unknown name leaves VT_EMPTY and still gives S_OK.
    pVal->boolVal = State().noProgress ? VARIANT_FALSE : VARIANT_TRUE;
  }
  return S_OK;
}

HRESULT CDataConnection::put_Property(BSTR name, VARIANT newVal) {
  if (!isShowProgress(name)) return S_OK;
  com::ComVariant shown;
  // Values of other types are converted first: the number 0 turns progress off and 1 turns it on.
  // A value that cannot be converted leaves the flag unchanged.
  if (FAILED(VariantChangeType(&shown, &newVal, 0, VT_BOOL))) return E_INVALIDARG;
  State().noProgress = shown.boolVal == VARIANT_FALSE;
  return S_OK;
}

}  // namespace corvane
