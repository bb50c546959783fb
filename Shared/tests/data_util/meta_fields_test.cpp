/*
 * Checks the descriptive fields kept inside records, namely titles, problems and commands, and the
 * text helpers for separators and XML escaping. Numbered texts are stored in the record under keys
 * such as "~problem1" beside a count field; the tests write through the helpers and read the raw
 * fields back, so the key names themselves are pinned down.
 */
#include <gtest/gtest.h>

#include "DataLayerTesting.h"
#include "data_util/BrevicObjects.h"
#include "data_util/MetaFields.h"
#include "data_util/TextForms.h"
#include "ui/ScriptedUiService.h"

namespace {

using namespace data_util::testing;
using com::ComVariant;

using MetaFields = data_util::testing::WithBrevicModule;

TEST_F(MetaFields, TitlesWithAndWithoutIndex) {
  const auto record = CreateBrevic();
  EXPECT_EQ("", GetTitle(record.get()));
  // An index of 3 is appended to the title, giving "Point3"; -1 leaves the title bare and replaces
  // the earlier one.
  SetTitle(record.get(), "Point", 3);
  EXPECT_EQ("Point3", field(record.get(), "~title").toString());
  SetTitle(record.get(), "Point", -1);
  EXPECT_EQ("Point", GetTitle(record.get()));
}

TEST_F(MetaFields, ProblemsAndCommandsAreCountedAndNumberedFromOne) {
  const auto record = CreateBrevic();
  AddProblem(record.get(), "first");
  AddProblem(record.get(), "second");
  AddCommand(record.get(), "run");
  EXPECT_EQ(2, ProblemCount(record.get()));
  // The count is stored as a 16-bit integer, and the type is checked along with the value.
  EXPECT_EQ(VT_I2, field(record.get(), "problems").vt);
  EXPECT_EQ("first", field(record.get(), "~problem1").toString());
  EXPECT_EQ("second", field(record.get(), "~problem2").toString());
  EXPECT_EQ(1, CommandCount(record.get()));
  EXPECT_EQ("run", field(record.get(), CommandKey(1)).toString());
  // A negative number gives the bare prefix of the keys.
  EXPECT_EQ("~problem", ProblemKey(-1));

  ui::ScriptedUiService service;
  const ui::ServiceScope scope(service);
  service.expectMessageBox(IDOK);
  setField(record.get(), "~problem1", ComVariant(""));  // empty texts add nothing
  AddProblem(record.get(), "third");
  EXPECT_EQ(IDOK, ShowProblems(record.get(), "Check", MB_OK));
  ASSERT_EQ(1u, service.messageBoxes().size());
  // The emptied first problem is skipped together with its separator, so the text starts with
  // "second". Two tabs stand between the problems.
  EXPECT_EQ("second\t\tthird", service.messageBoxes()[0].text);
  EXPECT_EQ("Check", service.messageBoxes()[0].caption);
}

TEST_F(MetaFields, NumberedTextsAreCollectedAcrossACollection) {
  const auto list = CreateBrevics();
  const auto first = AppendNewItem(list.get());
  const auto second = AppendNewItem(list.get());
  AddProblem(first.get(), "a");
  AddProblem(second.get(), "b");
  AddProblem(second.get(), "c");
  setField(NewChildItem(second.get(), "nested").get(), "~problem1", ComVariant("not visited"));
  std::map<std::string, int> numbers;
  // Numbering goes on from the start value, so three texts after 10 get 11, 12 and 13, and the
  // last number is returned. Child records of an element are not searched.
  EXPECT_EQ(13, CollectNumberedTexts("problem", list.get(), numbers, 10));
  const std::map<std::string, int> expected{{"a", 11}, {"b", 12}, {"c", 13}};
  EXPECT_EQ(expected, numbers);
}

TEST(TextForms, TableSeparatorsByKind) {
  struct Case {
    const char* text;
    int kind;
    bool expected;
  };
  // The kinds act like bits: 1 admits "%", 2 admits "^" and 3 admits both. "&" is a separator for
  // every kind tried, even 0 and -1.
  const Case cases[] = {
      {"%data", 1, true}, {"%data", 3, true},  {"%data", 0, false}, {"^bmp", 2, true},
      {"^bmp", 3, true},  {"^bmp", 1, false},  {"&file", 5, true},  {"&file", 0, true},
      {"&file", -1, true}, {"", 0, false},     {"file", 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, IsTableSeparator(c.text, c.kind)) << c.text << " kind " << c.kind;
  EXPECT_TRUE(ValueHasSeparator(ComVariant("&f"), 0));
  // A value that is not text has no separator.
  EXPECT_FALSE(ValueHasSeparator(ComVariant(1), 0));
  EXPECT_EQ("f", StripSeparator("&f"));
  EXPECT_EQ("f", ValueWithoutSeparator(ComVariant("&f")));
}

TEST(TextForms, XmlEscapeEscapesEverythingButApostrophes) {
  EXPECT_EQ("&lt;&amp;&quot;&quot;", XmlEscape("<&\"\""));
  // An "&" that already starts an entity is escaped again, so text must be escaped just once.
  EXPECT_EQ("a &gt; b's &amp;amp;", XmlEscape("a > b's &amp;"));
}

}  // namespace
