/*
 * Finds the file name of an embedded resource by searching two resource texts, and keeps a
 * settings document loaded from disk. When that file is missing or does not parse, the embedded
 * default document takes its place, and the destructor writes the default out if the file is still
 * missing. One shared instance lives in a function-local static: OpenModuleSettings makes it on
 * first use and ModuleSettings merely looks at it.
 */
#include "data_util/XmlSettings.h"

#include <cctype>
#include <memory>

#include "data_util/Environment.h"
#include "data_util/Viewing.h"
#include "data_util/XmlDocuments.h"
#include "com/com_bstr.h"
#include "shared/util_path.h"
#include "shared/util_text.h"
#include "shared/util_trace.h"

CResourceFiles::CResourceFiles()
    : headerLines_("", "\r\n", false), scriptLines_("", "\r\n", false), words_("", " \t", false) {
  LoadResourceText(IDR_RESOURCES, headerLines_);
  LoadResourceText(IDR_TEMPLATES, scriptLines_);
}

namespace {

// The first line of the tokenizer that holds `text`; false when none does.
bool firstLineHolding(CTokenizer& lines, std::string_view text, CStdString& line) {
  // The tokenizers are kept between lookups, so each search rewinds first; otherwise it would go
  // on from where the last one stopped.
  lines.Reset();
  while (lines.Next(line))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

// Two lookups in a row: the id's decimal text finds a header line, the name on it finds a script
// line, and that line gives the path. A miss at either step returns the fileName_ cleared at the
// start, so empty.
CStdString CResourceFiles::FileNameOf(int id) {
  fileName_.clear();
  CStdString line;
  if (!firstLineHolding(headerLines_, IntToStr(id), line)) return fileName_;
  words_.SetText(line);
  const CStdString name = words_.GetTokens(2);
  if (name.empty() || !firstLineHolding(scriptLines_, name, line)) return fileName_;
  const CStdString path = FileNameOfLine(line);
  SplitFolderFile(path.c_str(), fp_, fileName_);
  return fileName_;
}

CStdString CResourceFiles::FileNameOfLine(std::string_view line) {
  words_.SetText(line);
  CStdString path = words_.GetTokens(4);
  // Drops the first and last character, the quotes around a path: a token of 7 characters such as
  // "a.xml" with its quotes becomes Mid(1, 5).
  path = path.size() >= 2 ? path.Mid(1, path.GetLength() - 2) : CStdString();
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

CXmlSettings::CXmlSettings(const char* fileName) : folder_(ModuleFolder()) {
  if (Load(fileName)) return;
  if (FileExists(settingsPath_))
    TraceFormat("Settings", "c",
                settingsPath_ + " does not parse: the default settings are used, the file is kept");
  document_ = Load_XML(IDR_SETTINGS);
  fromDefault_ = true;
}

CXmlSettings::~CXmlSettings() {
  // Only a file that did not exist is written, so no user's file is lost.
  if (!fromDefault_ || !document_ || settingsPath_.empty() || FileExists(settingsPath_)) return;
  if (FAILED(document_->save(com::ComBSTR(settingsPath_))))
    TraceFormat("Settings", "c", "cannot write " + settingsPath_);
}

bool CXmlSettings::Load(const char* fileName) {
  if (fileName != nullptr) {
    settingsPath_ = fileName;
  } else {
    CStdString folder = folder_, file = FileNameOf(IDR_SETTINGS);
    settingsPath_ = file.empty() ? CStdString() : SplitFolderFile(nullptr, folder, file);
  }
  return LoadXMLFile(document_, settingsPath_);
}

namespace {

std::unique_ptr<CXmlSettings>& storeSlot() {
  static std::unique_ptr<CXmlSettings> store;
  return store;
}

}  // namespace

CXmlSettings& OpenModuleSettings() {
  std::unique_ptr<CXmlSettings>& store = storeSlot();
  if (!store) store = std::make_unique<CXmlSettings>();
  return *store;
}

// Null until OpenModuleSettings has run; callers must check.
CXmlSettings* ModuleSettings() { return storeSlot().get(); }
