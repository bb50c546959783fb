#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/ptr.h"
#include "data_util/XmlNode.h"

namespace data_util::testing {

// Records and collections come from the Brevic module through the class
// registry, as in every deliverable: the module is registered into a registry
// file of this test run before the first test.
void registerBrevicModule();

class WithBrevicModule : public ::testing::Test {
protected:
  void SetUp() override { registerBrevicModule(); }
};

// The field's value; VT_ERROR when it is missing.
com::ComVariant field(IBrevic* record, const std::string& key);
bool hasField(IBrevic* record, const std::string& key);
void setField(IBrevic* record, const std::string& key, const com::ComVariant& value);
long sizeOf(IBrevic* record);
long countOf(IBrevics* collection);
com::ComPtr<IBrevic> itemAt(IBrevics* collection, long index);
com::ComPtr<IBrevic> subItem(IBrevic* record, const std::string& key);
bool sameObject(IUnknown* a, IUnknown* b);

// A record of another implementation than the module's: it answers IBrevic
// alone, not the module's access to many fields at once, and keeps its fields
// in a module record.
com::ComPtr<IBrevic> foreignRecord();

// A new empty folder of its own in the temporary folder, removed with its
// content at the end of the scope.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// The root element of a new document parsed from the text.
com::ComPtr<IXMLDOMElement> elementOf(const char* xml);
// A new document parsed from the text; the test fails when it is not well formed.
com::ComPtr<IXMLDOMDocument> parsedDocument(const char* xml);
// The node's XML text.
std::string xmlOf(IXMLDOMNode* node);

}  // namespace data_util::testing
