#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OstrelTesting.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/events.h"
#include "data_util/BrevicObjects.h"
#include "project/project.h"
#include "shared/stdstring.h"
#include "ui/ScriptedUiService.h"

namespace {

using namespace data_util::testing;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

const char* const approximationQuestion = "Do you want to compute new approximate values?";

struct TruePoint {
  const char* name;
  double x[3];
};

// Two levelled stations held fixed, their orientations unknown, sighting
// three points by direction, zenith angle and slope distance; the readings
// are exact, the points' approximate coordinates a few centimetres off.
constexpr std::array<TruePoint, 2> trueStations{{{"S1", {0.0, 0.0, 10.0}},
                                                 {"S2", {120.0, 5.0, 12.0}}}};
constexpr std::array<TruePoint, 3> truePoints{{{"P1", {40.0, 35.0, 14.0}},
                                               {"P2", {80.0, 60.0, 16.0}},
                                               {"P3", {50.0, 95.0, 13.0}}}};

std::string makeFolder(const char* stem) {
  std::string pattern = ::testing::TempDir() + stem + "XXXXXX";
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no folder " << pattern;
  return pattern;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ComPtr<IBrevic> objectRecord(const TruePoint& p, double offset, bool station) {
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant(p.name));
  for (int k = 0; k < 3; ++k) {
    const std::string axis = std::to_string(k + 1);
    setField(record.get(), "X" + axis, ComVariant(p.x[k] + offset * (k + 1)));
    if (station) setField(record.get(), "statX" + axis, ComVariant(int16_t{0}));
  }
  if (station) {
    setField(record.get(), "typ", ComVariant(int16_t{1}));
    setField(record.get(), "statX1rot", ComVariant(int16_t{0}));
    setField(record.get(), "statX2rot", ComVariant(int16_t{0}));
    setField(record.get(), "X3rot", ComVariant(0.01));
  }
  return record;
}

void addObservation(IProject* target, const char* type, const TruePoint& from,
                    const TruePoint& to, double value, double sigma) {
  const auto record = CreateBrevic();
  setField(record.get(), "source", ComVariant(from.name));
  setField(record.get(), "target", ComVariant(to.name));
  setField(record.get(), "real", ComVariant(value));
  setField(record.get(), "std", ComVariant(sigma));
  ASSERT_EQ(S_OK, target->AddItem(ComBSTR(type), record.get()));
}

// The network into `target`; with `unused`, a station and a point taken out
// by sel 0 come first in their collections.
void addNetwork(IProject* target, bool unused) {
  if (unused) {
    for (const char* type : {"Station", "Point"}) {
      const auto out = objectRecord({type[0] == 'S' ? "S0" : "P0", {1.0, 2.0, 3.0}}, 0.0, false);
      setField(out.get(), "sel", ComVariant(int16_t{0}));
      ASSERT_EQ(S_OK, target->AddItem(ComBSTR(type), out.get()));
    }
  }
  for (const TruePoint& s : trueStations)
    ASSERT_EQ(S_OK, target->AddItem(ComBSTR("Station"), objectRecord(s, 0.0, true).get()));
  for (const TruePoint& p : truePoints)
    ASSERT_EQ(S_OK, target->AddItem(ComBSTR("Point"), objectRecord(p, 0.03, false).get()));
  Feedback quiet;
  const project convention(&quiet, "readings");
  for (const TruePoint& s : trueStations) {
    for (const TruePoint& p : truePoints) {
      const double d[3] = {p.x[0] - s.x[0], p.x[1] - s.x[1], p.x[2] - s.x[2]};
      const double plane = std::hypot(d[0], d[1]);
      addObservation(target, "Horizontal Angle", s, p, convention.htoraw(1, std::atan2(d[1], d[0])),
                     0.0003);
      addObservation(target, "Vertical Angle", s, p, convention.vtoraw(1, std::atan2(d[2], plane)),
                     0.0003);
      addObservation(target, "Distance", s, p, std::hypot(plane, d[2]), 0.001);
    }
  }
}

ComPtr<IBrevics> resultRows(IProject* source, SHORT index) {
  ComVariant value;
  EXPECT_EQ(S_OK, source->get_Results(index, value.put()));
  return ObjectFromVariant<IUnknown>(value).as<IBrevics>();
}

std::string fieldNames(IProject* source, SHORT index) {
  ComBSTR names;
  EXPECT_EQ(S_OK, source->Fields(index, names.put()));
  return names.str();
}

// A service that answers every question no, from whatever thread asks.
class AnswersNo : public ui::UiService {
public:
  int messageBox(std::string_view, std::string_view, unsigned) override { return IDNO; }
  std::optional<std::string> chooseFile(const ui::FileDialogRequest&) override { return {}; }
  std::optional<std::size_t> chooseItem(std::string_view, const std::vector<std::string>&,
                                        std::size_t) override {
    return {};
  }
  std::unique_ptr<ui::Progress> beginProgress(std::string_view, int) override { return {}; }
  void beginWaitCursor() override {}
  void endWaitCursor() override {}
  int pumpEvents(char) override { return 0; }
};

class Calculation : public ostrel::testing::WithProject {
protected:
  void SetUp() override {
    WithProject::SetUp();
    folder = makeFolder("calculation");
    ASSERT_EQ(S_OK, project->put_Property(ComBSTR("folder"), ComVariant(folder.c_str())));
  }
  SHORT calculate(SHORT mode, IProject* target = nullptr) {
    SHORT code = 1;
    EXPECT_EQ(S_OK, (target ? target : project.get())->Calculate(mode, &code));
    return code;
  }

  ui::ScriptedUiService ui;
  ui::ServiceScope scope{ui};
  std::string folder;
};

TEST_F(Calculation, FieldsListTheNamesOfAGroup) {
  EXPECT_EQ("selmes\r\nrmes\r\nsrmes", fieldNames(project.get(), 3));
  EXPECT_EQ("", fieldNames(project.get(), 4));
  EXPECT_EQ("", fieldNames(project.get(), 9));
  const std::string ellipses = fieldNames(project.get(), 1);
  EXPECT_EQ(0u, ellipses.find("sx1\r\n"));
  EXPECT_EQ(ellipses.size() - 5, ellipses.find("Phi23"));
  EXPECT_EQ(0u, fieldNames(project.get(), -1).find("typ\r\nsel\r\nname"));
  EXPECT_EQ(0u, fieldNames(project.get(), 0).find("dof\r\ns0\r\n"));
}

TEST_F(Calculation, ResultsBeforeARunAreEmpty) {
  ComVariant value(1.0);
  EXPECT_EQ(S_FALSE, project->get_Results(0, value.put()));
  EXPECT_TRUE(value.isEmpty());
}

TEST_F(Calculation, AnAdjustedNetworkComesBackWithItsFiguresOnItsOwnRecords) {
  for (bool unused : {false, true}) {
    SCOPED_TRACE(unused ? "with unused records" : "all used");
    ASSERT_EQ(S_OK, project->RemoveAll());
    addNetwork(project.get(), unused);
    ui.expectMessageBox(IDNO);
    ASSERT_EQ(0, calculate(2));
    ASSERT_EQ(1u, ui.messageBoxes().size() - (unused ? 1 : 0));
    EXPECT_EQ(approximationQuestion, ui.messageBoxes().back().text);
    EXPECT_EQ(MB_YESNO, ui.messageBoxes().back().type & MB_TYPEMASK);

    const auto objectRows = resultRows(project.get(), 2);
    const auto ellipseRows = resultRows(project.get(), 1);
    ASSERT_EQ(5, countOf(objectRows.get()));
    ASSERT_EQ(5, countOf(ellipseRows.get()));
    const long skipped = unused ? 1 : 0;
    for (long row = 0; row < 5; ++row) {
      const bool isStation = row < 2;
      const TruePoint& truth = isStation ? trueStations[row] : truePoints[row - 2];
      const auto figures = itemAt(objectRows.get(), row);
      SCOPED_TRACE(truth.name);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(truth.x[k], field(figures.get(), "x" + std::to_string(k + 1)).dblVal, 1e-6);
      EXPECT_EQ(isStation, hasField(figures.get(), "r1"));
      EXPECT_EQ(isStation, hasField(figures.get(), "sr3"));

      // The record of the row holds the row's ellipse.
      const auto record = itemAt(items(isStation ? 0 : 1).get(), (isStation ? row : row - 2) + skipped);
      ASSERT_EQ(truth.name, field(record.get(), "name").toString());
      const auto ellipse = subItem(record.get(), "ErrorEllipse");
      const auto expected = itemAt(ellipseRows.get(), row);
      ASSERT_TRUE(ellipse);
      EXPECT_EQ(12, sizeOf(ellipse.get()));
      for (const char* name : {"sx1", "sx2", "sx3", "Major12", "Minor23", "Phi13"})
        EXPECT_EQ(field(expected.get(), name).dblVal, field(ellipse.get(), name).dblVal) << name;
    }
    if (unused) {
      for (int type : {0, 1})
        EXPECT_FALSE(hasField(itemAt(items(type).get(), 0).get(), "ErrorEllipse"));
    }
  }
  // 18 observations, 9 point coordinates and 2 orientations.
  ComVariant global;
  ASSERT_EQ(S_OK, project->get_Results(0, global.put()));
  const auto statistics = ObjectFromVariant<IUnknown>(global).as<IBrevic>();
  EXPECT_EQ(7, field(statistics.get(), "dof").toInt32());
  EXPECT_EQ(VT_I4, field(statistics.get(), "ntheo").vt);
  EXPECT_EQ(3, field(statistics.get(), "nobj").toInt32());
  EXPECT_EQ(18, countOf(resultRows(project.get(), 3).get()));
  EXPECT_EQ(0, countOf(resultRows(project.get(), 5).get()));
  EXPECT_NE(std::string::npos, fileText(folder + "/Vorn.out").find("Final results"));
}

TEST_F(Calculation, TheStartStageAloneGivesItsCodeAndWritesNothingBack) {
  addNetwork(project.get(), false);
  ui.expectMessageBox(IDNO);
  EXPECT_EQ(0, calculate(7));
  for (int type : {0, 1})
    for (long i = 0; i < count(type); ++i)
      EXPECT_FALSE(hasField(itemAt(items(type).get(), i).get(), "ErrorEllipse"));

  // A station alone cannot be adjusted: the start stage says why.
  ASSERT_EQ(S_OK, project->RemoveAll());
  ASSERT_EQ(S_OK, project->AddItem(ComBSTR("Station"),
                                   objectRecord(trueStations[0], 0.0, true).get()));
  EXPECT_LT(calculate(2), 0);
  EXPECT_FALSE(hasField(itemAt(items(0).get(), 0).get(), "ErrorEllipse"));
}

TEST_F(Calculation, ThePreCheckAsksTheUserAndReportsIntoTheFolder) {
  addNetwork(project.get(), false);
  ui.expectMessageBox(IDYES);
  SHORT code = 1;
  ASSERT_EQ(S_OK, project->CheckInput(&code));
  EXPECT_EQ(0, code);
  ASSERT_EQ(1u, ui.messageBoxes().size());
  EXPECT_EQ("Check Info", ui.messageBoxes()[0].caption);
  EXPECT_NE(std::string::npos, fileText(folder + "/project.chk").find("Stations"));
}

TEST_F(Calculation, EachProjectHearsOnlyItsOwnRuns) {
  const ComPtr<IProject> other = createProject();
  ASSERT_EQ(S_OK, other->put_Property(ComBSTR("folder"), ComVariant(folder.c_str())));
  std::vector<std::string> mine, theirs;
  const auto mySink = ostrel::testing::lineSink(mine), theirSink = ostrel::testing::lineSink(theirs);
  com::EventConnection one(project.get(), DIID__IProjectEvents, mySink.get());
  com::EventConnection two(other.get(), DIID__IProjectEvents, theirSink.get());
  addNetwork(project.get(), false);
  addNetwork(other.get(), false);

  ui.expectMessageBox(IDNO);
  ASSERT_EQ(0, calculate(2));
  EXPECT_FALSE(mine.empty());
  EXPECT_TRUE(theirs.empty());
  const std::size_t heard = mine.size();
  ui.expectMessageBox(IDNO);
  ASSERT_EQ(0, calculate(2, other.get()));
  EXPECT_EQ(heard, theirs.size());
  EXPECT_EQ(heard, mine.size());
}

TEST(CalculationThreads, TwoProjectsInTheirOwnFoldersRunAtOnce) {
  ostrel::testing::WithProject::registerModules();
  AnswersNo answers;
  ui::ServiceScope scope(answers);
  std::array<ComPtr<IProject>, 2> projects;
  std::array<std::string, 2> folders;
  std::array<SHORT, 2> codes{1, 1};
  for (std::size_t i = 0; i < 2; ++i) {
    projects[i] = ostrel::testing::WithProject::createProject();
    folders[i] = makeFolder("thread");
    ASSERT_EQ(S_OK, projects[i]->put_Property(ComBSTR("folder"), ComVariant(folders[i].c_str())));
    addNetwork(projects[i].get(), false);
  }
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < 2; ++i)
    runs.emplace_back([&, i] { projects[i]->Calculate(2, &codes[i]); });
  for (std::thread& run : runs) run.join();
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(0, codes[i]);
    const std::string listing = fileText(folders[i] + "/Vorn.out");
    EXPECT_EQ(0u, listing.find("\n\nFile: " + folders[i] + "/Vorn.out\n"));
    EXPECT_NE(std::string::npos, listing.find("Final results"));
  }
  projects = {};
  CStdString::SetDefaultModule(nullptr);
}

// A client that installs no UI service gets No to the engine's questions:
// the approximate values it gave are the ones the run starts from.
TEST(HeadlessCalculation, TheEngineQuestionsAreAnsweredNo) {
  ostrel::testing::WithProject::registerModules();
  const ComPtr<IProject> project = ostrel::testing::WithProject::createProject();
  const std::string folder = makeFolder("headless");
  ASSERT_EQ(S_OK, project->put_Property(ComBSTR("folder"), ComVariant(folder.c_str())));
  addNetwork(project.get(), false);
  ::testing::internal::CaptureStderr();
  SHORT code = 1;
  ASSERT_EQ(S_OK, project->Calculate(2, &code));
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(0, code);
  EXPECT_NE(std::string::npos, written.find(approximationQuestion)) << written;
  const auto point = itemAt(resultRows(project.get(), 2).get(), 2);
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(truePoints[0].x[k] + 0.03 * (k + 1), field(point.get(), "x0" + std::to_string(k + 1)).dblVal);
  CStdString::SetDefaultModule(nullptr);
}

}  // namespace
