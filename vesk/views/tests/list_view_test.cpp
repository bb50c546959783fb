// The list view shown as the tree's paths choose, its cells and its sorting.
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTest>
#include <tuple>

#include "ViewTesting.h"
#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskListView.h"

namespace vesk::test {
namespace {

using Texts = std::vector<std::string>;

// A DXF entity given by its groups ("0" type, "8" layer, "10" + p the X of
// point p, ...).
class GroupSource : public DxfEntitySource {
public:
  // The map's keys are group codes written as text, so a test lists just the groups its entity
  // has.
  explicit GroupSource(std::map<std::string, std::string> groups) : groups_(std::move(groups)) {}
  std::string GroupValue(int group) const override { return Value(std::string(DxfGroupCode(group))); }
  // The group code is put together from axis and point: axis 1, point 0 gives "10", and axis 2,
  // point 1 gives "21", the Y of the second point.
  std::string CoordinateValue(int axis, int point) const override {
    return Value(std::to_string(axis * 10 + point));
  }
  // A point counts as present when its X group is there, so an entity that gives "11" has a point
  // 1, whatever its other coordinates.
  bool HasPoint(int point) const override { return groups_.count(std::to_string(10 + point)) > 0; }

private:
  // A group that is not in the map reads as "#N/A" instead of an empty text, so a lookup has an
  // answer for every code.
  std::string Value(const std::string& code) const {
    const auto found = groups_.find(code);
    return found == groups_.end() ? "#N/A" : found->second;
  }
  std::map<std::string, std::string> groups_;
};

// Each test gets a shown list on the base fixture's document and a scripted service that answers
// message boxes. Tests choose the contents with Show, act through clicks or commands, and read the
// result back as the model's texts.
class ListViewTest : public ViewTest {
protected:
  ListViewTest() : serviceScope(service) {
    list = std::make_unique<CVeskListView>(document, nullptr);
    // The list needs a size and must be shown: header clicks and cell positions are computed from
    // its real geometry.
    list->resize(900, 300);
    list->show();
    // Lets the pending show and layout events run before a test asks for positions.
    QApplication::processEvents();
  }
  // The list goes before the service scope and the base fixture, as it works on the document to
  // the end.
  ~ListViewTest() override { list.reset(); }

  Network& Net() { return document.GetNetwork(); }
  // The document is made the current one just for the creation; the scope ends on return, and the
  // network's own pointer is handed back.
  Observation* Observe(int typeId, VeskItem* from, VeskItem* to) {
    const CurrentDocumentScope current(&document);
    return Net().CreateObservation(typeId, from, to);
  }
  DxfElement* AddElement(std::map<std::string, std::string> groups, const std::string& name = {}) {
    // The scope covers making the element as well as adding it, since both happen while this
    // document has to be the current one.
    const CurrentDocumentScope current(&document);
    auto element = std::make_unique<DxfElement>(GroupSource(std::move(groups)));
    if (!name.empty()) element->SetName(name, VeskItem::nameShort | VeskItem::nameLong);
    // The drawing takes ownership and the local pointer is empty after the move, so the element is
    // reached through what AddElement returns.
    return static_cast<DxfElement*>(document.GetDrawing().AddElement(std::move(element)));
  }
  // Goes through the document's update with a category hint rather than calling the list directly.
  // The path lives only for this call, so it is passed by address and not kept.
  void Show(const std::string& path) {
    TreePath object(path);
    document.UpdateViews(false, CVeskDoc::hintCategory, &object);
  }
  // A cell with no data also reads as "", so an empty text alone does not prove that the row is
  // there; tests that depend on it check the rows too.
  std::string Cell(int row, int column) const {
    return list->model()->index(row, column).data().toString().toStdString();
  }
  Texts Column(int column) const {
    Texts texts;
    for (int row = 0; row < list->model()->rowCount(); ++row) texts.push_back(Cell(row, column));
    return texts;
  }
  Texts Headers() const {
    Texts texts;
    for (int column = 0; column < list->model()->columnCount(); ++column)
      texts.push_back(list->model()->headerData(column, Qt::Horizontal).toString().toStdString());
    return texts;
  }
  // Sends a real mouse click to the header's viewport. The middle of the section is used because
  // near its edges a click would take hold of the resize handle; the viewport position allows for
  // scrolling.
  void ClickHeader(int column) {
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  // The client point of the cell.
  QPoint At(int row, int column) const { return list->visualRect(list->model()->index(row, column)).center(); }
  // Replaces the selection. Selecting column 0 with the Rows flag spreads to the whole row, as a
  // click in a row-selecting list does.
  void SelectRows(std::initializer_list<int> rows) {
    list->clearSelection();
    for (const int row : rows)
      list->selectionModel()->select(list->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // The menu's entries as "text" with "-" for a greyed one and "*" for a
  // checked one.
  Texts Menu() {
    Texts entries;
    // The menu is built but not opened, so nothing waits for a choice. Ownership comes to the
    // test, and the menu with its actions is freed once the texts are copied.
    const std::unique_ptr<QMenu> menu = list->BuildListMenu();
    for (const QAction* action : menu->actions())
      if (!action->isSeparator())
        entries.push_back(action->text().toStdString() + (action->isEnabled() ? "" : "-") +
                          (action->isChecked() ? "*" : ""));
    return entries;
  }

  // Must stand before its scope: members are made in this order and destroyed in reverse, so the
  // scope begins with a finished service and ends before the service is gone.
  ui::ScriptedUiService service;
  ui::ServiceScope serviceScope;
  std::unique_ptr<CVeskListView> list;
};

TEST_F(ListViewTest, TheNetworkSummaryShowsEachObjectFollowedByItsObservationsSortedByName) {
  // Items and observations are added out of name order, so the order expected below can come only
  // from sorting.
  VeskItem* p2 = Add<Point>("P2", 30, 30);
  VeskItem* s1 = Add<Station>("S1", 10, 10);
  VeskItem* p1 = Add<Point>("P1", 22.5, 10);
  Observe(138, s1, p2);
  Observe(139, s1, p1);
  Show("Network");
  EXPECT_EQ(list->RootText(), "Network");
  EXPECT_TRUE(list->IsRootCategory());
  // Each heading says what an object shows in the column, then what the
  // distance and the direction show.
  EXPECT_EQ(Headers(), (Texts{"Name", "X\ndistance", "status\nstandard deviation", "Y\nmethod",
                              "status\nhorizontal angle", "Z\nstandard deviation", "status\nmethod",
                              "Xrot\nvertical angle", "status\nstandard deviation", "Yrot\nmethod",
                              "status\n", "Zrot\n", "status\n"}));
  // S1 is followed by the observations that start from it. Row 3 is the distance to P1 and row 4
  // the direction to P2, which the cell checks below rely on.
  EXPECT_EQ(Column(0), (Texts{"P1", "P2", "S1", "S1 -> P1", "S1 -> P2"}));
  // An object's cells are its coordinates and states, an observation's its
  // values in their own columns.
  EXPECT_EQ(Cell(0, 1), "22.500");
  EXPECT_EQ(Cell(0, 2), "Unk");
  // The distance from S1 at x 10 to P1 at x 22.5 on the same y: 22.5 - 10 = 12.5.
  EXPECT_EQ(Cell(3, 1), "12.500");
  // A distance leaves the horizontal angle empty, while the direction in row 4 fills it and leaves
  // the distance column empty.
  EXPECT_EQ(Cell(3, 4), "");
  EXPECT_NE(Cell(4, 4), "");
  EXPECT_EQ(Cell(4, 1), "");
}

TEST_F(ListViewTest, APathWithANameShowsThatItemAloneAndADrawingElementItsVertexRows) {
  Add<Point>("P1", 1, 2, 3);
  Add<Point>("P2", 4, 5, 6);
  // 44 characters, long enough to show that neither the path nor the cell cuts a name short.
  const std::string longName = std::string(43, 'L') + "1";
  AddElement({{"0", "LINE"}, {"8", "walls"}, {"10", "1.5"}, {"20", "2"}, {"30", "0"},
              {"11", "7"}, {"21", "8.25"}, {"31", "1"}},
             longName);
  Show("Network\\Point\\P2");
  EXPECT_EQ(list->SubText(), "P2");
  EXPECT_EQ(Column(0), Texts{"P2"});
  EXPECT_EQ(Cell(0, 1), "4.000");

  Show("Drawing\\LINE\\" + longName);
  EXPECT_EQ(list->RootText(), "Drawing");
  EXPECT_EQ(list->CategoryText(), "LINE");
  EXPECT_EQ(Headers(), (Texts{"Name", "X", "Y", "Z", "Points", "Layer"}));
  // One row for the element itself and one for each of its two vertices.
  ASSERT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(Cell(0, 0), longName) << "the name shows whole";
  // The element's own row gives the point count and the layer but no coordinates; the vertex rows
  // below give coordinates and no count.
  EXPECT_EQ(Cell(0, 1), "");
  EXPECT_EQ(Cell(0, 4), "2");
  EXPECT_EQ(Cell(0, 5), "walls");
  EXPECT_EQ((Texts{Cell(1, 0), Cell(1, 1), Cell(1, 2), Cell(1, 3), Cell(1, 4)}),
            (Texts{"", "1.500", "2.000", "0.000", ""}));
  EXPECT_EQ((Texts{Cell(2, 1), Cell(2, 2), Cell(2, 3)}), (Texts{"7.000", "8.250", "1.000"}));

  // The category shows each element with its first vertex, without count.
  Show("LINE");
  // Shown by category, the line takes a single row although it has two vertices.
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 1), "1.500");
  EXPECT_EQ(Cell(0, 4), "");
  // So does the drawing's summary, under the coordinates' headings.
  Show("Drawing");
  EXPECT_EQ(Headers(), (Texts{"Name", "X", "Y", "Z"}));
  EXPECT_EQ(Column(1), Texts{"1.500"});

  // A name that no item has still belongs to a known category, so the columns stay; an unknown
  // root, tried next, leaves not even those.
  Show("Network\\Point\\P9");
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_EQ(list->model()->columnCount(), 7) << "the columns show without rows";
  Show("Elsewhere\\Point");
  EXPECT_EQ(list->model()->columnCount(), 0);
}

TEST_F(ListViewTest, TheStationListShowsTheLevelSecondAndMissingComponentsEmpty) {
  auto* level = static_cast<Station*>(Add<Station>("S1", 1, 2, 3));
  auto* tilted = static_cast<Station*>(Add<Station>("S2", 4, 5, 6));
  // Only S1 has both states 3 and 4 fixed. S2 has one of the two, which is not enough to be called
  // level.
  level->FixStateRef(3) = Location::stateFixed;
  level->FixStateRef(4) = Location::stateFixed;
  tilted->FixStateRef(3) = Location::stateFixed;
  // Takes component 2, the Z, away from S2. With two columns for each component after name and
  // level, its value is in column 2 + 2 * 2 = 6 and its status in column 7.
  tilted->SetComponentFlag(2, 0);
  Show("Network\\Station");
  const Texts headers = Headers();
  // Name and level, then a value and a status for each of the six components: 2 + 6 * 2 = 14.
  ASSERT_EQ(headers.size(), 14U);
  EXPECT_EQ(headers[1], "level");
  EXPECT_EQ((Texts{headers[2], headers[3], headers[4]}), (Texts{"X", "status", "Y"}));
  EXPECT_EQ(Column(1), (Texts{"level", ""}));
  EXPECT_EQ(Cell(0, 6), "3.000");
  EXPECT_EQ(Cell(1, 6), "") << "no Z";
  EXPECT_EQ(Cell(1, 7), "");
  EXPECT_EQ(Cell(1, 2), "4.000");
}

TEST_F(ListViewTest, ObservationCategoriesShowTheirValueColumns) {
  VeskItem* s1 = Add<Station>("S1", 0, 0, 0);
  VeskItem* p1 = Add<Point>("P1", 12.5, 0, 0);
  // Three kinds of observation join the same two ends, so each category below has to pick out its
  // own by kind and not by name.
  Observe(139, s1, p1);
  Observe(138, s1, p1);
  Observe(140, s1, p1);
  Show("Network\\Distance");
  EXPECT_EQ(Headers(), (Texts{"Name", "distance", "standard deviation", "method"}));
  EXPECT_EQ(Cell(0, 1), "12.500");
  // Any text will do here: the test checks that the columns are filled, not which defaults a new
  // observation gets.
  EXPECT_NE(Cell(0, 2), "");
  EXPECT_NE(Cell(0, 3), "");
  Show("Network\\Direction");
  EXPECT_EQ(Headers(), (Texts{"Name", "horizontal angle", "standard deviation", "method", "vertical angle",
                              "standard deviation", "method"}));
  EXPECT_NE(Cell(0, 1), "");
  EXPECT_NE(Cell(0, 4), "");
  Show("Network\\Height Difference");
  EXPECT_EQ(Headers()[1], "height difference");
}

TEST_F(ListViewTest, ColumnClicksSortTheNetworkSummaryBothWaysButNoCategoryList) {
  // The values are chosen to expose a wrong comparison. Sorted as text, 99 would come after both
  // hundreds; sorted as whole numbers, 100.7 and 100.2 would be equal.
  Add<Point>("A", 100.7, 0);
  Add<Point>("B", 100.2, 0);
  Add<Point>("C", 99.0, 0);
  Show("Network");
  EXPECT_EQ(Column(0), (Texts{"A", "B", "C"}));
  ClickHeader(1);
  const Texts first = Column(0);
  ClickHeader(1);
  const Texts second = Column(0);
  // Comparing as a set leaves open which direction the first click gives. Two clicks that did
  // nothing would leave one order in the set and fail.
  EXPECT_EQ((std::set<Texts>{first, second}), (std::set<Texts>{{"C", "B", "A"}, {"A", "B", "C"}}))
      << "100.2 and 100.7 are told apart, and the second click reverses the first";

  Show("Network\\Point");
  const Texts before = Column(0);
  ClickHeader(1);
  EXPECT_EQ(Column(0), before);
}

TEST_F(ListViewTest, TheEllipseListReplacesTheColumnsOfObjectCategoriesOnly) {
  Object* p1 = Add<Point>("P1", 1, 2);
  // Each of the three ellipses takes a major, a minor and a phi column after the name. So major[1]
  // is in column 1 + 3 * 1 = 4 and phi[2] in column 1 + 3 * 2 + 2 = 9.
  p1->ellipses.major[1] = 0.004;
  p1->ellipses.phi[2] = 12.25;
  VeskItem* p2 = Add<Point>("P2", 5, 2);
  Observe(139, p1, p2);
  Show("Network\\Point");
  const Texts normal = Headers();
  list->ToggleEllipseMode();
  const Texts headers = Headers();
  ASSERT_EQ(headers.size(), 10U);
  EXPECT_EQ(headers[0], "Name");
  EXPECT_EQ(headers[1].rfind("Major", 0), 0U);
  EXPECT_EQ(headers[9].rfind("Phi", 0), 0U);
  EXPECT_EQ(Cell(0, 4), "0.004000");
  EXPECT_EQ(Cell(0, 9), "12.250000");
  // The ellipse mode is still on here, yet a distance keeps its own columns. The mode outlasts the
  // change of category, so it has to be toggled back on the point list.
  Show("Network\\Distance");
  EXPECT_EQ(Headers()[1], "distance");
  Show("Network\\Point");
  list->ToggleEllipseMode();
  EXPECT_EQ(Headers(), normal);
}

TEST_F(ListViewTest, ChangesFillTheListAgainAndItemsThatLeaveAreNotRead) {
  Add<Point>("P1", 1, 2);
  // Begins with one item shown alone, so that the return to the whole category can be seen.
  Show("Network\\Point\\P1");
  Object* p2 = Add<Point>("P2", 3, 4);
  document.UpdateViews(false, CVeskDoc::hintAdded, p2);
  EXPECT_EQ(list->SubText(), "") << "a change returns to the category";
  EXPECT_EQ(Column(0), (Texts{"P1", "P2"}));
  {
    const CurrentDocumentScope current(&document);
    // No update is sent after the removal, so the list still has its old rows when it is told to
    // let go of the items.
    ASSERT_TRUE(Net().RemoveObject(p2));
  }
  list->OnItemsLeaving(nullptr);
  // Paints at once instead of queueing, so a row that still read its item would do so here.
  list->viewport()->repaint();
  // Row 0 is P1, which is still in the network: a null item makes the list forget every row, not
  // just the one removed.
  EXPECT_EQ(Cell(0, 1), "") << "a forgotten item's cells are not read";
}

TEST_F(ListViewTest, TheMenuOffersWhatTheListAndThePointAllow) {
  Add<Point>("P1", 1, 2);
  Show("Network\\Point");
  // Delete is greyed because nothing is selected yet.
  EXPECT_EQ(Menu(), (Texts{"Coordinates...", "List Ellipses", "Print Preview &List", "Print &List ...",
                           "&Delete-"}));
  // Delete takes the selected rows, wherever the menu opens.
  SelectRows({0});
  EXPECT_EQ(Menu()[4], "&Delete");
  list->ToggleEllipseMode();
  EXPECT_EQ(Menu()[1], "List Ellipses*");
  Show("Network");
  EXPECT_EQ(Menu()[0], "Coordinates...-");
  Show("Drawing");
  EXPECT_EQ(Menu()[0], "Standard deviations...-");
  Show("Network\\Distance");
  EXPECT_EQ(Menu()[0], "Standard deviations...");
  // The ellipse mode switched on earlier still shows as checked, although the entry is greyed for
  // distances.
  EXPECT_EQ(Menu()[1], "List Ellipses-*");
}

TEST_F(ListViewTest, DeleteAsksAndTakesTheSelectedItemsOutInOneUndoStep) {
  VeskItem* p1 = Add<Point>("P1", 1, 2);
  VeskItem* p2 = Add<Point>("P2", 5, 2);
  Add<Point>("P3", 9, 2);
  Observe(139, p1, p2);
  Show("Network");
  // P1, its distance and P2: the distance goes with P1 as well.
  SelectRows({0, 1, 2});
  // The answer is queued before the command, because the box opens and is answered inside
  // OnCommand.
  service.expectMessageBox(IDCANCEL);
  list->OnCommand(command::editDelete);
  EXPECT_EQ(Net().GetPoints().size(), 3U);
  EXPECT_EQ(Net().GetDistances().size(), 1U);
  // Selected anew so that the second attempt does not depend on what the cancelled one left of the
  // selection.
  SelectRows({0, 1, 2});
  service.expectMessageBox(IDOK);
  list->OnCommand(command::editDelete);
  // One question for each command, not one for each of the three items.
  EXPECT_EQ(service.messageBoxes().size(), 2U);
  EXPECT_EQ(Net().GetPoints().size(), 1U);
  EXPECT_EQ(Net().GetDistances().size(), 0U);
  EXPECT_EQ(Column(0), Texts{"P3"});
  {
    const CurrentDocumentScope current(&document);
    document.OnEditUndo();
  }
  // A single undo brings back both points and the distance, so the delete was recorded as one
  // step.
  EXPECT_EQ(Net().GetPoints().size(), 3U);
  EXPECT_EQ(Net().GetDistances().size(), 1U);
}

// Two triplets deleted while the filters hide parts of them, a distance beside
// the first and a direction beside the second: a hidden part stays as an
// observation of its own where none of its class joins the ends, and undo and
// redo give back the document byte for byte, with every combination of the
// filters. A snapshot taken afterwards is undone as well.
TEST_F(ListViewTest, DeletingPartlyHiddenTripletsIsUndoneAndRedoneByteForByte) {
  // All four combinations of the two filters: which parts of a triplet are hidden decides what its
  // deletion leaves behind.
  const struct {
    int distances;
    int directions;
  } shownCases[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
  for (const auto& shown : shownCases) {
    SCOPED_TRACE("distances shown " + std::to_string(shown.distances) + ", directions shown " +
                 std::to_string(shown.directions));
    // Each case builds the same network from nothing, so the byte comparisons do not depend on the
    // case before.
    document.DeleteContents();
    VeskItem* s1 = Add<Station>("S1", 10, 10);
    VeskItem* p1 = Add<Point>("P1", 40, 20);
    VeskItem* s2 = Add<Station>("S2", 10, 60);
    VeskItem* p2 = Add<Point>("P2", 50, 70);
    // The value runs on through all components in order: the first triplet gets 11.75, 22.25 and
    // 32.75, its distance 43.25, the second triplet 53.75, 64.25 and 74.75, its direction 85.25
    // and 95.75. Steps of 10.5 from 1.25 are exact in binary, so the texts below match digit for
    // digit.
    double value = 1.25;
    for (const auto& [typeId, from, to] : {std::tuple{143, s1, p1}, std::tuple{139, s1, p1},
                                          std::tuple{143, s2, p2}, std::tuple{138, s2, p2}})
      for (const auto& component : Observe(typeId, from, to)->GetComponentList())
        component->SetValue(value += 10.5);
    // A snapshot undone puts a new frame in place: asked for each time.
    const PlayGround& frame = *document.GetPlayGround();
    // The commands toggle, so they are sent only where the frame's setting differs from the case.
    if (frame.showDistances != shown.distances) view->OnCommand(command::showDistances);
    if (frame.showDirections != shown.directions) view->OnCommand(command::showDirections);
    // Forgets the steps made while building, so that the undo count after the delete counts the
    // delete alone.
    document.ClearActionStacks();
    const std::vector<std::uint8_t> before = SavedBytes(document);

    Show("Network\\Triplet");
    ASSERT_EQ(list->model()->rowCount(), 2);
    SelectRows({0, 1});
    service.expectMessageBox(IDOK);
    list->OnCommand(command::editDelete);
    EXPECT_TRUE(Net().GetTriplets().empty());
    // Hidden directions: the first triplet's stay (22.25, 32.75); hidden
    // distances: the second one's (53.75).
    Texts left;
    for (const VeskItem* item : Net().GetAllObservations()) {
      std::string text = item->GetDisplayName(0);
      for (const auto& component : static_cast<const Observation*>(item)->GetComponentList())
        text += " " + std::to_string(component->value);
      left.push_back(text);
    }
    // The separate distance and direction survive every case. With directions hidden, the first
    // triplet's angles stay, as only a distance joins S1 and P1; the second's 64.25 and 74.75 go,
    // since a direction already joins S2 and P2. Hidden distances work the other way round. Parts
    // left over come last, and the comparison is by order.
    Texts expected{"S1 -> P1 43.250000", "S2 -> P2 85.250000 95.750000"};
    if (!shown.directions) expected.push_back("S1 -> P1 22.250000 32.750000");
    if (!shown.distances) expected.push_back("S2 -> P2 53.750000");
    EXPECT_EQ(left, expected);
    const std::vector<std::uint8_t> after = SavedBytes(document);
    EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);

    // Stays in force to the end of this case, for every undo, redo and snapshot below.
    const CurrentDocumentScope current(&document);
    document.OnEditUndo();
    // Stops the test on failure, since redo and the later steps start from exactly this state.
    ASSERT_EQ(SavedBytes(document), before) << "undone";
    document.OnEditRedo();
    ASSERT_EQ(SavedBytes(document), after) << "redone";
    // Back to the state before the delete, so that the snapshot's undo can be compared with the
    // same bytes.
    document.OnEditUndo();
    ASSERT_EQ(SavedBytes(document), before) << "undone again";

    // What an import or a calculation does inside its snapshot, undone.
    document.BeginSnapshot();
    p1->position.x += 5.0;
    document.EndSnapshot(false);
    document.OnEditUndo();
    EXPECT_EQ(SavedBytes(document), before) << "the snapshot undone";
  }
}

TEST_F(ListViewTest, TheSheetEditsTheSelectedItemsAndTheirRowsShowWhatItLeft) {
  VeskItem* p1 = Add<Point>("P1", 1, 2);
  VeskItem* p2 = Add<Point>("P2", 5, 2);
  // The two distances run in opposite directions, so they have different names and the first one
  // sorts into row 0.
  Observation* first = Observe(139, p1, p2);
  Observe(139, p2, p1);
  Show("Network\\Distance");
  SelectRows({0});
  std::vector<VeskItem*> edited;
  // Stands in for the sheet and runs inside OnCommand, so its checks see the list as it is while
  // the sheet is open.
  host.itemSheet = [&](const std::vector<VeskItem*>& items) {
    // Copied, because the list of items is lent only for this call, and the comparison comes after
    // the command has returned.
    edited = items;
    EXPECT_EQ(items.front()->listViewMark, 0);
    // Must come before the change, so that the old standard deviation is what undo has to return
    // to.
    document.ModifyWithUndo(first, false);
    first->GetComponent(Measurement::kindDistance)->SetStdDev(0.125);
    // The document's refills wait while the sheet runs.
    Add<Point>("P0", 9, 9);
    document.UpdateViews(true, CVeskDoc::hintChanged, first);
    EXPECT_EQ(list->RowCount(), 2);
    // A refill would have rebuilt the rows; the selection still in place shows that it has been
    // held back.
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0));
    return true;
  };
  list->OnCommand(command::stdDeviations);
  EXPECT_EQ(edited, std::vector<VeskItem*>{first});
  EXPECT_EQ(Cell(0, 2), "0.125000");
  EXPECT_EQ(Cell(0, 3), "manual");
  // The mark was 0 while the sheet was open and is back at -1 once the command is done.
  EXPECT_EQ(first->listViewMark, -1);

  // A double click opens the item's properties.
  Show("Network\\Point");
  // P0 was added while the sheet ran and appears now that the list is filled again; it moves P2 to
  // row 2, where the double click goes.
  ASSERT_EQ(Column(0), (Texts{"P0", "P1", "P2"}));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, At(2, 0));
  EXPECT_EQ(host.objectSheets, std::vector<VeskItem*>{p2});
}

TEST_F(ListViewTest, AVertexOfAnElementOfUnknownTypeIsEditedInPlaceAndUndone) {
  DxfElement* element = AddElement({{"0", "SPLINE"}, {"8", "0"}, {"10", "1"}, {"20", "2"}, {"30", "3"},
                                    {"11", "4"}, {"21", "5"}, {"31", "6"}});
  ASSERT_NE(element, nullptr);
  ASSERT_EQ(element->GetVertices().size(), 2U);
  // The element was added without a name, so the one it ended up with is asked for; the path needs
  // it.
  const std::string name = element->GetName(0);
  // Edits one cell through the modal dialog. EditVertexAt does not return while the dialog is
  // open, so the timer is set first: it fires in the dialog's own event loop, fills in the text
  // and accepts. The text captured by reference is still alive then.
  const auto editWith = [&](const std::string& text, int row, int column) {
    Show("Drawing\\unknown\\" + name);
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QLineEdit*>()->setText(QString::fromStdString(text));
      dialog->accept();
    });
    return list->EditVertexAt(At(row, column));
  };
  // Row 0 is the element itself, so row 2 is the second vertex, and column 2 is its Y: 5 becomes
  // 9.5.
  EXPECT_TRUE(editWith("9.5", 2, 2));
  EXPECT_EQ(element->GetVertices()[1], (DxfVertex{4, 9.5F, 6}));
  EXPECT_EQ(element->GetVertices()[0], (DxfVertex{1, 2, 3}));
  // The call reports true because the cell has a vertex to edit, though a text that is not a
  // number leaves that vertex as it was.
  EXPECT_TRUE(editWith("not a number", 1, 1));
  EXPECT_EQ(element->GetVertices()[0], (DxfVertex{1, 2, 3}));
  {
    const CurrentDocumentScope current(&document);
    // One undo is enough to bring back the 5, so the refused text added no step of its own.
    document.OnEditUndo();
  }
  // Fetched from the drawing again instead of using the earlier pointer, since an undo may put
  // another object in its place.
  DxfElement* restored = static_cast<DxfElement*>(document.GetDrawing().GetElementArray().front());
  EXPECT_EQ(restored->GetVertices()[1], (DxfVertex{4, 5, 6}));
  Show("Drawing\\unknown\\" + name);
  EXPECT_FALSE(list->EditVertexAt(At(0, 1))) << "the element's own row has no vertex";
}

}  // namespace
}  // namespace vesk::test
