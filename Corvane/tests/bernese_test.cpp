// Bernese coordinate files: import into stations, export into a copy of the
// file the record came from.
#include <gtest/gtest.h>

#include "CorvaneTesting.h"
#include "com/com_bstr.h"
#include "ui/MessageBoxTypes.h"

namespace {

using namespace corvane::testing;

const std::string kCrd =
    "EXAMPLE NETWORK                                                 14-DEC-26 10:00\n"
    "--------------------------------------------------------------------------------\n"
    "LOCAL GEODETIC DATUM: IGS14             EPOCH: 2026-01-01 00:00:00\n"
    "\n"
    "NUM  STATION NAME           X (M)          Y (M)          Z (M)     FLAG\n"
    "\n"
    "  1  WTZR 14201M010    4075580.3855    931853.9867   4801568.2438    A\n"
    "  2  ZIMM             4331296.9896    567556.1203   4633134.0096    M\n";

class Bernese : public ConnectionTest {
protected:
  // Returns the record at index 0, which is the one just imported because new records go to the
  // front. The import must have given exactly one record; a file whose problems raise a message
  // box needs its answer scripted first.
  com::ComPtr<IBrevic> importCrd(const std::string& name, const std::string& text) {
    const std::string path = writeFile(name, text);
    EXPECT_EQ(1, import(path, "Bernese"));
    return itemAt(0);
  }
};

TEST_F(Bernese, StationsBecomeSubRecordsByTheirColumns) {
  com::ComPtr<IBrevic> record = importCrd("net.crd", kCrd);
  com::ComVariant info;
  record->get_Info(info.put());
  EXPECT_EQ("Bernese", info.toString());
  EXPECT_EQ("IGS14", field(record.get(), "DATUM:").toString());
  EXPECT_EQ("2026-01-01 00:00:00", field(record.get(), "EPOCH:").toString());
  com::ComPtr<IBrevic> wtzr = subItem(record.get(), "WTZR 14201M010");
  ASSERT_TRUE(wtzr);
  EXPECT_EQ((std::vector<std::string>{"FLAG", "NUM", "X (M)", "Y (M)", "Z (M)"}), keysOf(wtzr.get()));
  // The column kind decides the type: the number column gives a 32-bit integer, the metre columns
  // a double, and FLAG stays text.
  EXPECT_EQ(VT_I4, field(wtzr.get(), "NUM").vt);
  EXPECT_EQ(1, field(wtzr.get(), "NUM").lVal);
  EXPECT_EQ(VT_R8, field(wtzr.get(), "X (M)").vt);
  EXPECT_DOUBLE_EQ(4075580.3855, field(wtzr.get(), "X (M)").dblVal);
  EXPECT_EQ("A", field(wtzr.get(), "FLAG").toString());
  EXPECT_TRUE(subItem(record.get(), "ZIMM"));
}

TEST_F(Bernese, ProblemsAskWhetherToSkipTheFile) {
  std::string broken = kCrd;
  // The replacement is padded to the same 12 characters, so the words after it keep their
  // positions and still fall under their own column titles.
  broken.replace(broken.find("4075580.3855"), 12, "abc         ");
  for (const int answer : {IDCANCEL, IDOK}) {
    // Each round starts with no records, so the count below tells what this import alone left
    // behind.
    items()->RemoveAll();
    ImportEvents events(connection_.get());
    ui_.expectMessageBox(answer);
    const std::string path = writeFile("bad.crd", broken);
    // The box asks whether to skip the file, so IDOK drops the record and gives 0, while IDCANCEL
    // keeps it and gives 1.
    EXPECT_EQ(answer == IDOK ? 0 : 1, import(path, "Bernese"));
    ASSERT_EQ(1u, ui_.messageBoxes().size());
    const auto& box = ui_.messageBoxes().back();
    EXPECT_EQ("'abc' is not a numeric value.\t\tThere are problems while importing \n'" + path +
                  "'\nSkip this file",
              box.text);
    EXPECT_EQ(" - Import CRD-files", box.caption);
    LONG count = 0;
    items()->get_Count(&count);
    EXPECT_EQ(answer == IDOK ? 0 : 1, count);
    EXPECT_EQ(answer == IDOK ? 0u : 1u, events.indexes().size());
    // When the file is kept, the station is still there but the unreadable value is left out, and
    // asking for a missing field gives VT_ERROR.
    if (answer == IDCANCEL) {
      com::ComPtr<IBrevic> wtzr = subItem(itemAt(0).get(), "WTZR 14201M010");
      EXPECT_EQ(VT_ERROR, field(wtzr.get(), "X (M)").vt);
    }
    // A fresh service forgets the box of this round; otherwise the second round would find two
    // boxes where one is expected.
    ui_ = ui::ScriptedUiService();
  }
}

TEST_F(Bernese, ANumberThatCannotBeUsedSaysWhyWithFileAndLine) {
  std::string broken = kCrd;
  broken.replace(broken.find("931853.9867"), 11, "1e400      ");
  broken.replace(broken.find("4633134.0096"), 12, "nan         ");
  ui_.expectMessageBox(IDCANCEL);
  const std::string path = writeFile("bad.crd", broken);
  EXPECT_EQ(1, import(path, "Bernese"));
  ASSERT_EQ(1u, ui_.messageBoxes().size());
  EXPECT_EQ("'" + path + "' line 7: the Y (M) value '1e400' is out of range\t'" + path +
                "' line 8: the Z (M) value 'nan' is not a finite number\t\tThere are problems while importing \n'" +
                path + "'\nSkip this file",
            ui_.messageBoxes().back().text);
}

TEST_F(Bernese, ASkippedFileTakesOnlyItsOwnRecord) {
  com::ComPtr<IBrevic> kept;
  connection_->NewItem(kept.put());
  std::string broken = kCrd;
  // The first match is the number of the WTZR line. With x in the NUM column that line has a
  // problem, and the answer IDOK then discards the file.
  broken.replace(broken.find("  1  "), 5, "  x  ");
  ui_.expectMessageBox(IDOK);
  EXPECT_EQ(0, import(writeFile("bad.crd", broken), "Bernese"));
  LONG count = 0;
  items()->get_Count(&count);
  ASSERT_EQ(1, count);
  // Identity is compared, not content: the record made before the import must be the very same
  // object afterwards.
  EXPECT_TRUE(itemAt(0).isSameObject(kept));
}

TEST_F(Bernese, AWildcardExportChangesOnlyTheEditedWord) {
  com::ComPtr<IBrevic> record = importCrd("net.crd", kCrd);
  com::ComPtr<IBrevic> zimm = subItem(record.get(), "ZIMM");
  zimm->put_Field(com::ComBSTR("X (M)"), com::ComVariant(4331296.5));
  EXPECT_EQ(1, exportTo(pathOf("out/*.crd"), "Bernese"));
  EXPECT_EQ(S_OK, lastHr_);
  EXPECT_EQ(pathOf("out/net.crd"), field(record.get(), "~exportLocation").toString());
  std::string expected = kCrd;
  // The value was set as 4331296.5 but is written with four decimals like the word it replaces, so
  // it again takes 12 characters and nothing after it moves.
  expected.replace(expected.find("4331296.9896"), 12, "4331296.5000");
  EXPECT_EQ(expected, readFile(pathOf("out/net.crd")));

  // Without a pattern the first record goes to the file named, in one pass.
  EXPECT_EQ(1, exportTo(pathOf("copy/other.crd"), "Bernese"));
  EXPECT_EQ(expected, readFile(pathOf("copy/other.crd")));
}

TEST_F(Bernese, AnExportOntoTheImportFileIsRefused) {
  const std::string path = writeFile("net.crd", kCrd);
  ASSERT_EQ(1, import(path, "Bernese"));
  // The edit makes the record differ from its file, so an export that went through would show in
  // the final comparison.
  subItem(itemAt(0).get(), "ZIMM")->put_Field(com::ComBSTR("NUM"), com::ComVariant(int32_t{9}));
  // The file exists, so the save dialog asks; the answer spells the same file otherwise.
  std::filesystem::create_directories(pathOf("sub"));
  // The directory sub has to exist for this path to resolve. Comparing the two paths as plain text
  // would not reveal that they name one file.
  ui_.expectFileDialog(pathOf("sub/../net.crd"));
  ui_.expectMessageBox(IDOK);
  EXPECT_EQ(0, exportTo(path, "Bernese"));
  ASSERT_EQ(1u, ui_.messageBoxes().size());
  EXPECT_EQ("Export file '" + pathOf("sub/../net.crd") + "' cannot be the same as import file",
            ui_.messageBoxes()[0].text);
  EXPECT_EQ(kCrd, readFile(path));
}

TEST_F(Bernese, TessalFilesAreNeverWritten) {
  const std::string path = writeFile("a.tsl", "<Brevic/>\n");
  ASSERT_EQ(1, import(path));
  EXPECT_EQ(0, exportTo(pathOf("b.tsl"), "Tessal"));
  EXPECT_FALSE(std::filesystem::exists(pathOf("b.tsl")));
}

}  // namespace
