// The engine's text files: points and target files read by record templates,
// input, output and parameter files by the line patterns of pattern.xml.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CorvaneTesting.h"
#include "com/com_bstr.h"
#include "ui/MessageBoxTypes.h"
#include "engine_files/EngineRecords.h"
#include "engine_files/EngineTemplates.h"

namespace {

using namespace corvane::testing;
using corvane::engine::Value;

// One record as the template readers give it, in file order.
struct Record {
  std::string type;
  // The transparent comparison lets Find look up a string_view without building a string first.
  std::map<std::string, Value, std::less<>> fields;
  std::vector<std::string> problems;

  // Points into this record's own map, so the result is good only as long as the record lives and
  // the field stays. A missing key gives null, not an empty value.
  const Value* Find(std::string_view key) const {
    const auto found = fields.find(key);
    return found == fields.end() ? nullptr : &found->second;
  }
};

// Copies what the tests look at out of the list, with strings of its own, because the callers
// below pass a list that is gone once the call returns. If a key came twice in one record, emplace
// would keep the first value.
std::vector<Record> recordsOf(const corvane::engine::RecordList& list) {
  std::vector<Record> records;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Record& record = records.emplace_back();
    record.type = std::string(list.Type(i));
    for (const auto& field : list.Fields(i)) record.fields.emplace(list.KeyOf(field), list.ValueOf(field));
    for (const std::string& problem : list.Problems(i)) record.problems.push_back(problem);
  }
  return records;
}

std::vector<Record> pointsFile(const std::string& text) {
  return recordsOf(corvane::engine::ReadPointsFile(corvane::engine::TextLines(text)));
}

// The name given to the lines here is what problem texts quote as 'net.trg'; no such file is
// opened.
std::vector<Record> targetFile(const std::string& text) {
  return recordsOf(corvane::engine::ReadTargetFile(corvane::engine::TextLines(text, "net.trg")));
}

std::map<std::string, int> typeCounts(const std::vector<Record>& records) {
  std::map<std::string, int> counts;
  for (const Record& record : records) ++counts[record.type];
  return counts;
}

// A missing field and a field of another type both give an empty string, so comparing with a real
// name also checks that the field is text.
std::string text(const Record& record, const std::string& key) {
  const auto* value = record.Find(key);
  return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : "";
}

// -999 stands for a field that is missing or is no double. None of the test files holds that
// value, so it cannot pass for a number that was read.
double number(const Record& record, const std::string& key) {
  const auto* value = record.Find(key);
  return value && std::holds_alternative<double>(*value) ? std::get<double>(*value) : -999;
}

// Looks for a 16-bit integer only, so a status kept as text or as a double would come back as -999
// as well.
int status(const Record& record, const std::string& key) {
  const auto* value = record.Find(key);
  return value && std::holds_alternative<int16_t>(*value) ? std::get<int16_t>(*value) : -999;
}

// The percent sign is where station() puts the name, after the letter S: station("1") starts with
// the line S1. A station takes three lines: name, rotations and coordinates.
const std::string kStation = "S%\nRxRyRz : 0.1 0.2 0.3\n xyz   : 10 20 30\n";

std::string station(const std::string& name) {
  std::string text = kStation;
  text.replace(text.find('%'), 1, name);
  return text;
}

TEST(PointsFile, StationsOfThreeLinesAndPointsOfOne) {
  // The last line has five words where a point needs four, so the two number-like words at its
  // start are joined to the name 12_34 and the coordinates begin at 1.0.
  const std::string file = station("1") + "\n" + station("2") + "P1 1.0 2.0 3.0\nP2 4 5 6\n12 34 1.0 2.0 3.0\n";
  const std::vector<Record> records = pointsFile(file);
  EXPECT_EQ((std::map<std::string, int>{{"Point", 3}, {"Station", 2}}), typeCounts(records));
  EXPECT_EQ("S1", text(records[0], "name"));
  EXPECT_DOUBLE_EQ(0.3, number(records[0], "X3rot"));
  EXPECT_DOUBLE_EQ(30, number(records[0], "X3"));
  EXPECT_EQ("12_34", text(records[4], "name"));
  EXPECT_DOUBLE_EQ(1.0, number(records[4], "X1"));
}

TEST(PointsFile, AStationWithoutItsCoordinateLineIsNoItem) {
  // In the second file the rotation line of S1 is followed by a new station. S1 has to be given up
  // there without taking S2 with it. The lines of the third file fit neither a station nor a
  // point.
  for (const std::string& file : {std::string("S1\nRxRyRz : 0.1 0.2 0.3\n"),
                                  std::string("S1\nRxRyRz : 0.1 0.2 0.3\n") + station("2"),
                                  std::string("A B 1.0 2.0\nB C 3.0 0.1\n")}) {
    const std::vector<Record> records = pointsFile(file);
    for (const Record& record : records) EXPECT_EQ("S2", text(record, "name")) << file;
  }
}

TEST(TargetFile, EveryKeywordGivesItsType) {
  // Lines starting with # are passed over even when a keyword follows. Tabs and spaces both part
  // the words, and the station line carries two extra words after its name that must not disturb
  // the numbers.
  const std::string file =
      "# comment\n#x THEO S1 0 0 1 f 2 f 3 f 0 f 0 f 0 f\n"
      "THEO\tS1  a b\t1 f\t2 f\t3 w\t0.1 f\t0.2 f\t0.3 f\n"
      "POINT\tP1\t1 f\t2 f\t3 f\n"
      "SCALE\tB1 1 2 3 1.5 100 0\n"
      "PDIR\tS1 P1 0.001 0.002\nSDIR\tS1 P2 0.001 0.002\n"
      "DIST\tS1 P1 0.001\nPTDST\tP1 P2 0.001\nPTHDIF\tP1 P2 0.002\nRELAT\tP1 P2\n";
  const std::vector<Record> records = targetFile(file);
  const std::vector<std::string> expected = {"Station", "Point", "Scale", "Direction", "Direction",
                                             "Distance", "Distance", "Height Difference", "Relation"};
  // Stops here if the counts differ, since the loop and the checks after it use fixed indexes.
  ASSERT_EQ(expected.size(), records.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i], records[i].type);
    EXPECT_TRUE(records[i].problems.empty()) << expected[i];
  }
  // The w behind the third coordinate becomes status 1, the f behind the point's first one status
  // 0.
  EXPECT_EQ(1, status(records[0], "statX3"));
  EXPECT_EQ(0, status(records[1], "statX1"));
  EXPECT_DOUBLE_EQ(0.3, number(records[0], "X3rot"));
  EXPECT_EQ("P2", text(records[4], "target"));
  EXPECT_DOUBLE_EQ(0.002, number(records[4], "stdV"));
}

TEST(TargetFile, AWordInPlaceOfANumberIsAProblemOfTheRecordOnItsLine) {
  const std::vector<Record> records = targetFile("# c\nPOINT\tP1\tabc f\t2 f\t3 f");
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(std::vector<std::string>{"'net.trg' line 2: Problem matching token 'X1'"}, records[0].problems);
  EXPECT_EQ("P1", text(records[0], "name"));
  EXPECT_DOUBLE_EQ(3, number(records[0], "X3"));
}

// The engine's letters, the texts of the records and the numbers themselves;
// any other word is a problem that names it, and no status is kept for it.
TEST(TargetFile, StatusWordsAreReadAsStatuses) {
  const struct {
    const char* word;
    int status;
  } known[] = {{"f", 0}, {"w", 1}, {"FIX", 0}, {"FLT", 1}, {"UNK", 2}, {"0", 0}, {"1", 1}, {"2", 2}};
  for (const auto& k : known) {
    const std::vector<Record> records = targetFile(std::string("POINT\tP1\t1 ") + k.word + "\t2 f\t3 f");
    ASSERT_EQ(1u, records.size()) << k.word;
    EXPECT_EQ(k.status, status(records[0], "statX1")) << k.word;
    EXPECT_TRUE(records[0].problems.empty()) << k.word;
  }
  // Case matters and the whole word has to match, so F, fix and 0f are refused although f, FIX and
  // 0 are known.
  for (const char* word : {"F", "fix", "3", "-1", "x", "0f"}) {
    const std::vector<Record> records = targetFile(std::string("\nPOINT\tP1\t1 f\t2 ") + word + "\t3 f");
    ASSERT_EQ(1u, records.size()) << word;
    EXPECT_EQ(-999, status(records[0], "statX2")) << word;
    EXPECT_EQ(std::vector<std::string>{std::string("'net.trg' line 2: the status '") + word +
                                       "' of X2 is none of f, w, FIX, FLT, UNK, 0, 1 and 2"},
              records[0].problems);
    EXPECT_DOUBLE_EQ(2, number(records[0], "X2")) << word;
  }
}

TEST(EngineNames, TwoDigitWordsJoinOnlyWhenTheLineHasAWordTooMany) {
  // A distance needs two names and a number. "1 2 0.001" fits exactly, so nothing is joined. "1 2
  // 3 0.001" has one word more, so 1 and 2 become 1_2 and 3 is left as the target.
  const std::vector<Record> link = targetFile("DIST\t1 2 0.001");
  EXPECT_EQ("1", text(link[0], "source"));
  EXPECT_EQ("2", text(link[0], "target"));
  const std::vector<Record> joined = targetFile("DIST\t1 2 3 0.001");
  EXPECT_EQ("1_2", text(joined[0], "source"));
  // Two spaces between the words keep them apart even though the line has a word too many: 12 is
  // the name and 34 is read as the first coordinate.
  const std::vector<Record> apart = pointsFile("12  34 1.0 2.0 3.0");
  ASSERT_EQ(1u, apart.size());
  EXPECT_EQ("12", text(apart[0], "name"));
  EXPECT_DOUBLE_EQ(34, number(apart[0], "X1"));
}

class EngineFiles : public ConnectionTest {
protected:
  // The file stays in the test directory under the given name, so a test can find its path again
  // in problem texts. The record returned is the newest, at index 0.
  com::ComPtr<IBrevic> importAs(const std::string& name, const std::string& text, const char* format) {
    EXPECT_EQ(1, import(writeFile(name, text), format));
    return itemAt(0);
  }
  // A group the network does not have gives an empty list, just like a group without entries.
  static std::vector<std::string> entries(IBrevic* network, const std::string& group) {
    com::ComPtr<IBrevic> record = subItem(network, group);
    return record ? keysOf(record.get()) : std::vector<std::string>{};
  }
};

// The sample mixes what the reader must accept: END, End and end all close a list, a status letter
// may stand right behind its number as in 100.5f, and the first distance has bare numbers for
// names.
const std::string kInput =
    "TOVR   V O R N   -   TEST\n\nTheodolite Stations\n"
    "S1 0 0 0 0 0 0\n\nS2 100.5f 0 0 0 0 0\n\nEND\n"
    "Object Points\nP1 10 0 0\n\nP2 10 10 0\n\nP3 100.5w 0 5\n\nEND\n"
    "Observations\nS1 P1 100 100 0.001 0.001\nS1 P2 50 100 0.001 0.001\n"
    "S2 P1 300 100 0.001 0.001\nS2 P3 200 100 0.001 0.001\nEnd\n"
    "Distances\n1 2 10.5 0.001\nS1 P2 14.1 0.001\nend\n";

TEST_F(EngineFiles, AnInputFileFillsTheNetworkInFileOrder) {
  com::ComPtr<IBrevic> network = importAs("net.inp", kInput, "Vorn Input");
  com::ComVariant info;
  network->get_Info(info.put());
  EXPECT_EQ("Vorn Input", info.toString());
  EXPECT_EQ((std::vector<std::string>{"S1", "S2"}), entries(network.get(), "Station"));
  EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P3"}), entries(network.get(), "Point"));
  com::ComPtr<IBrevic> s2 = subItem(subItem(network.get(), "Station").get(), "S2");
  EXPECT_DOUBLE_EQ(100.5, field(s2.get(), "X1").dblVal);
  // The letter is split off the number: 100.5f gives the double 100.5 and a 16-bit status of 0,
  // while 100.5w below gives 1.
  EXPECT_EQ(VT_I2, field(s2.get(), "statX1").vt);
  EXPECT_EQ(0, field(s2.get(), "statX1").iVal);
  com::ComPtr<IBrevic> p3 = subItem(subItem(network.get(), "Point").get(), "P3");
  EXPECT_EQ(1, field(p3.get(), "statX1").iVal);
  // Directions are split into their two angles; S1 -> P2 gathers both with
  // its distance.
  EXPECT_EQ((std::vector<std::string>{"1 -> 2"}), entries(network.get(), "Distance"));
  EXPECT_EQ((std::vector<std::string>{"S1 -> P1", "S2 -> P1", "S2 -> P3"}),
            entries(network.get(), "Direction"));
  EXPECT_EQ((std::vector<std::string>{"S1 -> P2"}), entries(network.get(), "Triplet"));
  // The line "S2 P3 200 100 0.001 0.001" carries the horizontal angle 200, the vertical angle 100
  // and a deviation for each. The two angles are separate sub-records beneath the pair of names.
  com::ComPtr<IBrevic> vertical =
      subItem(subItem(subItem(network.get(), "Direction").get(), "S2 -> P3").get(), "Vertical Angle");
  ASSERT_TRUE(vertical);
  EXPECT_DOUBLE_EQ(100, field(vertical.get(), "real").dblVal);
  EXPECT_DOUBLE_EQ(0.001, field(vertical.get(), "std").dblVal);
}

// However its lines end, an input file gives the same network: LF or CR LF,
// a last line without its end, blank lines after it, a very long line.
TEST_F(EngineFiles, AnInputFileReadsTheSameWhateverItsLinesEnd) {
  // The text ends right after the last distance, so each case can add its own ending. That last
  // distance is the one a reader would lose if it needed a line end.
  const std::string body =
      "Theodolite Stations\nS1 0 0 0 0 0 0\n\nEND\nObject Points\nP1 10 0 0\n\nP2 10 10 0\n\nEND\n"
      "Distances\nS1 P1 10.5 0.001\nS1 P2 14.1 0.002";
  // Puts a carriage return before every line feed; a text without a final line feed stays without
  // one.
  const auto crlf = [](const std::string& text) {
    std::string result;
    for (const char c : text) result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return result;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"lf.inp", body + "\n"},
      {"crlf.inp", crlf(body + "\n")},
      {"unended.inp", body},
      {"unended-crlf.inp", crlf(body)},
      {"blank-end.inp", body + "\n\n\n"},
      {"long.inp", std::string(300000, 'x') + "\n" + body + "\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // The cases share one connection, so the network of the case before is taken out first.
    items()->RemoveAll();
    com::ComPtr<IBrevic> network = importAs(name, text, "Vorn Input");
    EXPECT_EQ((std::vector<std::string>{"S1"}), entries(network.get(), "Station"));
    EXPECT_EQ((std::vector<std::string>{"P1", "P2"}), entries(network.get(), "Point"));
    EXPECT_EQ((std::vector<std::string>{"S1 -> P1", "S1 -> P2"}), entries(network.get(), "Distance"));
    com::ComPtr<IBrevic> last = subItem(subItem(network.get(), "Distance").get(), "S1 -> P2");
    ASSERT_TRUE(last);
    EXPECT_DOUBLE_EQ(14.1, field(last.get(), "real").dblVal);
    EXPECT_DOUBLE_EQ(0.002, field(last.get(), "std").dblVal);
    // A missing "problems" field means that the record was read whole. This would catch a carriage
    // return or a lost ending that spoiled the last number.
    EXPECT_EQ(VT_ERROR, field(last.get(), "problems").vt);
  }
}

// What the reader could not read whole stays as it was read, and the record
// is marked: fields a line ended before, a line read past that held text.
TEST_F(EngineFiles, AnInputRecordReadInPartIsMarked) {
  // The capital F is no status letter, so 3.0F stays as text. Station records are followed by a
  // line that is skipped, normally a blank one; here it holds S2, so S2 is not read and S1 gets
  // the mark.
  com::ComPtr<IBrevic> network = importAs(
      "marked.inp",
      "Theodolite Stations\nS1 0 3.0F 0 0 0 0\nS2 1 1 1 0 0 0\n\nEND\n"
      "Observations\nS1 P1 100\nS1 P2 50 100 0.001 0.001\nEND\n",
      "Vorn Input");
  com::ComPtr<IBrevic> s1 = subItem(subItem(network.get(), "Station").get(), "S1");
  EXPECT_EQ("3.0F", field(s1.get(), "X2").toString());
  EXPECT_EQ(VT_BSTR, field(s1.get(), "X2").vt);
  const std::string at = "'" + pathOf("marked.inp") + "' line ";
  EXPECT_EQ(at + "3: The line after the record, which is skipped, is not empty: 'S2 1 1 1 0 0 0'",
            field(s1.get(), "~problem1").toString());
  // The direction cut short cannot be split: it is filed whole, marked.
  com::ComPtr<IBrevic> cut =
      subItem(subItem(subItem(network.get(), "Direction").get(), "S1 -> P1").get(), "Direction");
  ASSERT_TRUE(cut);
  // The line has one of its four numbers, so three fields are missing and each is a problem of its
  // own, numbered from 1 in the order of the fields.
  EXPECT_EQ(3, field(cut.get(), "problems").iVal);
  EXPECT_EQ(at + "7: Problem matching token 'realV'", field(cut.get(), "~problem1").toString());
  EXPECT_EQ(at + "7: Problem matching token 'stdV'", field(cut.get(), "~problem3").toString());
  com::ComPtr<IBrevic> whole =
      subItem(subItem(subItem(network.get(), "Direction").get(), "S1 -> P2").get(), "Horizontal Angle");
  ASSERT_TRUE(whole);
  // The complete direction on the next line is split as usual and carries no mark: a problem stays
  // with its own record.
  EXPECT_EQ(VT_ERROR, field(whole.get(), "problems").vt);
}

// A number no double holds, or one that is not finite, is not read as one:
// its record is marked with why, naming the file and the line.
TEST_F(EngineFiles, NumbersThatCannotBeUsedAreMarkedWithWhy) {
  struct Case {
    const char* name;
    std::string text;
    const char* format;
    const char* group;
    std::vector<std::pair<const char*, std::string>> problems;  // point and problem, "%s" the path
  };
  const Case cases[] = {
      {"numbers.inp", "Object Points\nP1 1e400 0 0\n\nP2 0 nan 0\n\nP3 0 0 -INF\n\nEND\n", "Vorn Input", "Point",
       {{"P1", "'%s' line 2: the X1 value '1e400' is out of range"},
        {"P2", "'%s' line 4: the X2 value 'nan' is not a finite number"},
        {"P3", "'%s' line 6: the X3 value '-INF' is not a finite number"}}},
      {"numbers.pts", "P1 1e400 2 3\nP2 1 inf 3\n", "Vorn File", "Point",
       {{"P1", "'%s' line 1: the X1 value '1e400' is out of range"},
        {"P2", "'%s' line 2: the X2 value 'inf' is not a finite number"}}},
      {"numbers.trg", "POINT\tP1\t1e400 f\t2 f\t3 f\n", "Vorn Target", "Point",
       {{"P1", "'%s' line 1: the X1 value '1e400' is out of range"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    items()->RemoveAll();
    const std::string path = pathOf(c.name);
    com::ComPtr<IBrevic> network = importAs(c.name, c.text, c.format);
    // Taken by value, because the path is put into the text below while the table of cases is
    // constant.
    for (auto [point, problem] : c.problems) {
      problem.replace(problem.find("%s"), 2, path);
      com::ComPtr<IBrevic> item = subItem(subItem(network.get(), c.group).get(), point);
      ASSERT_TRUE(item) << point;
      EXPECT_EQ(problem, field(item.get(), "~problem1").toString());
    }
  }
}

// Formats read into items hold no lines to write back: their export says so,
// with E_NOTIMPL, and writes nothing. Lines read from a file of the same name
// are written back as they were.
TEST_F(EngineFiles, FormatsReadIntoItemsCannotBeWrittenButReadLinesGoBack) {
  struct Case {
    const char* name;
    std::string text;
    const char* format;
  };
  const Case cases[] = {
      {"net.pts", station("1") + "P1 1 2 3\n", "Vorn File"},
      {"net.trg", "POINT\tP1\t1 FIX\t2 FIX\t3 FIX\n", "Vorn Target"},
      {"net.par", "Weighted Coordinates\nP1 X1 10\nend\n", "Vorn Parameter"},
      {"net.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n", "DXF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    items()->RemoveAll();
    // Read in its own format, the file becomes items, and its lines are not kept. The refusal has
    // to come before the output file is made, and the message names the file without its
    // directory.
    importAs(c.name, c.text, c.format);
    const std::string refused = pathOf(std::string("out/") + c.name);
    EXPECT_EQ(0, exportTo(refused, c.format));
    EXPECT_EQ(E_NOTIMPL, lastHr_);
    EXPECT_EQ(std::string("'") + c.name +
                  "' cannot be written in this data format: only lines read from a file of that name are "
                  "written back, and the record holds none",
              lastErrorText());
    EXPECT_FALSE(std::filesystem::exists(refused));

    // The same file is now read as plain lines. Exporting that record with the very format refused
    // above works, so it is the record's content that decides and not the format.
    items()->RemoveAll();
    ASSERT_EQ(1, import(pathOf(c.name), "Any"));
    const std::string copy = pathOf(std::string("copies/") + c.name);
    EXPECT_EQ(1, exportTo(copy, c.format));
    EXPECT_EQ(c.text, readFile(copy));
  }
}

TEST_F(EngineFiles, AListWithoutEndTakesInTheFollowingLines) {
  // Without END the station list goes on. "Object Points" is read as a station named Object and P1
  // as another, so the title does not open a point list. The blank lines matter: one line after
  // each record is skipped.
  com::ComPtr<IBrevic> network =
      importAs("open.inp", "Theodolite Stations\nS1 0 0 0 0 0 0\n\nObject Points\n\nP1 1 2 3\n", "Vorn Input");
  EXPECT_EQ((std::vector<std::string>{"Object", "P1", "S1"}), entries(network.get(), "Station"));
  EXPECT_TRUE(entries(network.get(), "Point").empty());
}

TEST_F(EngineFiles, AnExportedNetworkReadsBackTheSame) {
  com::ComPtr<IBrevic> network = importAs("net.inp", kInput, "Vorn Input");
  EXPECT_EQ(1, exportTo(pathOf("copy.inp"), "Vorn Input"));
  // Writes the exported text back under its own name and imports it. The new record takes index 0,
  // but the first network is still held by its pointer, so the two can be compared.
  com::ComPtr<IBrevic> copy = importAs("copy.inp", readFile(pathOf("copy.inp")), "Vorn Input");
  for (const char* group : {"Station", "Point", "Distance", "Direction", "Triplet"})
    EXPECT_EQ(entries(network.get(), group), entries(copy.get(), group)) << group;
  com::ComPtr<IBrevic> s2 = subItem(subItem(copy.get(), "Station").get(), "S2");
  EXPECT_DOUBLE_EQ(100.5, field(s2.get(), "X1").dblVal);
  EXPECT_EQ(0, field(s2.get(), "statX1").iVal);
  // Horizontal and vertical angle are stored apart but share one line in the file. Finding 200
  // here shows that they were joined and split again without changing places.
  com::ComPtr<IBrevic> angle =
      subItem(subItem(subItem(copy.get(), "Direction").get(), "S2 -> P3").get(), "Horizontal Angle");
  ASSERT_TRUE(angle);
  EXPECT_DOUBLE_EQ(200, field(angle.get(), "real").dblVal);
}

TEST_F(EngineFiles, AnAngleWithoutItsPartnerIsReportedAndLeftOut) {
  com::ComPtr<IBrevic> network = importAs("net.inp", kInput, "Vorn Input");
  com::ComPtr<IBrevic> pair = subItem(subItem(network.get(), "Direction").get(), "S1 -> P1");
  // A direction line needs both angles, so taking one away leaves a pair that cannot be written.
  ASSERT_EQ(S_OK, pair->Remove(com::ComBSTR("Vertical Angle")));
  ui_.expectMessageBox(IDOK);
  EXPECT_EQ(1, exportTo(pathOf("copy.inp"), "Vorn Input"));
  ASSERT_EQ(1u, ui_.messageBoxes().size());
  EXPECT_NE(std::string::npos, ui_.messageBoxes()[0].text.find("S1 -> P1"));
  const std::string written = readFile(pathOf("copy.inp"));
  // The pair is left out entirely rather than written with a gap, while S1 to P2, kept as a
  // triplet with its distance, still gives its direction line. The export counts as done and
  // returns 1.
  EXPECT_EQ(std::string::npos, written.find("S1 P1 100"));
  EXPECT_NE(std::string::npos, written.find("S1 P2 50 100"));
}

TEST_F(EngineFiles, AnOutputListEndsByItsCount) {
  // The counts at the top rule the lists: zero points means that the P1 line is not taken although
  // it is there, and one distance means that the list closes after S1 to P1 and leaves S1 to P2
  // out.
  const std::string listing =
      "number of instruments                1\nnumber of points                     0\n"
      "number of distances                  1  (reduced to horizontal with code 2)\n"
      "\nFinal results\n\nS1\nRxRyRz :   0.1 0.2 0.3\n xyz   :   1.0 2.0 3.0\n\nP1 1 2 3\n"
      "\n\ndistance residuals\nS1 P1 3.7 0.0001 0.001\nS1 P2 3.7 0.0001 0.001\n"
      "\nhistogram of distance residuals\n 1 2 3\n";
  com::ComPtr<IBrevic> network = importAs("net.out", listing, "Vorn Output");
  EXPECT_EQ((std::vector<std::string>{"S1"}), entries(network.get(), "Station"));
  EXPECT_TRUE(entries(network.get(), "Point").empty());
  EXPECT_EQ((std::vector<std::string>{"S1 -> P1"}), entries(network.get(), "Distance"));
  com::ComPtr<IBrevic> s1 = subItem(subItem(network.get(), "Station").get(), "S1");
  // The rotation and coordinate lines that follow the name belong to the same station, so its
  // record has both sets of values.
  EXPECT_DOUBLE_EQ(0.3, field(s1.get(), "X3rot").dblVal);
  EXPECT_DOUBLE_EQ(3.0, field(s1.get(), "X3").dblVal);
}

TEST_F(EngineFiles, TheSimpleAnalysisTitlesStartTheirLists) {
  // The two lists stand under the titles of the simple analysis, and each holds as many lines as
  // its count above says. A vertical angle without a horizontal one is still filed under its
  // direction.
  const std::string listing =
      "number of height differences 1\nnumber of vertical directions 1\n"
      "\n\nSimple residuals analysis\n\n"
      "\n\nheight difference residuals\nA B 1.5 0.0001 0.001\n"
      "\n\nvertical angle residuals\nA C 99.5 0.0001 0.001\n";
  com::ComPtr<IBrevic> network = importAs("simple.out", listing, "Vorn Output");
  EXPECT_EQ((std::vector<std::string>{"A -> B"}), entries(network.get(), "Height Difference"));
  com::ComPtr<IBrevic> angle =
      subItem(subItem(subItem(network.get(), "Direction").get(), "A -> C").get(), "Vertical Angle");
  ASSERT_TRUE(angle);
  EXPECT_DOUBLE_EQ(99.5, field(angle.get(), "real").dblVal);
}

TEST_F(EngineFiles, InputNamesJoinOnlyWhenTheLineHasAWordTooMany) {
  // A point has four words. The first line has five, so 12 and 34 are joined; the second has
  // exactly four, so 5 stays a name by itself and 6.0 is its first coordinate.
  com::ComPtr<IBrevic> network = importAs(
      "names.inp", "Object Points\n12 34 1.0 2.0 3.0\n\n5 6.0 7.0 8.0\n\nend\n", "Vorn Input");
  EXPECT_EQ((std::vector<std::string>{"12_34", "5"}), entries(network.get(), "Point"));
}

TEST_F(EngineFiles, AParameterFileKeepsItsWeights) {
  // The weight of P3 comes after the end line and so is not part of the list, which leaves two.
  com::ComPtr<IBrevic> record = importAs(
      "net.par", "Weighted Coordinates\nP1 X1 10\nP2 X3 2.5\nend\nP3 X1 1\n", "Vorn Parameter");
  com::ComPtr<IBrevics> weights = com::ComPtr<IUnknown>(field(record.get(), "Weights").punkVal).as<IBrevics>();
  ASSERT_TRUE(weights);
  LONG count = 0;
  weights->get_Count(&count);
  EXPECT_EQ(2, count);
}

}  // namespace
