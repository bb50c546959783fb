// Records and collections saved and loaded as compound files, through the
// module as every client sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ModuleTesting.h"
#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/memory.h"
#include "com/safearray.h"
#include "data_util/BrevicObjects.h"
#include "data_util/ImageItem.h"
#include "storage/compound_file.h"
#include "ui/ScriptedUiService.h"

namespace {

namespace fs = std::filesystem;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

// STGM_READ is zero, so the share flag alone means read access. Streams and storages opened inside
// a compound file need exclusive sharing, which lets one constant serve the root and everything
// below it.
constexpr DWORD kRead = STGM_SHARE_EXCLUSIVE;

// Gives each test a scripted user interface, so a load that has to ask for a key gets its answer
// from the test and can be examined afterwards through ui_.choices(). A test queues its answer
// with expectChoice before the call that will ask.
class CompoundPersistence : public brevic::testing::ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // Created after the base set-up and dropped before the base tear-down, so the life of the
    // scope nests inside that of the base fixture.
    scope_ = std::make_unique<ui::ServiceScope>(ui_);
  }
  void TearDown() override {
    scope_.reset();
    ModuleTest::TearDown();
  }

  ui::ScriptedUiService ui_;
  // Declared after ui_, which it was built on: members are destroyed in reverse order, so the
  // scope goes first even when TearDown has not reset it.
  std::unique_ptr<ui::ServiceScope> scope_;
};

// Returns the value itself, so a test can read .lVal or .punkVal straight off the call. Such a
// member is valid only until the end of that expression, when the temporary is destroyed.
ComVariant field(IBrevic* record, const char* key) {
  ComVariant value;
  com::check(record->get_Field(ComBSTR(key), value.put()));
  return value;
}

void setField(IBrevic* record, const char* key, const ComVariant& value) {
  com::check(record->put_Field(ComBSTR(key), value));
}

// Builds a two-dimensional byte array with the same lower bound in both dimensions. Element i in
// memory order holds i * 7 modulo 256, so a 3 by 2 array holds 0, 7, 14, 21, 28, 35. No value
// repeats within the first 256 elements, so a shifted or swapped byte shows up in a comparison.
ComVariant byteArray(ULONG columns, ULONG rows, LONG lowerBound = 0) {
  const SAFEARRAYBOUND bounds[2] = {{columns, lowerBound}, {rows, lowerBound}};
  ComVariant value;
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = SafeArrayCreate(VT_UI1, 2, bounds);
  for (ULONG i = 0; i < columns * rows; ++i) static_cast<uint8_t*>(value.parray->pvData)[i] = static_cast<uint8_t>(i * 7);
  return value;
}

// Flattens an array of any number of dimensions in memory order; the element count is the product
// of the extents, 3 * 2 = 6 for a 3 by 2 array. Shape and lower bounds are lost, so equal results
// do not prove equal dimensions.
std::vector<uint8_t> bytesOf(const VARIANT& array) {
  EXPECT_EQ(array.vt, VT_ARRAY | VT_UI1);
  // EXPECT_EQ records the failure but carries on, and reading parray from a variant of another
  // type would follow a meaningless pointer. The empty result lets the caller's comparison go on.
  if (array.vt != (VT_ARRAY | VT_UI1)) return {};
  std::size_t count = 1;
  for (USHORT d = 0; d < array.parray->cDims; ++d) count *= array.parray->rgsabound[d].cElements;
  const auto* data = static_cast<const uint8_t*>(array.parray->pvData);
  return {data, data + count};
}

// Reads parray without looking at vt, so the caller must pass a variant that holds an array.
std::vector<LONG> lowerBounds(const VARIANT& array) {
  std::vector<LONG> bounds;
  for (USHORT d = 0; d < array.parray->cDims; ++d) bounds.push_back(array.parray->rgsabound[d].lLbound);
  return bounds;
}

// Opened in binary mode so that no line-end translation hides a difference. A file that cannot be
// opened gives an empty string, not an error.
std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ComPtr<IPersistFile> persistFile(IUnknown* object) { return ComPtr<IUnknown>(object).as<IPersistFile>(); }

// The name is either a plain path or a path followed by "|" and an item key. The HRESULT goes back
// unchecked, because several tests expect a particular failure.
HRESULT saveFile(IUnknown* object, const std::string& name) {
  return persistFile(object)->Save(com::toUtf16(name).c_str(), false);
}

HRESULT loadFile(IUnknown* object, const std::string& name) {
  return persistFile(object)->Load(com::toUtf16(name).c_str(), kRead);
}

// The returned pointer keeps the root storage open. Written as openFile(file).get() inside a call,
// the temporary lives until the full expression ends, which is long enough for streamBytes to
// finish reading; storing the raw pointer would leave it dangling.
ComPtr<IStorage> openFile(const std::string& name) {
  ComPtr<IStorage> root;
  com::check(StgOpenStorage(com::toUtf16(name).c_str(), nullptr, kRead, nullptr, 0, root.put()));
  return root;
}

// The default name serves two levels: "Contents" in the root is the directory of items, and
// "Contents" inside an item's or array's storage is its data.
std::vector<uint8_t> streamBytes(IStorage* storage, const char16_t* name = u"Contents") {
  ComPtr<IStream> stream;
  com::check(storage->OpenStream(name, nullptr, kRead, 0, stream.put()));
  return com::readAllBytes(stream.get());
}

// Spaces only group the digits for the reader and may stand between any two bytes, but not inside
// a byte, since the digits are taken in pairs. Text that does not start a hexadecimal number makes
// std::stoi throw, which fails the test.
std::vector<uint8_t> hex(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// Lists streams as well as storages, so "Contents" can appear among the names.
std::vector<std::string> elementNames(IStorage* storage) {
  ComPtr<IEnumSTATSTG> elements;
  com::check(storage->EnumElements(0, nullptr, 0, elements.put()));
  std::vector<std::string> names;
  STATSTG stat{};
  while (elements->Next(1, &stat, nullptr) == S_OK) {
    names.push_back(com::toUtf8(std::u16string_view(stat.pwcsName)));
    // The enumerator allocates each name for its caller, so it is freed here once it has been
    // copied into the vector.
    CoTaskMemFree(stat.pwcsName);
  }
  return names;
}

std::string keyText(const VARIANT& key) { return ComVariant(key).toString(); }

// Saves under no key, then under the key "two" in the same file. The second save adds an item
// instead of replacing the file, and "two|" is listed before "|" although it was written later,
// because 't' (0x74) is below '|' (0x7C).
TEST_F(CompoundPersistence, DirectoryListsTheKeysInByteOrder) {
  const std::string file = path("points.tsl");
  const auto first = CreateBrevic();
  setField(first.get(), "name", ComVariant("P1"));
  ASSERT_EQ(S_OK, first->SaveAs(ComBSTR(file)));
  EXPECT_EQ(streamBytes(openFile(file).get()), hex("0300 00000100 0300 01000000 0300 01000000 04000000 7C000000"));

  const auto loaded = CreateBrevic();
  ComVariant key;
  // No answer is queued: a path without a key stands for the item "|", which exists here, so the
  // load has nothing to ask.
  ASSERT_EQ(S_OK, loaded->LoadFrom(ComBSTR(file), key.put()));
  EXPECT_EQ("|", keyText(key));
  EXPECT_EQ("P1", field(loaded.get(), "name").toString());

  const auto second = CreateBrevic();
  setField(second.get(), "name", ComVariant("P2"));
  ASSERT_EQ(S_OK, saveFile(second.get(), file + "|two"));
  EXPECT_EQ(streamBytes(openFile(file).get()),
            hex("0300 00000100 0300 01000000 0300 02000000 0A000000 74007700 6F007C00 0000 04000000 7C000000"));
  ASSERT_EQ(S_OK, loadFile(loaded.get(), file + "|two"));
  EXPECT_EQ("P2", field(loaded.get(), "name").toString());
}

// Covers both ways to reach the choice: a key the file does not have, and a path without a key
// when there is no "|" item. The names are offered in key order, "aa|" before "pts|", although
// "pts" was saved first.
TEST_F(CompoundPersistence, MissingKeyAsksForOneAndCancelLoadsNothing) {
  const std::string file = path("net.tsl");
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("P1"));
  ASSERT_EQ(S_OK, saveFile(record.get(), file + "|pts"));
  ASSERT_EQ(S_OK, saveFile(record.get(), file + "|aa"));

  const auto loaded = CreateBrevic();
  // A field present only in the target. It shows after the cancelled load that the old contents
  // were not cleared before the choice was made.
  setField(loaded.get(), "kept", ComVariant(1));
  ui_.expectChoice(std::nullopt);
  EXPECT_EQ(E_UNEXPECTED, loadFile(loaded.get(), file + "|other"));
  ASSERT_EQ(1u, ui_.choices().size());
  EXPECT_EQ("Choose item from ''", ui_.choices()[0].caption);
  EXPECT_EQ((std::vector<std::string>{"aa|", "pts|"}), ui_.choices()[0].names);
  EXPECT_EQ(1, field(loaded.get(), "kept").lVal);

  // Index 1 picks the second name offered. Both items were saved from the same record, so the
  // returned key is what tells them apart, not the field read below.
  ui_.expectChoice(1);
  ComVariant key;
  ASSERT_EQ(S_OK, loaded->LoadFrom(ComBSTR(file), key.put()));
  EXPECT_EQ("pts|", keyText(key));
  EXPECT_EQ("P1", field(loaded.get(), "name").toString());
}

TEST_F(CompoundPersistence, ByteArraysGoToStoragesOfTheirOwn) {
  const std::string file = path("array.tsl");
  const auto record = CreateBrevic();
  // The lower bound of 1 is deliberate: it does not survive the file, and the array read back
  // starts at 0 in both dimensions.
  const ComVariant pixels = byteArray(3, 2, 1);
  setField(record.get(), "pixels", pixels);
  // Plain text that begins with '%', as the names of array storages do. It has to come back as the
  // same text and not be taken for a reference to an array.
  setField(record.get(), "note", ComVariant("%not an image"));
  ASSERT_EQ(S_OK, saveFile(record.get(), file));
  // Although the bytes are written to a storage of their own, the record in memory must still hold
  // its array after the save.
  EXPECT_EQ(bytesOf(pixels), bytesOf(field(record.get(), "pixels")));

  const auto root = openFile(file);
  std::string arrayStorage;
  // The array's storage is found by its first character, so the test does not depend on the rest
  // of the name. The record has one array, so one match is enough.
  for (const auto& name : elementNames(root.get()))
    if (name[0] == '%') arrayStorage = name;
  ASSERT_FALSE(arrayStorage.empty());
  ComPtr<IStorage> storage;
  ASSERT_EQ(S_OK, root->OpenStorage(com::toUtf16(arrayStorage).c_str(), nullptr, kRead, nullptr, 0, storage.put()));
  EXPECT_EQ(streamBytes(storage.get()), hex("02000000 03000000 02000000 00070E15 1C23"));

  const auto loaded = CreateBrevic();
  ASSERT_EQ(S_OK, loadFile(loaded.get(), file));
  const ComVariant read = field(loaded.get(), "pixels");
  EXPECT_EQ(bytesOf(pixels), bytesOf(read));
  EXPECT_EQ((std::vector<LONG>{0, 0}), lowerBounds(read));
  EXPECT_EQ("%not an image", field(loaded.get(), "note").toString());
}

// A save that fails part of the way must leave the existing file identical byte for byte, the
// record's array in place and no file that was not there before.
TEST_F(CompoundPersistence, FailedSaveLeavesFileAndFieldsAsTheyWere) {
  const std::string file = path("kept.tsl");
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("P1"));
  ASSERT_EQ(S_OK, saveFile(record.get(), file));
  const std::string before = fileBytes(file);

  const ComVariant pixels = byteArray(2, 2);
  setField(record.get(), "pixels", pixels);
  // A child's storage is named as in "pts|station|". With the key "k" that makes 1 + 1 + 30 + 1 =
  // 33 units, and with no key 32, so both saves below go past the limit of 31.
  NewChildItem(record.get(), std::string(30, 'n'));  // key + field key + "|" exceed 31 units
  EXPECT_EQ(STG_E_INVALIDNAME, saveFile(record.get(), file + "|k"));
  EXPECT_EQ(before, fileBytes(file));
  EXPECT_EQ(bytesOf(pixels), bytesOf(field(record.get(), "pixels")));
  // A count of one means kept.tsl alone: the failed save left no working file beside it.
  EXPECT_EQ(1u, std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));

  const std::string fresh = path("fresh.tsl");
  EXPECT_EQ(STG_E_INVALIDNAME, saveFile(record.get(), fresh));
  EXPECT_FALSE(fs::exists(fresh));
}

// Damages two files in different places. In the first the directory is refused, in the second the
// directory is intact and only the item's XML is broken, and the different error codes show which
// of the two stopped the load.
TEST_F(CompoundPersistence, RefusedFilesAndContentsReportTheFailure) {
  const std::string file = path("refused.tsl");
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("P1"));
  ASSERT_EQ(S_OK, saveFile(record.get(), file));
  {
    // Another version's directory, and XML that does not read.
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, StgOpenStorage(com::toUtf16(file).c_str(), nullptr, STGM_READWRITE, nullptr, 0, root.put()));
    ComPtr<IStream> stream;
    // STGM_CREATE replaces the existing stream, so no tail of the old directory remains behind the
    // new bytes. The enclosing block releases every storage and stream before the file is loaded.
    ASSERT_EQ(S_OK, root->CreateStream(u"Contents", STGM_READWRITE | STGM_CREATE, 0, 0, stream.put()));
    const auto other = hex("0300 00000200 0300 01000000 0300 00000000");
    stream->Write(other.data(), static_cast<ULONG>(other.size()), nullptr);
    ComPtr<IStorage> item;
    ASSERT_EQ(S_OK, root->OpenStorage(u"|", nullptr, STGM_READWRITE, nullptr, 0, item.put()));
    ASSERT_EQ(S_OK, item->CreateStream(u"Contents", STGM_READWRITE | STGM_CREATE, 0, 0, stream.put()));
    stream->Write("<broken", 7, nullptr);
  }
  const auto loaded = CreateBrevic();
  // The item is broken as well, but the result is the directory's E_UNEXPECTED and not the E_FAIL
  // that a broken item gives further down.
  EXPECT_EQ(E_UNEXPECTED, loadFile(loaded.get(), file));
  // Saving is refused too: a directory that is not understood is not overwritten.
  EXPECT_EQ(E_UNEXPECTED, saveFile(record.get(), file));
  EXPECT_EQ(STG_E_FILENOTFOUND, loadFile(loaded.get(), path("absent.tsl")));

  const std::string broken = path("broken.tsl");
  ASSERT_EQ(S_OK, saveFile(record.get(), broken));
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, StgOpenStorage(com::toUtf16(broken).c_str(), nullptr, STGM_READWRITE, nullptr, 0, root.put()));
    ComPtr<IStorage> item;
    ASSERT_EQ(S_OK, root->OpenStorage(u"|", nullptr, STGM_READWRITE, nullptr, 0, item.put()));
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, item->CreateStream(u"Contents", STGM_READWRITE | STGM_CREATE, 0, 0, stream.put()));
    stream->Write("<broken", 7, nullptr);
  }
  setField(loaded.get(), "kept", ComVariant(1));
  EXPECT_EQ(E_FAIL, loadFile(loaded.get(), broken));
  EXPECT_EQ(0u, lastErrorText().find("'" + broken + "' is not read: line 1: ")) << lastErrorText();
  EXPECT_EQ(1, field(loaded.get(), "kept").lVal);
}

// Sends a child record, a byte array and an image record through one file, then checks that saving
// left the original holding the same objects and that loading rebuilds all three.
TEST_F(CompoundPersistence, RecordTreeSurvivesTheFile) {
  const std::string file = path("net.tsl");
  const auto record = CreateBrevic();
  setField(NewChildItem(record.get(), "station").get(), "X1", ComVariant(2.5));
  const ComVariant pixels = byteArray(4, 3);
  setField(record.get(), "pixels", pixels);
  const auto image = CImageItem(byteArray(8, 2)).ToRecord();
  setField(record.get(), "image", ComVariant(image.as<IUnknown>().get()));
  ASSERT_EQ(S_OK, record->SaveAs(ComBSTR(file + "|pts")));
  // Saving again under the same key rewrites the item.
  ASSERT_EQ(S_OK, saveFile(record.get(), file + "|pts"));

  const auto names = elementNames(openFile(file).get());
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "pts|station|"));
  // Compares pointers, not contents: the save must not replace the nested image by a copy.
  EXPECT_EQ(image.get(), field(record.get(), "image").punkVal);

  const auto loaded = CreateBrevic();
  // The only key in the file is "pts", so a path without a key finds no "|" item and the choice is
  // asked even though there is one name to offer.
  ui_.expectChoice(0);
  ComVariant key;
  ASSERT_EQ(S_OK, loaded->LoadFrom(ComBSTR(file), key.put()));
  EXPECT_EQ("pts|", keyText(key));
  ComPtr<IBrevic> station;
  ASSERT_EQ(S_OK, loaded->get_subItem(ComBSTR("station"), station.put()));
  EXPECT_EQ(2.5, field(station.get(), "X1").dblVal);
  EXPECT_EQ(bytesOf(pixels), bytesOf(field(loaded.get(), "pixels")));
  ComPtr<IBrevic> loadedImage;
  ASSERT_EQ(S_OK, loaded->get_subItem(ComBSTR("image"), loadedImage.put()));
  // get_Info returns its value through an out parameter, so the lambda wraps it to give a value
  // that can be compared in place.
  EXPECT_EQ("Bitmap", ComVariant([&] {
              ComVariant info;
              loadedImage->get_Info(info.put());
              return info;
            }())
                          .toString());
  EXPECT_EQ(bytesOf(field(image.get(), "~ImageData")), bytesOf(field(loadedImage.get(), "~ImageData")));
}

// Also shows that LoadFrom accepts a null pointer for the key, and that Item counts from zero:
// index 1 of two items is "P2".
TEST_F(CompoundPersistence, CollectionsStoreTheirItems) {
  const std::string file = path("list.tsl");
  const auto collection = CreateBrevics();
  setField(AppendNewItem(collection.get()).get(), "name", ComVariant("P1"));
  setField(AppendNewItem(collection.get()).get(), "name", ComVariant("P2"));
  ASSERT_EQ(S_OK, collection->SaveAs(ComBSTR(file)));

  const auto loaded = CreateBrevics();
  ASSERT_EQ(S_OK, loaded->LoadFrom(ComBSTR(file), nullptr));
  LONG count = 0;
  loaded->get_Count(&count);
  ASSERT_EQ(2, count);
  ComPtr<IDispatch> item;
  ASSERT_EQ(S_OK, loaded->Item(1, item.put()));
  EXPECT_EQ("P2", field(item.as<IBrevic>().get(), "name").toString());
}

// The pass counter stands after a completed file operation of the class from
// then on, so every stream and storage outside one takes the plain form.
class PlainStreams : public CompoundPersistence {
protected:
  void SetUp() override {
    CompoundPersistence::SetUp();
    // The record is empty and is not used again; only the completed save matters. A fatal failure
    // in SetUp keeps the test body from running, so no layout is checked without that save.
    ASSERT_EQ(S_OK, CreateBrevic()->SaveAs(ComBSTR(path("first.tsl"))));
  }

  // Save is told to clear the changed state, so the record counts as unchanged afterwards. The
  // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  static std::vector<uint8_t> saved(IBrevic* record) {
    const auto stream = com::newMemoryStream();
    EXPECT_EQ(S_OK, ComPtr<IBrevic>(record).as<IPersistStreamInit>()->Save(stream.get(), true));
    return com::readAllBytes(stream.get());
  }
  // Takes the bytes by value and moves them into the stream, so a caller's vector, such as an
  // entry in a table of cases, stays intact for later use.
  static HRESULT load(IBrevic* record, std::vector<uint8_t> bytes) {
    return ComPtr<IBrevic>(record).as<IPersistStreamInit>()->Load(
        com::newMemoryStream(std::move(bytes)).get());
  }
};

TEST_F(PlainStreams, LayoutOfARecordAndItsInfo) {
  const auto record = CreateBrevic();
  // The type matters: a plain 5 would be stored as a 32-bit integer, and the expected bytes are
  // those of a 16-bit one.
  setField(record.get(), "n", ComVariant(int16_t{5}));
  // count 1; key "n"; VT_I2 5; Info: VT_EMPTY as its empty text
  EXPECT_EQ(hex("0300 01000000  04000000 6e00 0000  0200 0500  0000 02000000 0000"),
            saved(record.get()));
}

// The values are chosen to need their full type: -70000 does not fit in 16 bits, 2 to the power 40
// does not fit in 32, and the name holds a character outside ASCII. The empty key is a real field
// and has to come back too.
TEST_F(PlainStreams, ValuesOfEveryKindReadBackEqual) {
  const auto record = CreateBrevic();
  const struct {
    const char* key;
    ComVariant value;
  } fields[] = {
      {"name", ComVariant("P\xC3\x84 1")},
      {"X1", ComVariant(1234.5678901234)},
      {"statX1", ComVariant(int16_t{1})},
      {"count", ComVariant(int32_t{-70000})},
      {"big", ComVariant(int64_t{1} << 40)},
      {"flag", ComVariant(true)},
      {"empty", ComVariant()},
      {"", ComVariant("no key")},
  };
  for (const auto& f : fields) setField(record.get(), f.key, f.value);
  setField(record.get(), "when", ComVariant::fromDate(45000.25));
  setField(record.get(), "missing", ComVariant::missing());
  ASSERT_EQ(S_OK, record->put_Info(ComVariant("Station")));

  const std::vector<uint8_t> bytes = saved(record.get());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(hex("0300"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2));
  const auto loaded = CreateBrevic();
  ASSERT_EQ(S_OK, load(loaded.get(), bytes));
  LONG size = 0;
  loaded->get_Size(&size);
  // Eight fields from the table plus "when" and "missing". Info is written to the stream but is
  // not counted as a field.
  EXPECT_EQ(10, size);
  for (const auto& f : fields) {
    const ComVariant value = field(loaded.get(), f.key);
    EXPECT_EQ(f.value.vt, value.vt) << f.key;
    EXPECT_EQ(f.value.toString(), value.toString()) << f.key;
  }
  EXPECT_EQ(VT_DATE, field(loaded.get(), "when").vt);
  EXPECT_EQ(45000.25, field(loaded.get(), "when").date);
  EXPECT_EQ(VT_ERROR, field(loaded.get(), "missing").vt);
  EXPECT_EQ(DISP_E_PARAMNOTFOUND, field(loaded.get(), "missing").scode);
  ComVariant info;
  loaded->get_Info(info.put());
  EXPECT_EQ("Station", info.toString());
}

// Each case spoils a valid stream in one way, or makes up a short one, and expects the same error
// with the target's single field untouched. The offsets rest on the layout checked in
// LayoutOfARecordAndItsInfo, so a change there moves them.
TEST_F(PlainStreams, DamagedStreamsChangeNothing) {
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("P1"));
  setField(record.get(), "X1", ComVariant(2.5));
  const std::vector<uint8_t> good = saved(record.get());
  std::vector<uint8_t> otherType = good;
  // An Info that was never set takes the last 8 bytes: 2 for the type, 4 for the text length and 2
  // for the terminator. Minus 8 is therefore the low byte of the type.
  otherType[good.size() - 8] = 0x0D;  // Info as VT_UNKNOWN
  std::vector<uint8_t> barKey = good;
  // Two bytes of form, four of count and four of key length put the first key at offset 10. "X1"
  // comes before "name" because capitals sort before small letters, so the key becomes "|1".
  barKey[10] = '|';                   // the first key, "X1", names a storage
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"count beyond the bytes", hex("0300 ffffff7f 0000")},
      {"value of a type without a stream form", otherType},
      {"key naming a storage", barKey},
      {"bytes after the record", longer},
  };
  for (const auto& c : cases) {
    const auto target = CreateBrevic();
    setField(target.get(), "kept", ComVariant(int32_t{7}));
    EXPECT_EQ(STG_E_READFAULT, load(target.get(), c.bytes)) << c.what;
    LONG size = 0;
    target->get_Size(&size);
    // A size of 1 shows that no field read before the damage was found had been added to the
    // target.
    EXPECT_EQ(1, size) << c.what;
    EXPECT_EQ(7, field(target.get(), "kept").toInt32()) << c.what;
  }
  // The bytes are a valid record, but the target is a collection, so they are refused.
  EXPECT_EQ(STG_E_READFAULT, CreateBrevics().as<IPersistStreamInit>()->Load(
                                 com::newMemoryStream(good).get()));
}

// Nested objects, byte arrays and collections have no place in the plain form:
// they keep the XML form, which carries them whole.
TEST_F(PlainStreams, WhatThePlainFormCannotCarryTakesTheXmlForm) {
  const auto record = CreateBrevic();
  setField(record.get(), "pixels", byteArray(2, 2));
  ComPtr<IBrevic> station;
  ASSERT_EQ(S_OK, record->newSubItem(ComBSTR("station"), station.put()));
  setField(station.get(), "X1", ComVariant(2.5));
  const std::vector<uint8_t> bytes = saved(record.get());
  // The opening of the XML element is searched for anywhere in the bytes, so whatever stands
  // before it does not matter.
  EXPECT_NE(std::string::npos, std::string(bytes.begin(), bytes.end()).find("<Brevic"));
  const auto loaded = CreateBrevic();
  ASSERT_EQ(S_OK, load(loaded.get(), bytes));
  EXPECT_EQ(bytesOf(byteArray(2, 2)), bytesOf(field(loaded.get(), "pixels")));
  ComPtr<IBrevic> loadedStation;
  ASSERT_EQ(S_OK, loaded->get_subItem(ComBSTR("station"), loadedStation.put()));
  EXPECT_EQ(2.5, field(loadedStation.get(), "X1").dblVal);

  const auto collection = CreateBrevics();
  setField(AppendNewItem(collection.get()).get(), "name", ComVariant("P1"));
  const auto stream = com::newMemoryStream();
  ASSERT_EQ(S_OK, collection.as<IPersistStreamInit>()->Save(stream.get(), true));
  const std::vector<uint8_t> items = com::readAllBytes(stream.get());
  EXPECT_NE(std::string::npos, std::string(items.begin(), items.end()).find("<Brevics"));
}

// A storage the caller created, rather than a path given to the object, gets one "Contents" stream
// with the same bytes as a stream save, and no directory of keys.
TEST_F(PlainStreams, StoragesOutsideAFileHoldTheStreamForm) {
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("P1"));
  const std::string file = path("plain.tsl");
  {
    // The block releases the root before the file is opened again for reading.
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, StgCreateDocfile(com::toUtf16(file).c_str(), STGM_READWRITE, 0, root.put()));
    ASSERT_EQ(S_OK, record.as<IPersistStorage>()->Save(root.get(), false));
  }
  EXPECT_EQ(saved(record.get()), streamBytes(openFile(file).get()));
  const auto fromStorage = CreateBrevic();
  ASSERT_EQ(S_OK, fromStorage.as<IPersistStorage>()->Load(openFile(file).get()));
  EXPECT_EQ("P1", field(fromStorage.get(), "name").toString());
  CLSID clsid{};
  ASSERT_EQ(S_OK, CreateBrevics().as<IPersistStorage>()->GetClassID(&clsid));
  EXPECT_EQ(CLSID_Brevics, clsid);
}

// IsDirty: S_FALSE from a save or load on, until the object or anything it
// holds changes.
TEST_F(CompoundPersistence, DirtyFromAChangeUntilTheNextSaveOrLoad) {
  const auto record = CreateBrevic();
  const auto dirty = [](IUnknown* object) {
    return ComPtr<IUnknown>(object).as<IPersistStreamInit>()->IsDirty();
  };
  EXPECT_EQ(S_FALSE, dirty(record.get()));
  ComPtr<IBrevic> station;
  ASSERT_EQ(S_OK, record->newSubItem(ComBSTR("station"), station.put()));
  EXPECT_EQ(S_OK, dirty(record.get()));

  const std::string file = path("dirty.tsl");
  ASSERT_EQ(S_OK, record->SaveAs(ComBSTR(file)));
  EXPECT_EQ(S_FALSE, dirty(record.get()));
  // The station is changed, not the record, yet the record must report the change, because what it
  // holds is part of what it saves.
  setField(station.get(), "X1", ComVariant(1.0));  // a change deep inside
  EXPECT_EQ(S_OK, dirty(record.get()));
  EXPECT_EQ(S_OK, record.as<IPersistFile>()->IsDirty());
  ASSERT_EQ(S_OK, record->SaveAs(ComBSTR(path("dirty.xml"))));
  EXPECT_EQ(S_FALSE, dirty(record.get()));
  // Removing a key that does not exist returns S_FALSE and changes nothing, so the record must not
  // become changed.
  EXPECT_EQ(S_FALSE, record->Remove(ComBSTR("absent")));
  EXPECT_EQ(S_FALSE, dirty(record.get()));
  ASSERT_EQ(S_OK, record->put_Info(ComVariant("Station")));
  EXPECT_EQ(S_OK, dirty(record.get()));

  // A stream save clears only when asked to.
  const auto stream = com::newMemoryStream();
  // The same stream takes several saves in this test. Its contents are never read back, so it does
  // not matter that they pile up.
  ASSERT_EQ(S_OK, record.as<IPersistStreamInit>()->Save(stream.get(), false));
  EXPECT_EQ(S_OK, dirty(record.get()));
  ASSERT_EQ(S_OK, record.as<IPersistStreamInit>()->Save(stream.get(), true));
  EXPECT_EQ(S_FALSE, dirty(record.get()));

  const auto loaded = CreateBrevic();
  // Makes the target changed before the load, so the S_FALSE that follows comes from the load and
  // not from a record that was still new.
  setField(loaded.get(), "old", ComVariant(1.0));
  ASSERT_EQ(S_OK, loaded->LoadFrom(ComBSTR(file), nullptr));
  EXPECT_EQ(S_FALSE, dirty(loaded.get()));
  ComPtr<IBrevic> loadedStation;
  ASSERT_EQ(S_OK, loaded->get_subItem(ComBSTR("station"), loadedStation.put()));
  EXPECT_EQ(S_FALSE, dirty(loadedStation.get()));  // it came with its holder

  // A collection follows its items; a record that holds itself is no loop.
  const auto collection = CreateBrevics();
  EXPECT_EQ(S_FALSE, dirty(collection.get()));
  const auto item = AppendNewItem(collection.get());
  EXPECT_EQ(S_OK, dirty(collection.get()));
  ASSERT_EQ(S_OK, collection.as<IPersistStreamInit>()->Save(stream.get(), true));
  setField(item.get(), "name", ComVariant("P1"));
  EXPECT_EQ(S_OK, dirty(collection.get()));
  ASSERT_EQ(S_OK, record->putref_subItem(ComBSTR("self"), record.get()));
  EXPECT_EQ(S_OK, dirty(record.get()));
  // Taken out again because a counted reference from the record to itself would keep it from ever
  // being released.
  ASSERT_EQ(S_OK, record->Remove(ComBSTR("self")));

  // A record held twice, changed again and again: each holder stays changed
  // until its own save, whichever holder was saved last.
  const auto first = CreateBrevic();
  const auto second = CreateBrevic();
  const auto shared = CreateBrevic();
  ASSERT_EQ(S_OK, first->putref_subItem(ComBSTR("shared"), shared.get()));
  ASSERT_EQ(S_OK, second->putref_subItem(ComBSTR("shared"), shared.get()));
  ASSERT_EQ(S_OK, first.as<IPersistStreamInit>()->Save(stream.get(), true));
  setField(shared.get(), "a", ComVariant(1.0));
  setField(shared.get(), "b", ComVariant(2.0));
  EXPECT_EQ(S_OK, dirty(first.get()));
  // Saving one holder must not settle the change for the other. One flag on the shared record,
  // cleared by whichever holder saves, would make first report S_FALSE two lines further down.
  ASSERT_EQ(S_OK, second.as<IPersistStreamInit>()->Save(stream.get(), true));
  EXPECT_EQ(S_FALSE, dirty(second.get()));
  EXPECT_EQ(S_OK, dirty(first.get()));
  // The same check with the roles swapped: second was saved last and must notice the new changes,
  // and must go on reporting them after first is saved.
  setField(shared.get(), "c", ComVariant(3.0));
  setField(shared.get(), "d", ComVariant(4.0));
  EXPECT_EQ(S_OK, dirty(second.get()));
  ASSERT_EQ(S_OK, first.as<IPersistStreamInit>()->Save(stream.get(), true));
  EXPECT_EQ(S_FALSE, dirty(first.get()));
  EXPECT_EQ(S_OK, dirty(second.get()));

  // A new storage starts as a new stream does: nothing to change.
  EXPECT_EQ(S_OK, record.as<IPersistStorage>()->InitNew(nullptr));
}

}  // namespace
