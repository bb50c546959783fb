// Plain text files through the base handler: import, search and export.
#include <gtest/gtest.h>

#include <fstream>

#include "CorvaneTesting.h"
#include "com/com_bstr.h"
#include "com/stream.h"

namespace {

using namespace corvane::testing;

class TextFiles : public ConnectionTest {};

TEST_F(TextFiles, AFileBecomesOneRecordWithOneFieldPerLine) {
  // Both texts hold the same four lines; the second has CRLF ends and no end after the last line,
  // and neither difference may reach the fields.
  for (const char* text : {"alpha\nbeta 2\n\ngamma\n", "alpha\r\nbeta 2\r\n\r\ngamma"}) {
    const std::string path = writeFile("a.dat", text);
    // The connection is shared by both passes, so the first pass's record has to go before index 0
    // is checked again.
    items()->RemoveAll();
    ImportEvents events(connection_.get());
    EXPECT_EQ(1, import(path));
    EXPECT_EQ(S_OK, lastHr_);
    EXPECT_EQ((std::vector<long>{0}), events.indexes());
    com::ComPtr<IBrevic> record = itemAt(0);
    com::ComVariant info;
    record->get_Info(info.put());
    EXPECT_EQ("Any", info.toString());
    EXPECT_EQ(std::filesystem::absolute(path).string(), field(record.get(), "~importLocation").toString());
    // The lines sit in a sub-record named after the file, one level below the record that carries
    // the import location.
    com::ComPtr<IBrevic> lines = subItem(record.get(), "a.dat");
    ASSERT_TRUE(lines);
    EXPECT_EQ((std::vector<std::string>{"Line0001", "Line0002", "Line0003", "Line0004"}), keysOf(lines.get()));
    EXPECT_EQ("beta 2", field(lines.get(), "Line0002").toString());
    EXPECT_EQ("", field(lines.get(), "Line0003").toString());
    EXPECT_EQ("gamma", field(lines.get(), "Line0004").toString());
  }
}

TEST_F(TextFiles, APatternReadsEveryMatchAndTheLastComesFirst) {
  for (const char* name : {"b.dat", "a.dat", "c.dat", "d.txt"}) writeFile(name, std::string(name) + "\n");
  ImportEvents events(connection_.get());
  EXPECT_EQ(3, import(pathOf("*.dat")));
  // Each record goes in at the front and is announced at index 0, which pushes the earlier ones
  // back: a.dat is read first and ends at index 2, c.dat last at index 0.
  EXPECT_EQ((std::vector<long>{0, 0, 0}), events.indexes());
  EXPECT_TRUE(subItem(itemAt(0).get(), "c.dat"));
  EXPECT_TRUE(subItem(itemAt(2).get(), "a.dat"));

  // A pattern without a match fails at once, whereas a plain missing name opens the file dialog.
  EXPECT_EQ(0, import(pathOf("*.abc")));
  EXPECT_EQ(DISP_E_EXCEPTION, lastHr_);
  EXPECT_EQ("File '" + pathOf("*.abc") + "' not found", lastErrorText());
}

TEST_F(TextFiles, AMissingNameAsksForAFile) {
  const std::string path = writeFile("chosen.dat", "x\n");
  // An empty answer stands for a cancelled dialog: nothing is imported and the result is S_FALSE,
  // not an error.
  ui_.expectFileDialog(std::nullopt);
  EXPECT_EQ(0, import(pathOf("missing.dat")));
  EXPECT_EQ(S_FALSE, lastHr_);
  ui_.expectFileDialog(path);
  EXPECT_EQ(1, import(pathOf("missing.dat")));
  // The file read last is the default of the next call.
  EXPECT_EQ(1, import(com::ComVariant::missing(), com::ComVariant("Any")));
  // Only the two missing names opened a dialog; the import without a name used the remembered
  // path.
  EXPECT_EQ(2u, ui_.fileDialogs().size());
}

TEST_F(TextFiles, FindGivesTheValueAfterTheNthKey) {
  const std::string path = writeFile("run.out", "title\nsigma 0.5 x\nnone\nrest\nsigma 1.5 2.5 3.5\nlast sigma\n");
  connection_->put_fileName(com::ComBSTR(path));
  struct Case {
    int nOccur;
    const char* key;
    int mode;
    VARTYPE type;
    std::string text;
  };
  // The mode sets how many words after the key come back: one numeric word becomes a double, two
  // stay text. The third sigma ends its line, so it gives #N/A, while an absent key or occurrence
  // 0 leaves the value empty. All of these return S_OK.
  const Case cases[] = {
      {1, "sigma", 1, VT_R8, "0.5"},      {2, "sigma", 1, VT_R8, "1.5"},
      {2, "sigma", 2, VT_BSTR, "1.5 2.5"}, {3, "sigma", 1, VT_BSTR, "#N/A"},
      {1, "absent", 1, VT_EMPTY, ""},      {0, "sigma", 1, VT_EMPTY, ""},
  };
  for (const Case& c : cases) {
    com::ComVariant value;
    ASSERT_EQ(S_OK, connection_->Find(com::ComVariant(int32_t{c.nOccur}), com::ComBSTR(c.key),
                                      com::ComVariant(int32_t{c.mode}), value.put()));
    EXPECT_EQ(c.type, value.vt) << c.nOccur << " " << c.key;
    if (c.type != VT_EMPTY) {
      EXPECT_EQ(c.text, value.toString());
    }
  }
  // A missing file makes the call itself fail, unlike a key that is not found.
  connection_->put_fileName(com::ComBSTR(pathOf("gone.out")));
  com::ComVariant value;
  EXPECT_EQ(DISP_E_EXCEPTION, connection_->Find(com::ComVariant(1), com::ComBSTR("x"), com::ComVariant(), value.put()));
}

TEST_F(TextFiles, ExportWithoutPatternWritesTheFirstRecordOnly) {
  const std::string out = pathOf("out/new.dat");
  // With no records at all, the export writes nothing and still succeeds.
  EXPECT_EQ(0, exportTo(out));
  EXPECT_EQ(S_OK, lastHr_);
  for (int i = 0; i < 5; ++i) {
    com::ComPtr<IBrevic> record, lines;
    connection_->NewItem(record.put());
    // The sub-record's name has to equal the file name of the target, or the export finds no lines
    // to write.
    record->newSubItem(com::ComBSTR("new.dat"), lines.put());
    lines->put_Field(com::ComBSTR("Line0001"), com::ComVariant("record " + std::to_string(i)));
  }
  EXPECT_EQ(1, exportTo(out));
  // New records go to the front, so the one made last, number 4, is the first record.
  EXPECT_EQ("record 4\n", readFile(out));

  // A record without a sub-record of the target's name has nothing to write,
  // and the file the user chose to replace stays as it was.
  const std::string other = writeFile("other.dat", "kept\n");
  ui_.expectFileDialog(other);
  EXPECT_EQ(0, exportTo(other));
  EXPECT_EQ(E_NOTIMPL, lastHr_);
  EXPECT_EQ("'other.dat' cannot be written in this data format: only lines read from a file of that name "
            "are written back, and the record holds none",
            lastErrorText());
  EXPECT_EQ("kept\n", readFile(other));
}

TEST_F(TextFiles, ALargeFileComesBackIdentical) {
  std::string text;
  for (int i = 1; i <= 20000; ++i) text += "line " + std::to_string(i) + " of the survey\n";
  const std::string path = writeFile("big.dat", text);
  ASSERT_EQ(1, import(path));
  // The folder may differ, but the file name must stay big.dat for the export to find the lines.
  const std::string copy = pathOf("copies/big.dat");
  EXPECT_EQ(1, exportTo(copy));
  EXPECT_EQ(S_OK, lastHr_);
  EXPECT_TRUE(readFile(copy) == text);
}

TEST_F(TextFiles, ProgressShowsTheFileWhenSwitchedOn) {
  const std::string path = writeFile("a.dat", "one\n");
  // Progress has to be switched on before the import for the service to record any events.
  connection_->put_Property(com::ComBSTR("ShowProgress"), com::ComVariant(true));
  EXPECT_EQ(1, import(path));
  ASSERT_FALSE(ui_.progress().empty());
  EXPECT_EQ("Importing: '" + path + "'", ui_.progress().front().text);
  EXPECT_EQ(ui::ScriptedUiService::ProgressEvent::Kind::End, ui_.progress().back().kind);
}

TEST_F(TextFiles, AStreamGivenInsteadOfAFileIsReadAndWritten) {
  const std::string text = "first\nsecond\n";
  com::ComPtr<IStream> source = com::newMemoryStream({text.begin(), text.end()});
  EXPECT_EQ(1, import(com::ComVariant(source.as<IUnknown>().get()), com::ComVariant("Any")));
  com::ComPtr<IBrevic> record = itemAt(0);
  // A stream has no path or file name, so the import location is absent and the lines lie directly
  // in the record, not in a sub-record.
  EXPECT_EQ(VT_ERROR, field(record.get(), "~importLocation").vt);
  EXPECT_EQ("second", field(record.get(), "Line0002").toString());

  com::ComPtr<IStream> target = com::newMemoryStream();
  // Exporting to a stream takes the lines from the record itself, so no name has to match.
  EXPECT_EQ(1, exportTo(com::ComVariant(target.as<IUnknown>().get()), com::ComVariant("Any")));
  const std::vector<uint8_t> written = com::readAllBytes(target.get());
  EXPECT_EQ(text, std::string(written.begin(), written.end()));
}

}  // namespace
