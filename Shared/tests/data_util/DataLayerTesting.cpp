#include "DataLayerTesting.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/registry.h"
#include "data_util/data_util.h"

namespace data_util::testing {

void registerBrevicModule() {
  static const bool registered = [] {
    const auto registry = std::filesystem::temp_directory_path() /
                          ("data-util-test-" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(registry);
    com::setRegistryPath(registry.string());
    const bool done = com::registerModule(BREVIC_MODULE_PATH) == S_OK;
    std::atexit([] {
      std::filesystem::remove(com::registryPath());
      std::filesystem::remove(com::registryPath() + ".lock");
    });
    return done;
  }();
  ASSERT_TRUE(registered);
}

com::ComVariant field(IBrevic* record, const std::string& key) {
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()));
  return value;
}

bool hasField(IBrevic* record, const std::string& key) {
  LONG exists = 0;
  com::check(record->ExistsField(com::ComBSTR(key), &exists));
  return exists != 0;
}

void setField(IBrevic* record, const std::string& key, const com::ComVariant& value) {
  com::check(record->put_Field(com::ComBSTR(key), value));
}

long sizeOf(IBrevic* record) {
  LONG size = 0;
  com::check(record->get_Size(&size));
  return size;
}

long countOf(IBrevics* collection) {
  LONG count = 0;
  com::check(collection->get_Count(&count));
  return count;
}

com::ComPtr<IBrevic> itemAt(IBrevics* collection, long index) {
  com::ComPtr<IDispatch> item;
  com::check(collection->Item(index, item.put()));
  return item.as<IBrevic>();
}

com::ComPtr<IBrevic> subItem(IBrevic* record, const std::string& key) {
  com::ComPtr<IBrevic> item;
  if (FAILED(record->get_subItem(com::ComBSTR(key), item.put()))) return nullptr;
  return item;
}

bool sameObject(IUnknown* a, IUnknown* b) {
  return com::ComPtr<IUnknown>(a).isSameObject(com::ComPtr<IUnknown>(b));
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "data-util-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() { std::filesystem::remove_all(path_); }

com::ComPtr<IXMLDOMElement> elementOf(const char* xml) {
  const auto document = NewXMLDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  com::check(document->loadXML(com::ComBSTR(xml), &ok));
  com::ComPtr<IXMLDOMElement> root;
  com::check(document->get_documentElement(root.put()));
  return root;
}

com::ComPtr<IXMLDOMDocument> parsedDocument(const char* xml) {
  auto document = NewXMLDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(S_OK, document->loadXML(com::ComBSTR(xml), &ok));
  EXPECT_EQ(VARIANT_TRUE, ok) << xml;
  return document;
}

std::string xmlOf(IXMLDOMNode* node) {
  com::ComBSTR xml;
  com::check(node->get_xml(xml.put()));
  return xml.str();
}

}  // namespace data_util::testing
