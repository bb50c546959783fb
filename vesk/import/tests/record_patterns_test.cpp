/*
 * Checks which lines count as records of a section, how a header date is read and which importer a
 * file's extension selects. CheckFirstToken and MatchRow judge one line against one row, while
 * MatchRecordLine carries the expected row from line to line, so that a station is complete only
 * after its three rows have come in turn. The date and extension tests need nothing from the
 * record tests.
 */
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vesk/import/HeaderDate.h"
#include "vesk/import/ParFileImporter.h"
#include "vesk/import/RecordPatterns.h"
#include "vesk/import/VornFileImport.h"

namespace vesk {
namespace {

TEST(RecordPatterns, LinesMatchTheRowsOfTheirRecords) {
  struct Case {
    const char* line;
    // Rows as used here: 0 is a station's name, 1 its rotations, 2 its coordinates, 3 a point with
    // coordinates, 4 two names and a value.
    int row;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"S1", 0, true},
      {"12 3", 0, true},  // one name of two digit groups
      {"S1 S2", 0, false},
      {"RxRyRz", 0, false},  // a keyword is no name
      {"RxRyRz : 0 0 1.5707963", 1, true},
      {"RxRyRz: 0 0 1.5", 1, false},
      {"Rx : 0 0 0", 1, false},
      {"RxRyRz : 0 0", 1, false},
      {"xyz : 1 2 3", 2, true},
      {"xyz : 1 2 abc", 2, false},
      {"xyz : 1 2 3 4", 2, false},
      {"P1 1 2 3", 3, true},
      {"12 3 1.0 2.0 3.0", 3, true},
      {"P1 1 2 3 4", 3, false},
      {"P1 1 2 nan", 3, false},
      {"P1 1 2 1e999", 3, false},
      {"xyz 1 2 3", 3, false},
      {"A B 4.5", 4, true},
      {"A B C", 4, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckFirstToken(c.line, c.row) && MatchRow(c.line, c.row), c.matches) << c.line;
}

TEST(RecordPatterns, AStationRecordTakesItsThreeRowsInTurn) {
  int row = Section(sectionStations).firstRow;
  // The result is -1 for no match, 0 for a row with more to follow and 1 for a completed record;
  // row is moved on by the call.
  EXPECT_EQ(MatchRecordLine("xyz : 1 2 3", sectionStations, row), -1);
  EXPECT_EQ(row, 0) << "a line that does not match leaves the expected row";
  EXPECT_EQ(MatchRecordLine("S1", sectionStations, row), 0);
  EXPECT_EQ(MatchRecordLine("RxRyRz : 0 0 0", sectionStations, row), 0);
  EXPECT_EQ(MatchRecordLine("xyz : 1 2 3", sectionStations, row), 1);
  // After the last row the station starts over at row 0. A point has a single row, so it completes
  // at once and row stays 3.
  EXPECT_EQ(row, 0);
  row = Section(sectionPoints).firstRow;
  EXPECT_EQ(MatchRecordLine("P1 1 2 3", sectionPoints, row), 1);
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(StartsWithSectionKeyword("xyz : 9", sectionStations));
  EXPECT_FALSE(StartsWithSectionKeyword("xyz : 9", sectionPoints));
  // The shape is looser than a match: the line has a point's four words although abc is no number.
  EXPECT_TRUE(HasRowShape("P5 1 2 abc", 3));
  EXPECT_FALSE(HasRowShape("END", 3));
  EXPECT_FALSE(HasRowShape("xyz : 1 2", 3));
}

TEST(HeaderDate, DatesAreReadInTheirCommonFormsAsMidnight) {
  std::tm day{};
  // std::tm counts years from 1900 and months from 0, so March is 2; -1 leaves daylight saving to
  // mktime, which takes the time as local.
  day.tm_year = 2003 - 1900;
  day.tm_mon = 2;
  day.tm_mday = 14;
  day.tm_isdst = -1;
  const auto midnight = static_cast<std::uint32_t>(std::mktime(&day));
  for (const char* text : {"Friday, March 14, 2003", "03/14/2003", "2003-03-14", " 14.3.2003",
                           "14 March 2003", "Fri, Mar 14, 2003"}) {
    const std::optional<std::uint32_t> date = ReadHeaderDate(text);
    ASSERT_TRUE(date) << text;
    EXPECT_EQ(*date, midnight) << text;
  }
  for (const char* text : {"", "soon", "13/45/2003", "1850-01-01"})
    EXPECT_FALSE(ReadHeaderDate(text)) << text;
}

TEST(VornFileImport, TheExtensionChoosesTheImporterWhateverTheFilter) {
  struct Case {
    const char* path;
    int format;
    bool parameters;
  };
  for (const Case& c : {Case{"net.par", formatParameterFile, true},
                        Case{"NET.PAR", formatParameterFile, true},
                        Case{"net.inp", formatInputFile, false},
                        Case{"net.out", formatListing, false},
                        Case{"net.ar", 0, false},  // no extension of a format is a part of it
                        Case{"net.p", 0, false},
                        Case{"net.csv", 0, false},
                        Case{"net", 0, false}}) {
    EXPECT_EQ(VornFileFormat(c.path), c.format) << c.path;
    const auto importer = MakeVornFileImporter(c.path);
    // The cast gives null for another importer type and for a null pointer alike, so the unknown
    // extensions need no case of their own.
    EXPECT_EQ(dynamic_cast<ParFileImporter*>(importer.get()) != nullptr, c.parameters) << c.path;
  }
  const std::string filter = VornFileImportFilter();
  // The filter is a chain of description and pattern, each closed by a bar, with one more bar at
  // the end.
  EXPECT_TRUE(filter.starts_with("Any File (*.*)|*.*|Vorn Output File (*.out)|*.out|")) << filter;
  EXPECT_TRUE(filter.ends_with("Vorn Parameter File (*.par)|*.par||")) << filter;
}

}  // namespace
}  // namespace vesk
