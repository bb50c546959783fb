/*
 * Gives the data layer tests short helpers over the record, collection and XML interfaces: keys go
 * in as plain strings, and most HRESULTs pass through com::check, so a test reads results and not
 * codes. Records can only be created once the module is registered, which happens once per process
 * through a static local in registerBrevicModule. The fixture calls that function before each
 * test, and foreignRecord calls it for itself. Temporary folders and XML parsed from literals
 * supply the other inputs.
 */
#include "DataLayerTesting.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/object.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"
#include "data_util/data_util.h"

namespace data_util::testing {

namespace {

// Forwards the IBrevic members to a module record, so values, errors and stored children are those
// of the module, while the object's own identity stays separate. Code that looks for more than
// IBrevic on it has to fall back to single field calls.
class ForeignRecord : public com::Object<IBrevic> {
public:
  // CreateBrevic works through the registry, so the module has to be registered before the
  // constructor runs; foreignRecord keeps that order.
  ForeignRecord() : inner_(CreateBrevic()) {}

  // The dispatch part is a stub: zero type infos are reported, and access by name or by DISPID
  // answers E_NOTIMPL.
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT get_Field(BSTR key, VARIANT* pVal) override { return inner_->get_Field(key, pVal); }
  HRESULT put_Field(BSTR key, VARIANT newVal) override { return inner_->put_Field(key, newVal); }
  HRESULT ExistsField(BSTR key, LONG* pVal) override { return inner_->ExistsField(key, pVal); }
  HRESULT get_Size(LONG* pVal) override { return inner_->get_Size(pVal); }
  HRESULT Remove(BSTR key) override { return inner_->Remove(key); }
  HRESULT tokens(BSTR key, SHORT* pVal) override { return inner_->tokens(key, pVal); }
  HRESULT get_Token(SHORT index, BSTR key, VARIANT endIndex, BSTR* pVal) override {
    return inner_->get_Token(index, key, endIndex, pVal);
  }
  HRESULT put_Token(SHORT index, BSTR key, VARIANT endIndex, BSTR newVal) override {
    return inner_->put_Token(index, key, endIndex, newVal);
  }
  HRESULT get_subItem(BSTR key, IBrevic** pVal) override { return inner_->get_subItem(key, pVal); }
  HRESULT putref_subItem(BSTR key, IBrevic* newVal) override {
    return inner_->putref_subItem(key, newVal);
  }
  HRESULT newSubItem(BSTR key, IBrevic** pVal) override { return inner_->newSubItem(key, pVal); }
  HRESULT SubItemKeys(VARIANT* pVal) override { return inner_->SubItemKeys(pVal); }
  HRESULT Keys(VARIANT* pVal) override { return inner_->Keys(pVal); }
  HRESULT diag(SHORT indent) override { return inner_->diag(indent); }
  HRESULT SaveAs(BSTR fileName) override { return inner_->SaveAs(fileName); }
  HRESULT LoadFrom(BSTR fileName, VARIANT* pKey) override { return inner_->LoadFrom(fileName, pKey); }
  HRESULT get_subCollection(BSTR key, IBrevics** pVal) override {
    return inner_->get_subCollection(key, pVal);
  }
  HRESULT putref_subCollection(BSTR key, IBrevics* newVal) override {
    return inner_->putref_subCollection(key, newVal);
  }
  HRESULT newSubCollection(BSTR key, IBrevics** pVal) override {
    return inner_->newSubCollection(key, pVal);
  }
  HRESULT get_ValueAt(LONG index, VARIANT* pVal) override { return inner_->get_ValueAt(index, pVal); }
  HRESULT get_KeyAt(LONG index, BSTR* pVal) override { return inner_->get_KeyAt(index, pVal); }
  HRESULT RemoveAll() override { return inner_->RemoveAll(); }
  HRESULT get_Node(VARIANT* pVal) override { return inner_->get_Node(pVal); }
  HRESULT put_Node(VARIANT newVal) override { return inner_->put_Node(newVal); }
  HRESULT get_Info(VARIANT* pVal) override { return inner_->get_Info(pVal); }
  HRESULT put_Info(VARIANT newVal) override { return inner_->put_Info(newVal); }
  HRESULT Test(INT mode, VARIANT* pVal) override { return inner_->Test(mode, pVal); }
  HRESULT Variant(VARIANT* pVal) override { return inner_->Variant(pVal); }

private:
  com::ComPtr<IBrevic> inner_;
};

}  // namespace

com::ComPtr<IBrevic> foreignRecord() {
  registerBrevicModule();
  return com::makeObject<ForeignRecord>().as<IBrevic>();
}

// The static initialiser runs once, and later calls only assert its stored result again. The
// function returns void because ASSERT_TRUE needs that; a failure during SetUp keeps the test body
// from running.
void registerBrevicModule() {
  static const bool registered = [] {
    // The process id keeps test programs that run side by side from sharing a registry. A file
    // left over under a reused id is removed first.
    const auto registry = std::filesystem::temp_directory_path() /
                          ("data-util-test-" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(registry);
    // The path has to be set before registerModule, which would otherwise write to another
    // registry.
    com::setRegistryPath(registry.string());
    const bool done = com::registerModule(BREVIC_MODULE_PATH) == S_OK;
    // atexit takes a plain function pointer, so the lambda captures nothing and asks
    // com::registryPath() for the path again.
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

// Collections hand out items as IDispatch, so the record interface is queried afterwards. Indexes
// start at 0.
com::ComPtr<IBrevic> itemAt(IBrevics* collection, long index) {
  com::ComPtr<IDispatch> item;
  com::check(collection->Item(index, item.put()));
  return item.as<IBrevic>();
}

// A failing call gives null here and does not go through com::check, so a test can assert that a
// key holds no record.
com::ComPtr<IBrevic> subItem(IBrevic* record, const std::string& key) {
  com::ComPtr<IBrevic> item;
  if (FAILED(record->get_subItem(com::ComBSTR(key), item.put()))) return nullptr;
  return item;
}

// Pointers to different interfaces of one COM object may differ in value, so identity is asked of
// the objects and not read from the addresses.
bool sameObject(IUnknown* a, IUnknown* b) {
  return com::ComPtr<IUnknown>(a).isSameObject(com::ComPtr<IUnknown>(b));
}

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X characters in place, so the pattern is a writable string and is
  // taken as the path only after the call succeeded.
  std::string pattern = (std::filesystem::temp_directory_path() / "data-util-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() { std::filesystem::remove_all(path_); }

// Expects well-formed text; parsedDocument is the one that tests the parse flag.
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
  // EXPECT is used because ASSERT cannot return from a function with a result; the document is
  // handed back even after a failure.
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
