/*
 * Checks the XML form of records and collections in both directions, including values that are
 * stored as bitmap files beside the XML. Most tests write an object, parse the resulting text anew
 * and compare what is read, so nothing can pass through the original document. Others feed the
 * reader hand-written elements or values that have no XML form. The image tests first set a
 * reference folder, because file names in the XML are resolved against it.
 */
#include <gtest/gtest.h>


#include <cstring>
#include <filesystem>

#include "DataLayerTesting.h"
#include "data_util/BrevicObjects.h"
#include "data_util/BrevicXml.h"
#include "data_util/ImageArray.h"
#include "data_util/ImageItem.h"
#include "data_util/TypeMarks.h"
#include "data_util/ValueExchange.h"
#include "data_util/XmlDocuments.h"

namespace {

namespace fs = std::filesystem;
using namespace data_util::testing;
using com::ComPtr;
using com::ComVariant;

using BrevicXml = data_util::testing::WithBrevicModule;

// The namespace declaration as it appears in the written text; it is what the dt:dt type
// attributes refer to.
constexpr const char* kDt = "xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"";

// Writes into a fresh document and returns the root's text, or an empty string when nothing was
// appended.
std::string writtenXml(IUnknown* object, bool declare = true) {
  const auto document = NewXMLDocument();
  _WriteXMLNodeFromBrevic(document.get(), object, nullptr, std::nullopt, declare);
  com::ComPtr<IXMLDOMElement> root;
  com::check(document->get_documentElement(root.put()));
  return root ? xmlOf(root.get()) : std::string();
}

TEST_F(BrevicXml, WorkedExampleGivesItsElementTreeAndReadsBackEqual) {
  const auto collection = CreateBrevics();
  // The collection's info value becomes its Type attribute.
  collection->put_Info(ComVariant("out"));
  const auto first = AppendNewItem(collection.get());
  // "~Key" becomes the Key attribute of the item's element and not a Value child. The second item
  // has no such field and so no attribute.
  setField(first.get(), "~Key", ComVariant("S1"));
  setField(first.get(), "name", ComVariant("S1"));
  setField(first.get(), "X1", ComVariant(1.5));
  const auto second = AppendNewItem(collection.get());
  setField(second.get(), "name", ComVariant("P7"));
  setField(NewChildItem(second.get(), "ErrorEllipse").get(), "Major", ComVariant(0.002));

  // Fields appear in key order and not in the order they were set: X1 comes before name. The
  // collection and its items each carry the namespace declaration, while the nested ErrorEllipse
  // does not.
  const std::string expected =
      std::string("<Brevics ") + kDt + " Type=\"out\">" + "<Brevic " + kDt + " Key=\"S1\">" +
      "<Value Key=\"X1\" dt:dt=\"r8\">1.5</Value>" +
      "<Value Key=\"name\" dt:dt=\"string\">S1</Value></Brevic>" + "<Brevic " + kDt + ">" +
      "<Brevic Key=\"ErrorEllipse\"><Value Key=\"Major\" dt:dt=\"r8\">0.002</Value></Brevic>" +
      "<Value Key=\"name\" dt:dt=\"string\">P7</Value></Brevic></Brevics>";
  const std::string form = writtenXml(collection.get());
  EXPECT_EQ(expected, form);

  // Read back from the text, as from a file.
  const auto read = CreateBrevics();
  ReadBrevicFromXML(elementOf(form.c_str()).get(), read.get());
  ComVariant info;
  read->get_Info(info.put());
  EXPECT_EQ("out", info.toString());
  ASSERT_EQ(2, countOf(read.get()));
  const auto readFirst = itemAt(read.get(), 0);
  // The Key attribute has come back as the field "~Key", beside name and X1.
  EXPECT_EQ(3, sizeOf(readFirst.get()));
  EXPECT_EQ("S1", field(readFirst.get(), "~Key").toString());
  // The type comes from the dt:dt attribute "r8", so the text 1.5 is a double again.
  EXPECT_EQ(VT_R8, field(readFirst.get(), "X1").vt);
  EXPECT_EQ(1.5, field(readFirst.get(), "X1").dblVal);
  const auto ellipse = subItem(itemAt(read.get(), 1).get(), "ErrorEllipse");
  ASSERT_TRUE(ellipse);
  EXPECT_EQ(0.002, field(ellipse.get(), "Major").dblVal);
}

TEST_F(BrevicXml, WhatTheWriterWritesReadsBack) {
  const auto record = CreateBrevic();
  const auto emptyKeyChild = CreateBrevic();
  setField(emptyKeyChild.get(), "inner", ComVariant(1));
  // An empty key is a valid key here and must not be taken for a missing one.
  com::check(record->putref_subItem(com::ComBSTR(""), emptyKeyChild.get()));
  const auto outer = NewSubCollection(record.get(), "lists");
  const auto inner = CreateBrevics();
  // A collection inside a collection: its element has no key, so only its position tells where it
  // belongs.
  com::check(outer->Add(inner.get()));
  setField(AppendNewItem(inner.get()).get(), "deep", ComVariant(2));
  // A record held as VT_DISPATCH is a record all the same.
  const auto held = CreateBrevic();
  setField(held.get(), "x", ComVariant(3));
  // Stored through put_Field as an IDispatch, unlike the children set by putref_subItem.
  setField(record.get(), "dispatch", ComVariant(static_cast<IDispatch*>(held.get())));
  setField(record.get(), "empty", ComVariant());

  const auto read = CreateBrevic();
  ReadBrevicFromXML(elementOf(writtenXml(record.get()).c_str()).get(), read.get());
  const auto emptyKeyed = subItem(read.get(), "");
  ASSERT_TRUE(emptyKeyed);
  EXPECT_EQ(1, field(emptyKeyed.get(), "inner").toInt32());
  const ComVariant lists = field(read.get(), "lists");
  const auto readOuter = ObjectFromVariant<IUnknown>(lists).as<IBrevics>();
  ASSERT_TRUE(readOuter);
  ComPtr<IDispatch> item;
  // itemAt would ask the item for a record, so the inner collection is fetched directly.
  com::check(readOuter->Item(0, item.put()));
  const auto readInner = item.as<IBrevics>();
  ASSERT_TRUE(readInner);
  EXPECT_EQ(2, field(itemAt(readInner.get(), 0).get(), "deep").toInt32());
  EXPECT_EQ(3, field(subItem(read.get(), "dispatch").get(), "x").toInt32());
  // An empty variant does not keep its type: it reads back as an empty text.
  EXPECT_EQ("", field(read.get(), "empty").toString());
}

TEST_F(BrevicXml, ReaderSkipsForeignNodesAndTakesAmpersandKeysAsValues) {
  const auto record = CreateBrevic();
  // Only one child may leave a field: the Brevic element whose key starts with '&', which gives
  // the value 7 under "v". The comment, the loose text, the Other and Key elements and the record
  // without a key leave nothing, and Type becomes the info value.
  ReadBrevicFromXML(elementOf("<Brevic Type='T'><!-- c -->text<Other Key='o'>1</Other>"
                              "<Brevic Key='&amp;v'>7</Brevic><Key>ignored</Key>"
                              "<Brevic><Value Key='lost'>1</Value></Brevic></Brevic>")
                        .get(),
                    record.get());
  EXPECT_TRUE(IsInfoEqual(record.get(), "T"));
  EXPECT_EQ(1, sizeOf(record.get()));
  EXPECT_EQ("7", field(record.get(), "v").toString());
}

TEST_F(BrevicXml, ValueWithoutXmlFormFailsTheWriteAndAppendsNothing) {
  const auto record = CreateBrevic();
  // The bad value sits one level down, so the error arises after the writer has begun the outer
  // record, and still no root may remain in the document.
  setField(NewChildItem(record.get(), "a").get(), "bad", ComVariant::missing());
  const auto document = NewXMLDocument();
  EXPECT_THROW(_WriteXMLNodeFromBrevic(document.get(), record.get(), nullptr, std::nullopt, true),
               com::ComError);
  ComPtr<IXMLDOMElement> root;
  // S_FALSE is the answer of a document without a root element.
  EXPECT_EQ(S_FALSE, document->get_documentElement(root.put()));

  const auto cyclic = CreateBrevic();
  // The record contains itself, so the writer has to stop with an error and not descend without
  // end.
  com::check(cyclic->putref_subItem(com::ComBSTR("self"), cyclic.get()));
  EXPECT_THROW(writtenXml(cyclic.get()), com::ComError);
  // Breaks the cycle; the record would otherwise hold a reference to itself and never be released.
  cyclic->RemoveAll();
}

ComVariant pixelArray(ULONG width, ULONG height) {
  CImageArray pixels({width, height});
  // The bytes wrap at 256, so byte 9 is 279 - 256 = 23; neighbouring values differ, which shows
  // shifted or swapped pixels.
  for (std::size_t i = 0; i < pixels.ByteLength(); ++i) pixels.data()[i] = static_cast<uint8_t>(i * 31);
  return pixels.GetVariant();
}

TEST_F(BrevicXml, ByteArraysAndImagesAreBitmapFilesInTheReferenceFolder) {
  const TempFolder folder;
  const ScopedReferenceFolder scope(folder.path().string());
  const auto element = elementOf("<Value Key='k'/>");
  ComVariant pixels = pixelArray(8, 3);
  // The exchange takes its variant by reference for both directions, so the comparison below uses
  // a copy made beforehand.
  const ComVariant original = pixels;
  const std::string path = ExchangeValueNode(pixels, element.get(), EXCHANGE_WRITE);
  EXPECT_EQ(folder.path(), fs::path(path).parent_path());
  EXPECT_TRUE(fs::exists(path));
  // The element's text is '&' and the file name without its folder. In the XML text the '&'
  // appears as an entity.
  EXPECT_NE(std::string::npos,
            xmlOf(element.get()).find(">&amp;" + fs::path(path).filename().string() + "<"));
  EXPECT_EQ("string", GetNodeAttributeText(element.get(), "dt:dt"));

  ComVariant read;
  ExchangeValueNode(read, element.get(), EXCHANGE_READ);
  ASSERT_EQ(VT_ARRAY | VT_UI1, read.vt);
  // 24 is 8 * 3 pixel bytes; a width of 8 needs no row padding.
  EXPECT_EQ(0, std::memcmp(original.parray->pvData, read.parray->pvData, 24));

  // With the type "Bitmap" the same text gives an image record.
  SetNodeAttribute(element.get(), "Type", ComVariant("Bitmap"));
  ExchangeValueNode(read, element.get(), EXCHANGE_READ);
  const auto image = ObjectFromVariant<IUnknown>(read).as<IBrevic>();
  ASSERT_TRUE(image);
  EXPECT_TRUE(hasField(image.get(), "~ImageData"));
}

TEST_F(BrevicXml, ReferencesThatNameNoBitmapInTheFolderStayText) {
  const TempFolder folder;
  const TempFolder outside;
  const ScopedReferenceFolder scope(folder.path().string());
  // A real bitmap outside the folder is not read through any name.
  {
    // For this block alone the other folder is the reference folder, so the bitmap is written
    // there.
    const ScopedReferenceFolder there(outside.path().string());
    ComVariant pixels = pixelArray(4, 2);
    ExchangeValueNode(pixels, elementOf("<Value/>").get(), EXCHANGE_WRITE);
  }
  // The exchange wrote one file into this folder, so the first entry is that bitmap.
  const std::string name = fs::directory_iterator(outside.path())->path().filename().string();
  // A name without a file, a step up into the sibling folder, the absolute path, and a lone '&'.
  // The second and third do lead to the real bitmap, so it is the folder rule and not a missing
  // file that keeps them as text.
  const std::string texts[] = {"&missing.bmp",
                               "&../" + fs::path(outside.path()).filename().string() + "/" + name,
                               "&" + (outside.path() / name).string(), "&"};
  for (const std::string& text : texts) {
    // The leading '&' is cut off and written as an entity, because a bare one would not be
    // well-formed XML.
    const auto element = elementOf(("<Value>&amp;" + text.substr(1) + "</Value>").c_str());
    ComVariant read;
    ExchangeValueNode(read, element.get(), EXCHANGE_READ);
    EXPECT_EQ(VT_BSTR, read.vt) << text;
    EXPECT_EQ(text, read.toString());
  }
  {
    // The same file is read where the reference names it inside the folder.
    const ScopedReferenceFolder there(outside.path().string());
    // The counterpart to the refusals: the same name gives a byte array once its folder is the
    // reference folder, so the file itself was readable all along.
    ComVariant read;
    ExchangeValueNode(read, elementOf(("<Value>&amp;" + name + "</Value>").c_str()).get(), EXCHANGE_READ);
    EXPECT_EQ(VT_ARRAY | VT_UI1, read.vt);
  }
  // Without a leading '&' the text of a Bitmap element is kept as the record's location. No such
  // file exists, and none is needed.
  const auto located = elementOf("<Brevic Type='Bitmap'>plain.bmp</Brevic>");
  const auto record = CreateBrevic();
  ReadBrevicFromXML(located.get(), record.get());
  EXPECT_EQ("plain.bmp", field(record.get(), "location").toString());
  EXPECT_TRUE(IsInfoEqual(record.get(), "Bitmap"));
}

}  // namespace
