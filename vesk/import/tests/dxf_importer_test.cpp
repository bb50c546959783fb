/*
 * Runs a DxfImporter headless over small DXF files built from group pairs and checks what a user
 * would see: listed lines, messages, details cells and drawing elements. Each test calls Open,
 * which writes the file, scripts the answer to the mode question and opens the dialog on the
 * fixture's document and view. Commands then go straight to the importer, and their effect is read
 * back from the view or the document. The fixture closes the snapshot brackets that Open leaves.
 */
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/import/DxfImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace vesk {
namespace {

using Command = DataImportDialog;

// The details window as the values it was given.
class RecordedGrid : public LineDetailsGrid {
public:
  // A new fill starts from the heading row alone, so cells of a line shown before cannot pass for
  // those of the next; null headings count as none.
  void Fill(std::string_view newTitle, const std::vector<std::string>* newHeadings, int captionId) override {
    title = newTitle;
    headings = newHeadings ? *newHeadings : std::vector<std::string>();
    caption = captionId;
    rows = 1;
    cells.clear();
  }
  void SetRowCount(int count) override { rows = count; }
  // Cells are kept in the order they are set, as row, column and the value put through the
  // caller's format, whose padding blanks stay in the text.
  void SetCellDouble(int row, int column, double value, const char* format) override {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    cells.push_back(std::to_string(row) + "," + std::to_string(column) + "=" + text);
  }

  std::string title;
  std::vector<std::string> headings;
  int caption = 0;
  int rows = 0;
  std::vector<std::string> cells;
};

class DetailsView : public test::ListImportView {
public:
  // Null until OpenDetails has been called, so the importer has to open the details before it can
  // fill the grid.
  LineDetailsGrid* PlaceDetails() override { return open ? &grid : nullptr; }
  void OpenDetails() override { open = true; }
  bool open = false;
  RecordedGrid grid;
};

// A DXF file from its group pairs, one "code value" text each.
std::string Dxf(const std::vector<std::string>& pairs) {
  std::string text;
  for (const std::string& pair : pairs) {
    // Splits at the first blank, so "999 a comment" becomes code 999 with the value "a comment". A
    // pair without a blank gets an empty value line, which keeps code and value lines alternating.
    const std::size_t blank = pair.find(' ');
    text += pair.substr(0, blank) + "\r\n" + (blank == std::string::npos ? "" : pair.substr(blank + 1)) + "\r\n";
  }
  return text;
}

// The result ends with EOF, so in a Concat with other sections it has to come last.
std::vector<std::string> Entities(std::vector<std::string> entities) {
  entities.insert(entities.begin(), {"0 SECTION", "2 ENTITIES"});
  entities.insert(entities.end(), {"0 ENDSEC", "0 EOF"});
  return entities;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Runs from (1, 2, 0) to (3, 4, 0) on layer 0: groups 10, 20 and 30 hold the start, 11, 21 and 31
// the end.
const std::vector<std::string> oneLine = {"0 LINE", "8 0", "10 1", "20 2", "30 0", "11 3", "21 4", "31 0"};

// A BLOCKS section with block B (base point 1, 0) holding a LINE from its
// base point one unit along X, and block C placing B at (0, 10).
const std::vector<std::string> blocks = {
    "0 SECTION", "2 BLOCKS",
    "0 BLOCK", "8 0", "2 B", "10 1", "20 0", "30 0",
    "0 LINE", "8 0", "10 1", "20 0", "11 2", "21 0",
    "0 ENDBLK",
    "0 BLOCK", "2 C", "10 0", "20 0",
    "0 INSERT", "2 B", "10 0", "20 10",
    "0 ENDBLK",
    "0 ENDSEC"};

class DxfImportTest : public ::testing::Test {
protected:
  DxfImportTest() : services_(service) { SetCurrentDocument(&document); }
  ~DxfImportTest() override {
    // Open leaves a bracket open each time, and a test may open more than once, so as many are
    // closed as were counted.
    for (; brackets_ > 0; --brackets_) document.EndSnapshot(true);
    SetCurrentDocument(nullptr);
  }

  // Loads the file in line-list mode (or direct mode).
  DxfImporter& Open(const std::string& text, bool direct = false) {
    const std::string path = Path("drawing.dxf");
    std::ofstream(path, std::ios::binary) << text;
    ++brackets_;
    // The importer asks whether to import directly. The answer has to be queued before the dialog
    // opens: Yes for direct mode, No for the line list.
    service.expectMessageBox(direct ? IDYES : IDNO);
    importer_ = std::make_unique<DxfImporter>(path);
    test::OpenWithoutWindow(*importer_, document, view);
    return *importer_;
  }
  std::string Path(const char* name) const { return folder_.filePath(name).toStdString(); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> texts;
    for (const auto& line : view.lines) texts.push_back(line.text);
    return texts;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : view.messages) texts.push_back(message.text);
    return texts;
  }
  const DxfElement& Element(std::size_t i) const {
    return static_cast<const DxfElement&>(*document.GetDrawing().GetElements().at(i));
  }
  std::vector<std::string> ElementNames() const {
    std::vector<std::string> names;
    for (const VeskItem* element : document.GetDrawing().GetElements()) names.push_back(element->GetShortName());
    return names;
  }

  ui::ScriptedUiService service;
  CVeskDoc document;
  DetailsView view;

private:
  ui::ServiceScope services_;
  QTemporaryDir folder_;
  // Declared after the view, the document and the folder, so it is destroyed before them.
  std::unique_ptr<DxfImporter> importer_;
  int brackets_ = 0;
};

TEST_F(DxfImportTest, ALineIsListedWithItsDetailsAndImported) {
  DxfImporter& importer = Open(Dxf(Entities(oneLine)));
  EXPECT_EQ(Lines(), std::vector<std::string>{"LINE  -  0"});
  EXPECT_TRUE(document.GetDrawing().IsEmpty());

  // The double click acts on the caret line, which is -1 in a fresh view, so it has to be set
  // first.
  view.caret = 0;
  importer.LinesDoubleClicked();
  EXPECT_EQ(view.grid.title, "LINE");
  EXPECT_EQ(view.grid.headings, (std::vector<std::string>{"X", "Y", "Z"}));
  EXPECT_EQ(view.grid.rows, 3) << "the heading row and two points";
  EXPECT_EQ(view.grid.cells.size(), 6u);
  EXPECT_EQ(view.grid.cells.front(), "1,1=1.000          ");

  importer.Command(Command::commandImport);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"1 DXF-Element(s) imported", "    1 LINE"}));
  ASSERT_EQ(ElementNames(), std::vector<std::string>{"LINE_1"});
  EXPECT_EQ(Element(0).GetVertices(), (std::vector<DxfVertex>{{1, 2, 0}, {3, 4, 0}}));
  EXPECT_EQ(Element(0).GetLayer(), "0");
  EXPECT_LE(document.GetPlayGround()->boundary[0].axisMin, 1.0) << "the boundary takes the drawing";
  EXPECT_GE(document.GetPlayGround()->boundary[1].axisMax, 4.0);

  importer.Command(Command::commandUndo);
  EXPECT_TRUE(document.GetDrawing().IsEmpty());
  importer.Command(Command::commandImport);
  EXPECT_EQ(ElementNames(), std::vector<std::string>{"LINE_2"}) << "the numbering goes on after an Undo";
}

// Point 1 keeps just its X, as "x" is no number, and column 3 stays empty because groups 30 and 31
// are missing. Group 8 is missing too, which the list shows as #N/A.
TEST_F(DxfImportTest, DetailsLeaveCellsEmptyThatHoldNoNumber) {
  DxfImporter& importer = Open(Dxf(Entities({"0 LINE", "10 1", "20 x", "11 3", "21 4"})));
  view.caret = 0;
  importer.LinesDoubleClicked();
  EXPECT_EQ(view.grid.title, "LINE");
  EXPECT_EQ(view.grid.cells, (std::vector<std::string>{"1,1=1.000          ", "2,1=3.000          ",
                                                        "2,2=4.000          "}));
  EXPECT_EQ(Lines(), std::vector<std::string>{"LINE  -  #N/A"});
}

TEST_F(DxfImportTest, KeywordsCountInAnyCaseAndEntityTypesAsSpelt) {
  // The lowercase "line" is listed and imported under its own spelling, but as an unknown type.
  // The comment, the braced group 102 and the application data add nothing to the circle, and the
  // LINE after "eof" is not read.
  const std::string text = Dxf({"0 section", "2 HEADER", "9 $ACADVER", "1 AC1009", "0 EndSec",
                                "0 Section", "2 Entities",
                                "0 line", "8 walls", "10 0", "20 0", "11 5", "21 5",
                                "0 CIRCLE", "8 0", "5 2F", "10 1", "20 1", "40 2", "999 a comment",
                                "102 {ACAD_REACTORS", "330 1F", "102 }", "1001 app",
                                "0 ENDSEC", "0 eof", "0 LINE"});
  DxfImporter& importer = Open(text);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"line  -  walls", "CIRCLE  -  0"}));
  importer.Command(Command::commandImport);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"2 DXF-Element(s) imported", "    1 CIRCLE", "    1 unknown"}));
  EXPECT_EQ(ElementNames(), (std::vector<std::string>{"line_1", "CIRCLE_1"}));
  EXPECT_EQ(Element(0).GetEntityType(), dxfUnknown);
  // The centre comes first, then the radius 2 from group 40 with 0 and 360, the angles of a full
  // circle.
  EXPECT_EQ(Element(1).GetVertices(), (std::vector<DxfVertex>{{1, 1, 0}, {2, 0, 360}}));
}

TEST_F(DxfImportTest, AFileEndingBeforeEofFailsTheLoad) {
  Open(Dxf({"0 SECTION", "2 ENTITIES", "0 LINE", "10 1"}));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Attempt to read beyond end of file"});
  EXPECT_TRUE(document.GetDrawing().IsEmpty());
}

TEST_F(DxfImportTest, AnImportWithNothingSelectedTakesEveryLineAndAChoiceOnlyItsOwn) {
  DxfImporter& importer = Open(Dxf(Entities(Concat({oneLine, {"0 ARC", "10 0", "20 0", "40 1", "50 0", "51 90"},
                                                   oneLine}))));
  ASSERT_EQ(view.lines.size(), 3u);
  view.lines[1].selected = true;
  // Setting the flag in the view tells the importer nothing, so the test has to report the change
  // itself.
  importer.LinesSelectionChanged();
  importer.Command(Command::commandImport);
  EXPECT_EQ(ElementNames(), std::vector<std::string>{"ARC_1"});
  EXPECT_FALSE(view.lines[1].selected) << "a taken line is deselected";

  importer.Command(Command::commandUndo);
  view.DeselectAllLines();
  importer.LinesSelectionChanged();
  importer.Command(Command::commandImport);
  // With nothing selected all three lines go in. Numbers run per type and go on past the Undo: the
  // arc was ARC_1 before and is now ARC_2, while the lines start at 1.
  EXPECT_EQ(ElementNames(), (std::vector<std::string>{"LINE_1", "ARC_2", "LINE_2"}));
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"3 DXF-Element(s) imported", "    1 ARC", "    2 LINE"}));

  importer.Command(Command::commandSelectAll);
  for (const auto& line : view.lines) EXPECT_TRUE(line.selected);
}

TEST_F(DxfImportTest, EachInsertPlacesItsOwnCopyOfTheBlock) {
  // B at (5, 5) turned by 90 degrees and doubled, C at (100, 0).
  DxfImporter& importer = Open(Dxf(Concat({blocks, Entities({"0 INSERT", "2 B", "10 5", "20 5", "41 2", "42 2",
                                                             "50 90", "0 INSERT", "2 C", "10 100", "20 0"})})));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"LINE  -  0", "LINE  -  0"}));
  importer.Command(Command::commandImport);
  ASSERT_EQ(document.GetDrawing().GetElements().size(), 2u);
  // The block's line from (1, 0) to (2, 0), less the base point, runs from (0, 0) to (1, 0).
  // Doubling moves its end to (2, 0), the turn by 90 degrees to (0, 2), and the insertion point to
  // (5, 7).
  EXPECT_EQ(Element(0).GetVertices(), (std::vector<DxfVertex>{{5, 5, 0}, {5, 7, 0}}));
  EXPECT_EQ(Element(1).GetVertices(), (std::vector<DxfVertex>{{100, 10, 0}, {101, 10, 0}}))
      << "C places B at (0, 10), itself at (100, 0)";
}

TEST_F(DxfImportTest, BlocksThatInsertThemselvesOrNestTooDeepAreNotPlacedAgain) {
  // A inserts D and D inserts A. The LINE of A is listed once, and the insert of A within D is
  // refused with a message, as the expansion would otherwise not end.
  const std::vector<std::string> looping = {
      "0 SECTION", "2 BLOCKS",
      "0 BLOCK", "2 A", "0 LINE", "10 0", "20 0", "11 1", "21 1", "0 INSERT", "2 D", "0 ENDBLK",
      "0 BLOCK", "2 D", "0 INSERT", "2 A", "0 ENDBLK",
      "0 ENDSEC"};
  DxfImporter& importer = Open(Dxf(Concat({looping, Entities({"0 INSERT", "2 A", "10 1"})})));
  EXPECT_EQ(Lines(), std::vector<std::string>{"LINE  -  #N/A"});
  EXPECT_EQ(Messages(), std::vector<std::string>{"The block 'A' inserts itself; it is not placed there again"});
  importer.Command(Command::commandImport);
  EXPECT_EQ(document.GetDrawing().GetElements().size(), 1u);

  std::vector<std::string> deep = {"0 SECTION", "2 BLOCKS"};
  // Builds N0 to N256, where each block holds a point and inserts the next. N0 to N255 fill the
  // 256 allowed levels and list 256 points; N256 is one too deep, so its own point is missing.
  for (std::size_t level = 0; level <= DxfImporter::maxBlockDepth; ++level)
    deep.insert(deep.end(), {"0 BLOCK", "2 N" + std::to_string(level), "0 POINT", "10 1",
                             "0 INSERT", "2 N" + std::to_string(level + 1), "0 ENDBLK"});
  deep.push_back("0 ENDSEC");
  Open(Dxf(Concat({deep, Entities({"0 INSERT", "2 N0"})})));
  EXPECT_EQ(view.lines.size(), DxfImporter::maxBlockDepth);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The block 'N256' is nested deeper than 256 levels; it is not "
                                                 "placed there"});
}

TEST_F(DxfImportTest, DirectModeMakesTheElementsWhileItReads) {
  // No import command is sent: opening the dialog already reads the file and adds the elements, so
  // the line list stays empty.
  Open(Dxf(Concat({blocks, Entities(Concat({oneLine, {"0 INSERT", "2 B"}}))})), true);
  EXPECT_EQ(ElementNames(), (std::vector<std::string>{"LINE_1", "LINE_2"}));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"0 DXF-Element(s) imported", "2 DXF-Element(s) imported",
                                                  "    2 LINE"}))
      << "a count for BLOCKS, then for ENTITIES";
  EXPECT_TRUE(view.lines.empty());
  EXPECT_TRUE(view.doneEnabled);
}

TEST_F(DxfImportTest, AValueNoElementCanHoldIsReportedOnItsLine) {
  // 1e39 is beyond the range of a float, about 3.4e38. The refused line uses up no number, so the
  // second LINE becomes LINE_1.
  DxfImporter& importer = Open(Dxf(Entities(Concat({{"0 LINE", "10 1e39", "20 0"}, oneLine}))));
  importer.Command(Command::commandImport);
  ASSERT_EQ(view.messages.size(), 3u);
  EXPECT_EQ(view.messages[0].text, "The DXF value '1e39' is no number a drawing element can hold");
  EXPECT_EQ(view.messages[0].line, 0);
  EXPECT_EQ(ElementNames(), std::vector<std::string>{"LINE_1"});
}

TEST_F(DxfImportTest, PrintImportWritesEveryElementOfTheDrawing) {
  DxfImporter& importer = Open(Dxf(Entities(oneLine)));
  importer.Command(Command::commandImport);
  const std::string printed = Path("print.txt");
  // The file dialog's answer has to be queued before the command that asks for it.
  service.expectFileDialog(printed);
  importer.Command(Command::commandPrintImport);
  std::ifstream file(printed);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), Element(0).WriteText());
}

}  // namespace
}  // namespace vesk
