/*
 * Checks how the words of one text line are read as names, numbers, coordinates, rotations and
 * keywords, and which message a word that does not fit throws. A LineFields object keeps a
 * position: SetNextIndex places it on a word counted from 0, and a successful read moves it on, so
 * later reads depend on earlier ones. MessageOf turns a thrown ImportTextError into its text, so
 * that refusals can be compared word for word.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vesk/import/ImportErrors.h"
#include "vesk/import/LineFields.h"
#include "vesk/model/items/Location.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The message a read throws, or "" when it throws none.
template <class Read>
std::string MessageOf(Read&& read) {
  try {
    read();
  } catch (const ImportTextError& error) {
    // Another exception type is not caught here and fails the test that called.
    return error.what();
  }
  return {};
}

TEST(LineFields, AMissingOrMalformedValueNamesTheLineAndTheValue) {
  // The z missing, not a number, a number with text behind it, a number the
  // C library would take in part, one no double holds, ones not finite and
  // one only the C library reads; each the same where a state letter may
  // follow the number ("inf" ends in one).
  const std::pair<std::string, std::string> cases[] = {
      {"", "Expected 'z' value not found"},
      {"abc", "Expected 'z' value not found"},
      {"12.3abc", "Expected 'z' value not found"},
      {"1.", "Expected 'z' value not found"},
      {"1,5", "Expected 'z' value not found"},
      {"1e999", "The z value '1e999' is out of range"},
      {"-1E+400", "The z value '-1E+400' is out of range"},
      {"nan", "The z value 'nan' is not a finite number"},
      {"-Inf", "The z value '-Inf' is not a finite number"},
      {"infinity", "The z value 'infinity' is not a finite number"},
      {"inf", "The z value 'inf' is not a finite number"},
      {"NaN(123)", "The z value 'NaN(123)' is not a finite number"},
      {"0x1p3", "The z value '0x1p3' is not a decimal number"},
      {"-0X1P99999", "The z value '-0X1P99999' is out of range"},
  };
  for (const bool stated : {false, true})
    for (const auto& [z, why] : cases) {
      SCOPED_TRACE("z = " + z + (stated ? ", stated" : ""));
      LineFields fields("Pillar17 1000.25 2000.5 " + z);
      // Index 1 skips the name; x and y then read well, so z is the first value that can fail.
      fields.SetNextIndex(1);
      Location location;
      // The 7 is a marker: 1000.25 reads well before z fails, so a 7 left in place shows that
      // nothing is stored until all three values are read.
      location.x = 7;
      // The excerpt is the first 20 characters of the line, which end within 2000.5.
      EXPECT_EQ(MessageOf([&] { fields.ReadCoordinates(location, stated); }), "'Pillar17 1000.25 200...' " + why);
      EXPECT_EQ(location.x, 7) << "a record that fails changes nothing";
    }
  LineFields rotation("S1 0 0 0 0 0 1e400");
  // Words 4 to 6 are the rotations, so 1e400 is the third and the message calls it z-Rot. The line
  // is shorter than 20 characters, yet the dots follow it.
  rotation.SetNextIndex(4);
  Location rotations;
  EXPECT_EQ(MessageOf([&] { rotation.ReadRotations(rotations); }),
            "'S1 0 0 0 0 0 1e400...' The z-Rot value '1e400' is out of range");
  LineFields unnamed("S1 P1 nan 0.001");
  unnamed.SetNextIndex(2);
  // With -1 the value has no name of its own, and the message says just 'The value'.
  EXPECT_EQ(MessageOf([&] { unnamed.ExpectDouble(-1); }), "'S1 P1 nan 0.001...' The value 'nan' is not a finite number");
  LineFields distance("S1 P1 inf 0.001");
  distance.SetNextIndex(2);
  EXPECT_EQ(MessageOf([&] { distance.ExpectDouble(vesk_resources::IDS_NAME_VALUE); }),
            "'S1 P1 inf 0.001...' The value 'inf' is not a finite number");
  LineFields good("Pillar17 1000.25 2000.5 -3e-2");
  good.SetNextIndex(1);
  Location location;
  good.ReadCoordinates(location);
  EXPECT_EQ(location.x, 1000.25);
  EXPECT_EQ(location.y, 2000.5);
  EXPECT_EQ(location.z, -0.03);
}

TEST(LineFields, FieldsAreReadInTheCLocaleWithoutALimitOfLength) {
  // 400 characters: a long name and 40 numbers.
  std::string line = std::string(40, 'N');
  std::vector<double> numbers;
  for (int i = 0; i < 40; ++i) {
    numbers.push_back(i * 1.25e-3 - 2);
    // Seven characters of a number such as -1.998750 leave -1.9987; cutting after four decimals
    // loses less than 1e-4, the tolerance below.
    line += "\t" + std::to_string(numbers.back()).substr(0, 7) + " ";
  }
  // The length is already 40 + 40 * 9 = 400, as each number adds a tab, seven characters and a
  // blank.
  line.resize(400, ' ');
  LineFields fields(line);
  ASSERT_EQ(fields.WordCount(), 41u);
  EXPECT_EQ(fields.ExpectNameToken(), std::string(40, 'N'));
  for (const double number : numbers)
    EXPECT_NEAR(fields.ExpectDouble(-1), number, 1e-4);
  EXPECT_FALSE(fields.NextWord());
}

TEST(LineFields, NamesOfTwoDigitGroupsJoinOnlyWhenTheLineHasOneWordMore) {
  struct Case {
    const char* line;
    std::size_t fieldCount;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"12 3 1.0 2.0 3.0", 4, {"12_3"}},
      // Two blanks apart: two fields.
      {"12  3 1.0 2.0", 4, {"12"}},
      // A digit name next to a number stays apart when the count fits.
      {"12 3 1.0 2.0", 4, {"12"}},
      {"12 3a 1.0 2.0 3.0", 4, {"12"}},
      // Two names side by side.
      {"12 3 45 4.5", 3, {"12_3", "45"}},
      {"12 45 4.5", 3, {"12", "45"}},
      {"A1 B2 4.5", 3, {"A1", "B2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LineFields fields(c.line);
    // The first case has five words for four fields, so 12 and 3 become 12_3. In '12 3 45 4.5' the
    // first name uses up the one extra word, and 45 stays alone.
    for (const std::string& name : c.names) EXPECT_EQ(fields.ReadName(c.fieldCount), name);
  }
  LineFields empty("   ");
  EXPECT_EQ(MessageOf([&] { empty.ReadName(1); }), "'   ...' Expected name not found");
}

TEST(LineFields, RotationsInRadiansBecomeGon) {
  LineFields fields("RxRyRz : 0 -3.14159265358979 1.5707963267949");
  // Skips the keyword and the colon. Radians times 200 / pi give gon, so 1.5707963267949 becomes
  // 100.
  fields.SetNextIndex(2);
  Location rotation;
  fields.ReadRotations(rotation);
  EXPECT_NEAR(rotation.x, 0, 1e-12);
  EXPECT_NEAR(rotation.y, -200, 1e-11);
  EXPECT_NEAR(rotation.z, 100, 1e-11);
  // An independent figure: a full turn of 2 pi is 400 gon.
  LineFields turn("2 6.283185307179586 0");
  Location full;
  turn.ReadRotations(full);
  // A full turn stays 400 and is not folded back to 0.
  EXPECT_NEAR(full.y, 400, 1e-11);
}

TEST(LineFields, KeywordsAndCountsAreExact) {
  LineFields fields("RxRyRz : 12 x");
  // The word must match as a whole: the beginning of RxRyRz is not enough.
  EXPECT_EQ(MessageOf([&] { fields.ExpectWord("RxRy"); }), "Expected text 'RxRy' not found.");
  fields.SetNextIndex(1);
  EXPECT_EQ(MessageOf([&] { fields.ExpectWord(":"); }), "");
  EXPECT_EQ(fields.ExpectInt(), 12);
  EXPECT_NE(MessageOf([&] { fields.ExpectInt(); }), "");
  // A sign, a decimal point and a number too large for a 32-bit int are each refused.
  for (const char* count : {"-1", "1.0", "99999999999"}) {
    LineFields bad(count);
    EXPECT_NE(MessageOf([&] { bad.ExpectInt(); }), "") << count;
  }
}

TEST(LineFields, ExcerptsEndAtACharacterBoundary) {
  // The cut comes after 20 characters, not 20 bytes: these letters take two bytes each in UTF-8,
  // so the excerpt is 40 bytes long.
  EXPECT_EQ(FormatLineError(vesk_resources::IDS_EXPECTED_VALUE, "äöüäöüäöüäöüäöüäöüäöüäöü", vesk_resources::IDS_NAME_X),
            "'äöüäöüäöüäöüäöüäöüäö...' Expected 'x' value not found");
  EXPECT_EQ(FormatLineError(vesk_resources::IDS_EXPECTED_NAME, "short", -1),
            "'short...' Expected name not found");
}

}  // namespace
}  // namespace vesk
