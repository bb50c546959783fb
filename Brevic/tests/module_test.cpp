// The module as its clients see it: classes created by ProgID through the
// class registry and driven only by late binding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/enum.h"
#include "com/invoke.h"
#include "com/ptr.h"
#include "com/registry.h"

namespace {

using com::ComPtr;
using com::ComVariant;

class BrevicModule : public ::testing::Test {
protected:
  // The process id in the file name keeps test processes running at once out of each other's
  // registry. The path must be set before registerModule, so that the classes are registered in
  // this file and looked up there.
  static void SetUpTestSuite() {
    const auto registry = std::filesystem::temp_directory_path() /
                          ("brevic-module-test-" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(registry);
    com::setRegistryPath(registry.string());
    ASSERT_EQ(S_OK, com::registerModule(BREVIC_MODULE_PATH));
  }
  static void TearDownTestSuite() { std::filesystem::remove(com::registryPath()); }

  // A gtest ASSERT needs a function returning void, so failures here are only recorded and the
  // pointer may come back null. Callers that go on to use it check it first.
  static ComPtr<IDispatch> create(const char16_t* progId) {
    CLSID clsid{};
    EXPECT_EQ(S_OK, CLSIDFromProgID(progId, &clsid));
    ComPtr<IDispatch> object;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.putVoid()));
    return object;
  }
};

// A class is found both by its plain ProgID and by one ending in a version number.
TEST_F(BrevicModule, RegistersBothClassesUnderTheirIds) {
  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"BrevicLib.Brevic", &clsid));
  EXPECT_EQ(CLSID_Brevic, clsid);
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"BrevicLib.Brevics.1", &clsid));
  EXPECT_EQ(CLSID_Brevics, clsid);
  ComPtr<IBrevic> record;
  EXPECT_EQ(S_OK, CoCreateInstance(CLSID_Brevic, nullptr, CLSCTX_INPROC_SERVER, IID_IBrevic, record.putVoid()));
  EXPECT_TRUE(record);
}

TEST_F(BrevicModule, RecordWorksThroughIDispatchByName) {
  const ComPtr<IDispatch> record = create(u"BrevicLib.Brevic");
  ASSERT_TRUE(record);
  // In a property put the new value comes last, after the key that selects the field.
  com::invoke(record.get(), "Field", DISPATCH_PROPERTYPUT, {ComVariant("name"), ComVariant("P1")});
  com::invoke(record.get(), "Field", DISPATCH_PROPERTYPUT, {ComVariant("line"), ComVariant("one  two\tthree")});
  // The member was set as "Field" and is read as "field": names are matched without regard to
  // case.
  EXPECT_EQ("P1", com::invoke(record.get(), "field", DISPATCH_PROPERTYGET, {ComVariant("name")}).toString());
  // The default member is Field.
  EXPECT_EQ("P1", com::invoke(record.get(), DISPID_VALUE, DISPATCH_PROPERTYGET, {ComVariant("name")}).toString());
  EXPECT_EQ(2, com::invoke(record.get(), "Size", DISPATCH_PROPERTYGET).toInt32());
  EXPECT_EQ(3, com::invoke(record.get(), "tokens", DISPATCH_METHOD, {ComVariant("line")}).toInt32());
  // An end index of -1 means the last token, and the tab between the tokens is kept. Without an
  // end index, as in the next call, just the one token is returned.
  EXPECT_EQ("two\tthree", com::invoke(record.get(), "Token", DISPATCH_PROPERTYGET,
                                      {ComVariant(int16_t{2}), ComVariant("line"), ComVariant(int32_t{-1})})
                              .toString());
  EXPECT_EQ("three", com::invoke(record.get(), "Token", DISPATCH_PROPERTYGET,
                                 {ComVariant(int16_t{3}), ComVariant("line")})
                         .toString());
  // Reading a missing field succeeds and hands back an error value, so invoke does not throw.
  // Putting a refused key is a failed call, which invoke turns into a ComError.
  const ComVariant missing = com::invoke(record.get(), "Field", DISPATCH_PROPERTYGET, {ComVariant("nope")});
  EXPECT_EQ(VT_ERROR, missing.vt);
  EXPECT_THROW(com::invoke(record.get(), "Field", DISPATCH_PROPERTYPUT, {ComVariant("a|b"), ComVariant(1)}),
               com::ComError);
  com::invoke(record.get(), "diag", DISPATCH_METHOD);
}

TEST_F(BrevicModule, CollectionWorksThroughIDispatchAndEnumeratesInOrder) {
  const ComPtr<IDispatch> collection = create(u"BrevicLib.Brevics");
  ASSERT_TRUE(collection);
  for (const char* name : {"first", "second", "third"}) {
    const ComPtr<IDispatch> record = create(u"BrevicLib.Brevic");
    com::invoke(record.get(), "Field", DISPATCH_PROPERTYPUT, {ComVariant("name"), ComVariant(name)});
    // The local pointer lets go of its record at the end of each pass, so the reads below work
    // only if the collection holds a reference of its own.
    com::invoke(collection.get(), "Add", DISPATCH_METHOD, {ComVariant(record.get())});
  }
  EXPECT_EQ(3, com::invoke(collection.get(), "Count", DISPATCH_PROPERTYGET).toInt32());
  // Positions count from 0, so 1 is the second record.
  const ComVariant second = com::invoke(collection.get(), "Item", DISPATCH_METHOD, {ComVariant(int32_t{1})});
  ASSERT_EQ(VT_DISPATCH, second.vt);
  EXPECT_EQ("second", com::invoke(second.pdispVal, "Field", DISPATCH_PROPERTYGET, {ComVariant("name")}).toString());

  const ComVariant names = com::invoke(collection.get(), "Values", DISPATCH_METHOD, {ComVariant("name")});
  EXPECT_EQ(VT_ARRAY | VT_VARIANT, names.vt);

  // The enumerator is fetched by its reserved dispatch id, as a for-each loop in a scripting
  // client does, and arrives as a plain IUnknown that must be asked for IEnumVARIANT.
  const ComVariant enumerator = com::invoke(collection.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET);
  ASSERT_EQ(VT_UNKNOWN, enumerator.vt);
  const auto walker = ComPtr<IUnknown>(enumerator.punkVal).as<IEnumVARIANT>();
  ASSERT_TRUE(walker);
  std::vector<std::string> seen;
  ComVariant item;
  // Next returns S_OK only when it delivers the one item asked for, so the loop ends at the first
  // call past the last record.
  while (walker->Next(1, item.put(), nullptr) == S_OK) {
    const auto record = ComPtr<IUnknown>(item.punkVal).as<IDispatch>();
    seen.push_back(com::invoke(record.get(), "Field", DISPATCH_PROPERTYGET, {ComVariant("name")}).toString());
  }
  EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), seen);

  // Insert's position defaults to the front.
  const ComPtr<IDispatch> front = create(u"BrevicLib.Brevic");
  com::invoke(collection.get(), "Insert", DISPATCH_METHOD, {ComVariant(front.get())});
  const ComVariant first = com::invoke(collection.get(), "Item", DISPATCH_METHOD, {ComVariant(int32_t{0})});
  // The same pointer comes back: the collection holds the record itself, not a copy of it.
  EXPECT_EQ(front.get(), first.pdispVal);
  // The collection now holds four records, so 6 lies beyond even the end position and the
  // insertion fails.
  EXPECT_THROW(com::invoke(collection.get(), "Insert", DISPATCH_METHOD, {ComVariant(front.get()), ComVariant(int32_t{6})}),
               com::ComError);
}

}  // namespace
