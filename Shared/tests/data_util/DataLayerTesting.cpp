#include "DataLayerTesting.h"

#include <unistd.h>

#include <filesystem>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/registry.h"

namespace data_util::testing {

void registerBrevicModule() {
  static const bool registered = [] {
    const auto registry = std::filesystem::temp_directory_path() /
                          ("data-util-test-" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(registry);
    com::setRegistryPath(registry.string());
    const bool done = com::registerModule(BREVIC_MODULE_PATH) == S_OK;
    std::atexit([] { std::filesystem::remove(com::registryPath()); });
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

HRESULT FakeNode::get_xml(BSTR* xml) {
  *xml = com::allocBstr(std::string_view(xml_));
  return S_OK;
}

HRESULT FakeNode::cloneNode(VARIANT_BOOL, IXMLDOMNode** clone) {
  ++clones_;
  *clone = com::makeObject<FakeNode>(xml_).detach();
  return S_OK;
}

}  // namespace data_util::testing
