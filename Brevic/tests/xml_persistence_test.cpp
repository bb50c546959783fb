// Records and collections saved and loaded in the XML form, through the
// module as every client sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ModuleTesting.h"
#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/storage.h"
#include "data_util/BrevicObjects.h"
#include "data_util/XmlNode.h"

namespace {

namespace fs = std::filesystem;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

using XmlPersistence = brevic::testing::ModuleTest;

// A failing call throws through com::check, so a test stops there instead of comparing an empty
// value.
ComVariant field(IBrevic* record, const char* key) {
  ComVariant value;
  com::check(record->get_Field(ComBSTR(key), value.put()));
  return value;
}

void setField(IBrevic* record, const char* key, const ComVariant& value) {
  com::check(record->put_Field(ComBSTR(key), value));
}

// Makes a two-dimensional byte array whose element i holds i * 7 modulo 256, so element 37 holds
// 3. Neighbouring bytes differ, which exposes shifted or swapped pixels.
ComVariant pixelArray(ULONG width, ULONG height) {
  const SAFEARRAYBOUND bounds[2] = {{width, 0}, {height, 0}};
  ComVariant value;
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = SafeArrayCreate(VT_UI1, 2, bounds);
  for (ULONG i = 0; i < width * height; ++i)
    static_cast<uint8_t*>(value.parray->pvData)[i] = static_cast<uint8_t>(i * 7);
  return value;
}

// Reads in binary mode so that the text holds the file's exact bytes, which the UTF-8 check needs.
// A file that cannot be opened gives an empty string.
std::string fileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// No compound file is saved or loaded in this program, so the streams keep
// the XML form throughout.
TEST_F(XmlPersistence, StreamsHoldTheXmlFormBeforeAnyFileOperation) {
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("P1"));
  const auto streamInit = record.as<IPersistStreamInit>();
  ASSERT_TRUE(streamInit);
  CLSID clsid{};
  ASSERT_EQ(S_OK, streamInit->GetClassID(&clsid));
  EXPECT_EQ(CLSID_Brevic, clsid);
  const auto stream = com::newMemoryStream();
  ASSERT_EQ(S_OK, streamInit->Save(stream.get(), true));
  // The saved bytes are searched as plain text: the root tag and the value have to appear
  // literally, which a binary form would not promise.
  const auto bytes = com::readAllBytes(stream.get());
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(std::string::npos, text.find("<Brevic"));
  EXPECT_NE(std::string::npos, text.find("P1"));

  const auto loaded = CreateBrevic();
  // Loads from a new stream over the same bytes, so the position where saving left the first
  // stream plays no part.
  ASSERT_EQ(S_OK, loaded.as<IPersistStreamInit>()->Load(com::newMemoryStream(bytes).get()));
  EXPECT_EQ("P1", field(loaded.get(), "name").toString());
}

TEST_F(XmlPersistence, SavedTreeSurvivesAMoveOfItsFolder) {
  // The tree holds one of each kind that is stored differently: a typed number in a child record,
  // a collection element, text needing escapes, non-ASCII text and a byte array kept as a bitmap.
  const auto record = CreateBrevic();
  com::check(record->put_Info(ComVariant("Station")));
  setField(NewChildItem(record.get(), "child").get(), "X1", ComVariant(2.5));
  setField(AppendNewItem(NewSubCollection(record.get(), "points").get()).get(), "name", ComVariant("P1"));
  // A bare ampersand is not allowed in XML text, so this value survives only if it is escaped on
  // saving and restored on loading.
  setField(record.get(), "note", ComVariant("&x"));
  setField(record.get(), "text", ComVariant("Grüße"));
  const ComVariant pixels = pixelArray(8, 3);
  setField(record.get(), "image", pixels);

  const fs::path first = folder_ / "a";
  fs::create_directories(first);
  // The extension is in capitals on purpose of the check below: the file must still come out in
  // the XML form.
  ASSERT_EQ(S_OK, record->SaveAs(ComBSTR((first / "r.XML").string())));
  const std::string text = fileText(first / "r.XML");
  EXPECT_NE(std::string::npos,
            text.find("<Brevic xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" Type=\"Station\">"));
  EXPECT_NE(std::string::npos, text.find("Grüße"));         // UTF-8, not a code page
  EXPECT_EQ(std::string::npos, text.find(first.string()));  // bitmaps are named relative to the file

  const fs::path moved = folder_ / "b";
  // Renaming leaves nothing at the old place, so a bitmap looked up by its old absolute path would
  // not be found.
  fs::rename(first, moved);
  const auto loaded = CreateBrevic();
  ComVariant key;
  ASSERT_EQ(S_OK, loaded->LoadFrom(ComBSTR((moved / "r.XML").string()), key.put()));
  EXPECT_EQ(VT_BSTR, key.vt);
  ComVariant info;
  loaded->get_Info(info.put());
  EXPECT_EQ("Station", info.toString());
  ComPtr<IBrevic> child;
  com::check(loaded->get_subItem(ComBSTR("child"), child.put()));
  EXPECT_EQ(2.5, field(child.get(), "X1").dblVal);
  ComPtr<IBrevics> points;
  com::check(loaded->get_subCollection(ComBSTR("points"), points.put()));
  ComPtr<IDispatch> point;
  com::check(points->Item(0, point.put()));
  EXPECT_EQ("P1", field(point.as<IBrevic>().get(), "name").toString());
  EXPECT_EQ("&x", field(loaded.get(), "note").toString());
  EXPECT_EQ("Grüße", field(loaded.get(), "text").toString());
  const ComVariant image = field(loaded.get(), "image");
  // These two checks end the test on failure, because the lines after them read the array's bounds
  // and data.
  ASSERT_EQ(VT_ARRAY | VT_UI1, image.vt);
  ASSERT_EQ(2u, image.parray->cDims);
  EXPECT_EQ(8u, image.parray->rgsabound[0].cElements);
  // 8 by 3 pixels make the 24 bytes compared.
  EXPECT_EQ(0, std::memcmp(pixels.parray->pvData, image.parray->pvData, 24));
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above when it builds with AddressSanitizer.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// 50 MB of text: a record of 5,000 fields of 10,000 characters, saved as an
// XML file, and a collection holding it, saved as a compound file. The data
// layer's tests read a document past libxml2's limits under the sanitizers.
TEST_F(XmlPersistence, WhatTheContainerWritesAboveTenMegabytesReadsBack) {
  if (kSanitized) GTEST_SKIP() << "two minutes under the sanitizers: run by the optimised unit tests";
  const auto record = CreateBrevic();
  // Field i repeats one letter, the alphabet starting again every 26 fields, so a value read back
  // under the wrong key is likely to show.
  for (int i = 0; i < 5000; ++i)
    setField(record.get(), ("f" + std::to_string(i)).c_str(), ComVariant(std::string(10000, static_cast<char>('a' + i % 26))));
  const auto collection = CreateBrevics();
  // The collection holds the same record object, so both files carry the same content, once alone
  // and once as an element.
  com::check(collection->Add(record.as<IDispatch>().get()));

  ASSERT_EQ(S_OK, record->SaveAs(ComBSTR(path("large.xml"))));
  // The values alone come to 5,000 * 10,000 = 50,000,000 characters; keys and tags push the file
  // above that.
  ASSERT_GT(fs::file_size(path("large.xml")), 50'000'000u);
  const auto loaded = CreateBrevic();
  ASSERT_EQ(S_OK, loaded->LoadFrom(ComBSTR(path("large.xml")), nullptr)) << lastErrorText();
  ASSERT_EQ(S_OK, collection->SaveAs(ComBSTR(path("large.tsl"))));
  const auto loadedCollection = CreateBrevics();
  ASSERT_EQ(S_OK, loadedCollection->LoadFrom(ComBSTR(path("large.tsl")), nullptr)) << lastErrorText();
  ComPtr<IDispatch> item;
  ASSERT_EQ(S_OK, loadedCollection->Item(0, item.put()));

  // The interface pointer made from `item` is a temporary, but `item` keeps its own reference to
  // the record, so the raw pointer stays valid during the loop.
  for (IBrevic* read : {loaded.get(), item.as<IBrevic>().get()}) {
    LONG size = 0;
    read->get_Size(&size);
    EXPECT_EQ(5000, size);
    // First, middle and last field: their letters are a, e and h, as 2500 % 26 is 4 and 4999 % 26
    // is 7.
    for (const int i : {0, 2500, 4999})
      EXPECT_EQ(std::string(10000, static_cast<char>('a' + i % 26)), field(read, ("f" + std::to_string(i)).c_str()).toString());
  }
}

TEST_F(XmlPersistence, FailuresLeaveFilesAndObjectsAsTheyWere) {
  const fs::path broken = folder_ / "broken.xml";
  std::ofstream(broken) << "<Brevic><Value Key='a'>1</Brevic>";
  // 160 KB whose text would expand to 2 GB.
  const fs::path expanding = folder_ / "expanding.xml";
  // One entity of 100,000 characters is used 20,000 times. Each use takes only three bytes in the
  // file, but expanded they would make 2,000,000,000 characters.
  std::ofstream(expanding) << "<!DOCTYPE Brevic [<!ENTITY e '" << std::string(100000, 'x')
                           << "'>]><Brevic><Value Key='a'>" << [] {
                                std::string uses;
                                for (int i = 0; i < 20000; ++i) uses += "&e;";
                                return uses;
                              }() << "</Value></Brevic>";
  const auto record = CreateBrevic();
  setField(record.get(), "kept", ComVariant(1));
  // Both files must fail outright, and the message must give the file's full path as well as the
  // particular reason.
  for (const auto& [file, reason] : {std::pair{broken, "line 1: "}, std::pair{expanding, "expand to more than"}}) {
    EXPECT_EQ(E_FAIL, record->LoadFrom(ComBSTR(file.string()), nullptr));
    const std::string message = lastErrorText();
    EXPECT_NE(std::string::npos, message.find("'" + file.string() + "' is not read")) << message;
    EXPECT_NE(std::string::npos, message.find(reason)) << message;
  }

  const fs::path badValue = folder_ / "value.xml";
  std::ofstream(badValue)
      << "<Brevic xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
         "<Value Key='a' dt:dt='i4'>1</Value><Value Key='b' dt:dt='i4'>x</Value></Brevic>";
  // This document is well formed, but b claims an integer and holds x. That gives S_FALSE rather
  // than E_FAIL, and a size of 1 shows that the valid value a was not added beside the field
  // already there.
  EXPECT_EQ(S_FALSE, record->LoadFrom(ComBSTR(badValue.string()), nullptr));
  LONG size = 0;
  record->get_Size(&size);
  EXPECT_EQ(1, size);

  // A value without XML form: the save fails and leaves no file, not even
  // the bitmap of the byte array written before it.
  const fs::path target = folder_ / "out.xml";
  setField(record.get(), "image", pixelArray(4, 2));
  // The byte array is set first and can be written; the missing value is what makes the save fail.
  setField(record.get(), "missing", ComVariant::missing());
  EXPECT_EQ(S_FALSE, record->SaveAs(ComBSTR(target.string())));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before the comparison. Only
  // the three input files may be left.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"broken.xml", "expanding.xml", "value.xml"}), names);
}

TEST_F(XmlPersistence, NodeGivesADocumentThatAnotherObjectTakesBack) {
  const auto collection = CreateBrevics();
  // The value is a 32-bit integer, so that the VT_I4 check at the end shows its type travelling
  // through the XML nodes, not just its text.
  setField(AppendNewItem(collection.get()).get(), "n", ComVariant(int32_t{4}));
  ComVariant node;
  ASSERT_EQ(S_OK, collection->get_Node(node.put()));
  const auto document = ObjectFromVariant<IUnknown>(node).as<IXMLDOMDocument>();
  ASSERT_TRUE(document);
  ComPtr<IXMLDOMElement> root;
  com::check(document->get_documentElement(root.put()));
  ComBSTR name;
  root->get_nodeName(name.put());
  EXPECT_EQ(u"Brevics", name.view());

  const auto copy = CreateBrevics();
  // Passes the root element, not the document that get_Node returned, and passes it as an IUnknown
  // object.
  ASSERT_EQ(S_OK, copy->put_Node(ComVariant(static_cast<IUnknown*>(root.get()))));
  ComPtr<IDispatch> item;
  com::check(copy->Item(0, item.put()));
  EXPECT_EQ(VT_I4, field(item.as<IBrevic>().get(), "n").vt);
  // XML given as text is refused: put_Node wants a node object.
  EXPECT_EQ(E_INVALIDARG, copy->put_Node(ComVariant("<Brevics/>")));
}

}  // namespace
