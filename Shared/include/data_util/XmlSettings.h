#pragma once

#include <string_view>

#include "com/ptr.h"
#include "data_util/XmlNode.h"
#include "shared/Tokenizer.h"
#include "shared/stdstring.h"

// The file names of the data layer's embedded resources, read from its
// embedded resource header (IDR_RESOURCES: "#define <name> <id>" lines) and
// template listing (IDR_TEMPLATES: "<name> RCDATA DISCARDABLE "<path>"").
class CResourceFiles {
public:
  CResourceFiles();
  virtual ~CResourceFiles() = default;

  // The lower-cased file name of the resource `id`; empty when the header or
  // the listing does not name it. The folder of its listed path is kept.
  CStdString FileNameOf(int id);
  // The lower-cased path of one listing line: its fourth word without quotes.
  CStdString FileNameOfLine(std::string_view line);
  const CStdString& ListedFolder() const { return fp_; }

private:
  CTokenizer headerLines_;
  CTokenizer scriptLines_;
  CTokenizer words_;
  CStdString fp_;
  CStdString fileName_;
};

// A module's settings: an XML document kept in "settings.xml" beside the
// module, or in a file named by the caller. A missing file gives the embedded
// default (IDR_SETTINGS), which is written to the file when the store goes. A
// file that does not parse is never overwritten: the default is used in
// memory and a trace line says why. A valid file is only read.
class CXmlSettings : public CResourceFiles {
public:
  // Loads from `fileName`, or from the default path for null.
  explicit CXmlSettings(const char* fileName = nullptr);
  ~CXmlSettings() override;
  CXmlSettings(const CXmlSettings&) = delete;
  CXmlSettings& operator=(const CXmlSettings&) = delete;

  // Loads the document from `fileName` (the default path for null); false,
  // leaving no document, when the file is missing or does not parse.
  bool Load(const char* fileName);
  IXMLDOMDocument* Document() const { return document_.get(); }
  // The folder of the module holding the store, and the settings file's path.
  const CStdString& Folder() const { return folder_; }
  const CStdString& SettingsPath() const { return settingsPath_; }

private:
  CStdString folder_;
  CStdString settingsPath_;
  com::ComPtr<IXMLDOMDocument> document_;
  bool fromDefault_ = false;
};

// Opens this module's settings store once, from the default path; it saves at
// process exit (modules are never unloaded). Every module holding the data
// layer has a store of its own.
CXmlSettings& OpenModuleSettings();
// This module's settings store; null until it was opened.
CXmlSettings* ModuleSettings();
