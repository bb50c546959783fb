// Names already in the document, met the way a user meets them: imports of
// the same file twice through the real import window and Conflict
// Resolution, copy and paste through the Edit menu and the keys, and the
// exported input file read back.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "ui/QtUiService.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ConflictResolutionDialog.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {
namespace {

using Names = std::vector<std::string>;

// In the next file dialog, Qt's own: goes to the path's folder, types its
// file name and presses Enter.
void TypeIntoTheFileDialog(const std::string& path) {
  WhenShown<QFileDialog>([path](QFileDialog& dialog) {
    const QFileInfo file(QString::fromStdString(path));
    dialog.setDirectory(file.absolutePath());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    QPushButton* accept = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->isDefault()) accept = button;
    ASSERT_NE(accept, nullptr);
    // Typed before the dialog has read its folder, a name can leave the
    // folder itself selected and the button off: typed again, as a person
    // would, until the dialog takes it.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
          name->clear();
          QTest::keyClicks(name, file.fileName());
          return accept->isEnabled();
        },
        std::chrono::seconds(10)));
    QTest::keyClick(name, Qt::Key_Return);
  });
}

// Answers every Conflict Resolution dialog that shows while it lives, by
// clicks, and notes the names it was asked about.
class ConflictAnswers {
public:
  explicit ConflictAnswers(std::function<void(ConflictResolutionDialog&)> answer) {
    QObject::connect(&poll_, &QTimer::timeout, [this, answer] {
      auto* dialog = dynamic_cast<ConflictResolutionDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (edit->isReadOnly()) asked.push_back(edit->text().toStdString());
      answer(*dialog);
    });
    poll_.start(10);
  }

  Names asked;

private:
  QTimer poll_;
};

void AppendToAll(ConflictResolutionDialog& dialog) {
  QTest::mouseClick(dialog.ChoiceButton(choiceAppendNumber), Qt::LeftButton);
  QTest::mouseClick(dialog.ApplyToAllButton(), Qt::LeftButton);
}

void Append(ConflictResolutionDialog& dialog) {
  QTest::mouseClick(dialog.ChoiceButton(choiceAppendNumber), Qt::LeftButton);
  QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
}

void Cancel(ConflictResolutionDialog& dialog) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == "Cancel") QTest::mouseClick(button, Qt::LeftButton);
}

// What the import window listed after its Import, and whether it could end
// with Done.
struct ImportResult {
  Names messages;
  bool kept = false;
};

// The first word of each line of the section with the title, up to its
// "END": the names of an input file's objects, or an observation's source.
std::vector<Names> SectionRows(const std::string& text, const std::string& title) {
  std::vector<Names> rows;
  std::istringstream lines(text);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (!inside) {
      inside = line == title;
      continue;
    }
    if (line == "END") break;
    std::istringstream words(line);
    Names row;
    for (std::string word; words >> word;) row.push_back(word);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

Names FirstWords(const std::vector<Names>& rows) {
  Names words;
  for (const Names& row : rows) words.push_back(row.front());
  return words;
}

bool Unique(Names names) {
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) == names.end();
}

bool Holds(const Names& messages, const std::string& message) {
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

class TakenNamesTest : public RunningAppTest {
protected:
  void TearDown() override {
    // Nothing to save: closing asks nothing.
    Document().SetModifiedFlag(false);
    RunningAppTest::TearDown();
  }

  CVeskDoc& Document() const { return *app->GetDocTemplate().Documents().at(0); }
  QAction* Menu(const QString& title, unsigned id) const { return MenuCommand(*app->GetMainFrame(), title, id); }

  // File > Import > Vorn File of the file, its name typed; in the import
  // window Import, then Done when it is enabled, else Cancel.
  ImportResult Import(const std::string& path) {
    ImportResult result;
    TypeIntoTheFileDialog(path);
    WhenTheDialogShows([&result](ImportDialogWindow& window) {
      QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
      for (int row = 0; row < window.Messages()->count(); ++row)
        result.messages.push_back(window.Messages()->item(row)->text().toStdString());
      result.kept = window.DoneButton()->isEnabled();
      QTest::mouseClick(result.kept ? window.DoneButton() : window.CancelButton(), Qt::LeftButton);
    });
    Menu("&File", command::importVornFile)->trigger();
    return result;
  }

  // File > Export of the input file under the typed name; its bytes.
  std::string Export(const std::string& name) {
    TypeIntoTheFileDialog(File(name));
    CloseTheDialogWhenItShows();
    Menu("&File", command::exportInpFile)->trigger();
    return ReadWhole(File(name));
  }

  // The plan view of the document's window.
  CVeskView* PlanView() const {
    for (QWidget* widget : app->GetMainFrame()->ActiveFrame()->findChildren<QWidget*>())
      if (auto* view = dynamic_cast<CVeskView*>(widget)) return view;
    return nullptr;
  }

  std::string StatusText() const { return app->GetMainFrame()->Pane(0)->text().toStdString(); }

  ui::QtUiService qtDialogs;
  ui::ServiceScope qtScope{qtDialogs};
};

const std::string example = VESK_EXAMPLE_INPUT;

// The example imported twice, each prefix's first conflict answered with
// "Append next free number" and "Apply to All": each object of the second import
// takes a new name, the messages say which, and the exported file names
// each object once, its observations joined to the new names.
TEST_F(TakenNamesTest, ASecondImportGivesNewNamesSaysWhichAndExportsEachNameOnce) {
  ASSERT_TRUE(Import(example).kept);
  ConflictAnswers answers(&AppendToAll);
  const ImportResult second = Import(example);
  EXPECT_TRUE(second.kept);
  EXPECT_EQ(answers.asked, (Names{"TRK1", "THEO", "P01"})) << "once for each prefix";
  for (const char* renamed :
       {"Line 10: The name 'TRK1' is taken: added as 'TRK3'", "Line 14: The name 'THEO' is taken: added as 'THEO1'",
        "Line 19: The name 'P01' is taken: added as 'P9'", "Line 33: The name 'P08' is taken: added as 'P16'"})
    EXPECT_TRUE(Holds(second.messages, renamed)) << renamed << "\n among: " << ::testing::PrintToString(second.messages);

  const std::string written = Export("both.inp");
  const Names stations = FirstWords(SectionRows(written, "Theodolite Stations"));
  const Names points = FirstWords(SectionRows(written, "Object Points"));
  EXPECT_EQ(std::set<std::string>(stations.begin(), stations.end()),
            (std::set<std::string>{"TRK1", "TRK2", "THEO", "TRK3", "TRK4", "THEO1"}));
  EXPECT_EQ(points.size(), 16u);
  EXPECT_TRUE(Unique(stations)) << written;
  EXPECT_TRUE(Unique(points)) << written;
  std::set<std::pair<std::string, std::string>> distances;
  for (const Names& row : SectionRows(written, "Distances")) distances.emplace(row.at(0), row.at(1));
  EXPECT_EQ(distances.size(), 32u) << "each between its own two ends";
  EXPECT_TRUE(distances.contains({"TRK3", "P9"}));
  EXPECT_TRUE(distances.contains({"TRK4", "P16"}));
}

// The example imported twice, its points dropped and its stations numbered
// anew: the second import's observations join the document's own points,
// and the messages say how many of each kind did.
TEST_F(TakenNamesTest, ObservationsJoinedToTheDocumentsOwnPointsAreCountedByKind) {
  ASSERT_TRUE(Import(example).kept);
  ConflictAnswers answers([](ConflictResolutionDialog& dialog) {
    QRadioButton* choice = dialog.ChoiceButton(dialog.PrefixEdit()->text() == "P" ? choiceDrop : choiceAppendNumber);
    // On its round button: a row wider than its text takes no click beyond it.
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(choice->height() / 2, choice->height() / 2));
    ASSERT_TRUE(choice->isChecked());
    QTest::mouseClick(dialog.ApplyToAllButton(), Qt::LeftButton);
  });
  const ImportResult second = Import(example);
  EXPECT_TRUE(second.kept);
  EXPECT_EQ(answers.asked, (Names{"TRK1", "THEO", "P01"}));
  // Counted apart: each observation at a station of the second import ends
  // at one of the first import's points; a triplet holds a distance and a
  // direction.
  std::map<std::string, int> joined;
  for (const VeskItem* item : Document().GetNetwork().GetAllObservations()) {
    const auto* observation = static_cast<const Observation*>(item);
    const std::string station = observation->from->GetShortName();
    if (station != "TRK3" && station != "TRK4" && station != "THEO1") continue;
    if (observation->GetComponent(Measurement::kindDistance)) ++joined["Distance"];
    if (observation->GetComponent(Measurement::kindHorizontalAngle)) ++joined["Direction"];
  }
  EXPECT_EQ(Document().GetNetwork().GetPoints().size(), 8u);
  for (const auto& [kind, name] : {std::pair{"Distance", "Distance"}, std::pair{"Direction", "Direction"}}) {
    const std::string said = std::to_string(joined[kind]) + " " + name +
                             "(s) joined to stations or points the document already had";
    EXPECT_GT(joined[kind], 0) << kind;
    EXPECT_TRUE(Holds(second.messages, said)) << said << "\n among: " << ::testing::PrintToString(second.messages);
  }
}

// Cancel in Conflict Resolution cancels the whole import: it asks once,
// adds nothing and says nothing of the objects already there.
TEST_F(TakenNamesTest, CancelInConflictResolutionCancelsTheWholeImport) {
  ASSERT_TRUE(Import(example).kept);
  const std::string before = NetworkText(Document().GetNetwork());
  ConflictAnswers answers(&Cancel);
  const ImportResult second = Import(example);
  EXPECT_EQ(answers.asked, Names{"TRK1"});
  EXPECT_FALSE(second.kept);
  EXPECT_EQ(second.messages, Names{"Import canceled"});
  EXPECT_EQ(NetworkText(Document().GetNetwork()), before);
}

// A taken name that no number fits after refuses the whole import, at its
// line, whatever came before it in the file.
TEST_F(TakenNamesTest, ATakenNameThatCannotBeNumberedRefusesTheWholeImport) {
  const std::string path = File("full.inp");
  std::ofstream(path) << "Object Points\nP1 1 2 3\n\nABCDEFGH 4 5 6\n\nP2 7 8 9\nEND\n"
                         "Distances\nP1 ABCDEFGH 5.2 0.001\nEND\n";
  ASSERT_TRUE(Import(path).kept);
  const std::string before = NetworkText(Document().GetNetwork());
  ConflictAnswers answers(&Append);
  const ImportResult second = Import(path);
  EXPECT_EQ(answers.asked, (Names{"P1", "ABCDEFGH"}));
  EXPECT_FALSE(second.kept);
  EXPECT_EQ(second.messages,
            (Names{"Line 4: No free name with the prefix 'ABCDEFGH' fits into 8 characters", "Import canceled"}));
  EXPECT_EQ(NetworkText(Document().GetNetwork()), before);
}

// Names longer than a short name holds are cut, and each cut is told on its
// line; two names cut alike are both named in Conflict Resolution, the
// second numbered within eight characters keeps its name as the file gives
// it, its observations reach it, and the tree and the list tell the short
// name the engine and its listing use.
TEST_F(TakenNamesTest, NamesTooLongAreCutWithAWordAndTwoCutAlikeBothImport) {
  const std::string path = File("long.inp");
  std::ofstream(path) << "Theodolite Stations\nS1 0 0 0 0 0 0\n\nEND\nObject Points\nMesspunkt1 1 2 3\n\n"
                         "Messpunkt2 4 5 6\n\nPr\xc3\xbc" "fpunktLang 7 8 9\n\nEND\nDistances\n"
                         "S1 Messpunkt1 5.2 0.001\nS1 Messpunkt2 6.2 0.001\nS1 Pr\xc3\xbc" "fpunktLang 7.2 0.001\nEND\n";
  Names notes;
  ConflictAnswers answers([&notes](ConflictResolutionDialog& dialog) {
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      if (label->wordWrap()) notes.push_back(label->text().toStdString());
    Append(dialog);
  });
  const ImportResult imported = Import(path);
  EXPECT_TRUE(imported.kept);
  EXPECT_EQ(answers.asked, Names{"Messpunk"});
  EXPECT_EQ(notes, Names{"'Messpunkt2' is cut to the short name 'Messpunk', which 'Messpunkt1' has."});
  for (const char* said :
       {"Line 6: 'Messpunkt1' is cut to the short name 'Messpunk'",
        "Line 8: 'Messpunkt2' is cut to the short name 'Messpunk', which 'Messpunkt1' has: added as 'Messpun1'",
        "Line 10: 'Pr\xc3\xbc" "fpunktLang' is cut to the short name 'Pr\xc3\xbc" "fpunk'",
        "3 Point(s) imported", "3 Distance(s) imported"})
    EXPECT_TRUE(Holds(imported.messages, said)) << said << "\n among: " << ::testing::PrintToString(imported.messages);

  const Network& network = Document().GetNetwork();
  const auto named = [&network](const char* name) {
    return network.FindByName("Point", name, VeskItem::nameLong);
  };
  ASSERT_NE(named("Messpunkt2"), nullptr);
  EXPECT_EQ(named("Messpunkt2")->GetShortName(), "Messpun1");
  EXPECT_EQ(named("Messpunkt2")->position.x, 4.0);
  EXPECT_EQ(named("Messpunkt1")->GetShortName(), "Messpunk");
  std::set<std::pair<std::string, std::string>> distances;
  for (const Names& row : SectionRows(Export("long-out.inp"), "Distances")) distances.emplace(row.at(0), row.at(1));
  // The export writes the names as they were given.
  EXPECT_EQ(distances, (std::set<std::pair<std::string, std::string>>{
                           {"S1", "Messpunkt1"}, {"S1", "Messpunkt2"}, {"S1", "Pr\xc3\xbc" "fpunktLang"}}));

  // Shown by its long name, each object tells its short name.
  CVeskTreeView* tree = nullptr;
  CVeskListView* list = nullptr;
  for (AppView* view : app->GetMainFrame()->ActiveFrame()->Views()) {
    if (auto* found = dynamic_cast<CVeskTreeView*>(view)) tree = found;
    if (auto* found = dynamic_cast<CVeskListView*>(view)) list = found;
  }
  ASSERT_TRUE(tree && list);
  std::map<std::string, std::string> treeTips;
  for (int i = 0; i < tree->NetworkRoot()->childCount(); ++i) {
    QTreeWidgetItem* category = tree->NetworkRoot()->child(i);
    category->setExpanded(true);
    for (int j = 0; j < category->childCount(); ++j)
      treeTips[category->child(j)->text(0).toStdString()] = category->child(j)->toolTip(0).toStdString();
  }
  const std::string tip = "Short name, as the engine and its listing use it: ";
  EXPECT_EQ(treeTips["Messpunkt2"], tip + "Messpun1");
  EXPECT_EQ(treeTips["S1 -> Messpunkt2"], tip + "S1 -> Messpun1");
  EXPECT_EQ(treeTips["S1"], "") << "a name that is its short name says nothing more";
  list->Fill("Network\\Point");
  std::map<std::string, std::string> listTips;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex name = list->model()->index(row, 0);
    listTips[name.data().toString().toStdString()] = name.data(Qt::ToolTipRole).toString().toStdString();
  }
  EXPECT_EQ(listTips, (std::map<std::string, std::string>{{"Messpunkt1", tip + "Messpunk"},
                                                          {"Messpunkt2", tip + "Messpun1"},
                                                          {"Pr\xc3\xbc" "fpunktLang", tip + "Pr\xc3\xbc" "fpunk"}}));
}

// P05 copied by Edit > Copy and pasted with Ctrl+V beside itself: the copy
// takes the next free number, the status bar says so, and the export names
// every point once.
TEST_F(TakenNamesTest, APastedCopyOfATakenNameIsNumberedAndSaysSo) {
  ASSERT_TRUE(Import(example).kept);
  ASSERT_NE(PlanView(), nullptr);
  CVeskView& view = *PlanView();
  const VeskItem* p05 = Document().GetNetwork().FindByName("Point", "P05", 0);
  ASSERT_NE(p05, nullptr);
  QPoint at;
  {
    const CurrentDocumentScope current(&Document());
    const DevicePoint client = view.ToClient(p05->position.ToDevice(view.GetPlane(), 0));
    at = QPoint(client.x, client.y);
  }
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
  ASSERT_EQ(view.GetSelection(), std::vector<VeskItem*>{const_cast<VeskItem*>(p05)});
  Menu("&Edit", command::editCopy)->trigger();
  app->GetMainFrame()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app->GetMainFrame()));
  QTest::keyClick(view.viewport(), Qt::Key_V, Qt::ControlModifier);

  ASSERT_EQ(Document().GetNetwork().GetPoints().size(), 9u);
  EXPECT_EQ(StatusText(), "Names already taken: P05 added as P9");
  const Names points = FirstWords(SectionRows(Export("pasted.inp"), "Object Points"));
  EXPECT_EQ(points.size(), 9u);
  EXPECT_TRUE(Unique(points)) << ::testing::PrintToString(points);
  EXPECT_TRUE(Holds(points, "P9"));
}

}  // namespace
}  // namespace vesk::test
