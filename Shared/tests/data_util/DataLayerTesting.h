#pragma once

#include <gtest/gtest.h>

#include <string>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/dispatch.h"
#include "com/object.h"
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

// An XML node that only knows its text and counts its clones.
class FakeNode : public com::Object<com::WithoutTypeInfo<IXMLDOMElement>> {
public:
  explicit FakeNode(std::string xml) : xml_(std::move(xml)) {}
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT get_xml(BSTR* xml) override;
  HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override;
  int clones() const { return clones_; }

private:
  std::string xml_;
  int clones_ = 0;
};

}  // namespace data_util::testing
