/*
 * Checks how item names are ordered, counted up and kept within eight characters. A name is
 * treated as a prefix followed by a string of digits, and neither case nor leading zeros count
 * when names are compared. The later tests apply these string rules to Points, which the tests own
 * through unique_ptr while the lists passed on hold plain pointers.
 */
#include <memory>
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/ItemNames.h"

namespace vesk::test {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareNames, OrdersPrefixesThenNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const std::vector<Case> cases = {
      {"P9", "P10", -1},
      {"p10", "P10", 0},
      // Only the shorter prefix's length (one letter) counts before the numbers.
      {"P5", "PA2", 1},
      {"P", "P0", 0},
      {"Q1", "P2", 1},
      {"P99999999999999999999999", "P100000000000000000000000", -1},
      {"P007", "P7", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(Sign(CompareNamesNumeric(c.a, c.b)), c.order);
    // Swapping the names must flip the sign, or a sort using the comparison could give
    // inconsistent orders.
    EXPECT_EQ(Sign(CompareNamesNumeric(c.b, c.a)), -c.order);
  }
}

TEST(CompareNames, ObservationNamesOrderBySourceThenTarget) {
  EXPECT_LT(CompareItemNames("S1 -> P2", "S1 -> P10"), 0);
  EXPECT_GT(CompareItemNames("S2 -> P1", "S1 -> P10"), 0);
  EXPECT_LT(CompareItemNames("S1 -> P2", "S2"), 0);
  // A plain name compares with the source; on equal sources the target decides.
  EXPECT_GT(CompareItemNames("S1 -> P3", "P3"), 0);
  EXPECT_GT(CompareItemNames("P3 -> P4", "P3"), 0);
  EXPECT_EQ(CompareItemNames("P3 -> P3", "P3"), 0);
}

TEST(NameNumbers, CountUpWithoutOverflow) {
  EXPECT_EQ(NextNumber(""), "1");
  EXPECT_EQ(NextNumber("009"), "10");
  // Twenty nines exceed 64 bits, so the carry has to run through the digits of the string.
  EXPECT_EQ(NextNumber("99999999999999999999"), "100000000000000000000");
  // The result is the index where the digits start; without digits it is the length, 1 for "P".
  EXPECT_EQ(TrailingNumber("P12"), 1u);
  EXPECT_EQ(TrailingNumber("P"), 1u);
  EXPECT_EQ(NamePrefix("Pillar07"), "Pillar");
  // The number stays whole; the prefix gives way.
  EXPECT_EQ(SetTrailingNumber("ABCDEFG1", "123", 8), "ABCDE123");
  // Ten digits leave no room for the prefix, and the leading 12 goes too: the last eight digits
  // remain.
  EXPECT_EQ(SetTrailingNumber("P", "1234567890", 8), "34567890");
}

std::unique_ptr<Point> PointNamed(const std::string& name) {
  auto point = std::make_unique<Point>();
  point->SetName(name, VeskItem::nameShort);
  return point;
}

TEST(NextFreeName, TakesTheNumberAfterTheGreatestSharingThePrefix) {
  auto p0 = PointNamed("P0");
  auto p3 = PointNamed("P3");
  auto p7 = PointNamed("p7");
  auto q9 = PointNamed("Q9");
  std::vector<VeskItem*> list = {p0.get(), p3.get(), p7.get(), q9.get()};

  // p0 is itself in the list, yet P0 counts as free: an item does not conflict with itself.
  EXPECT_EQ(NextFreeName(*p0, list, true), 1);
  EXPECT_EQ(NextFreeName(*p0, list, false), 1);
  // The greatest number with prefix P is 7, from p7 despite its lower case; Q9 does not count.
  EXPECT_EQ(p0->GetShortName(), "P8");
  EXPECT_EQ(p0->abbreviation.Text(), "P8");
  EXPECT_EQ(p0->name, "P0");

  auto lone = PointNamed("P5");
  std::vector<VeskItem*> others = {lone.get(), q9.get()};
  NextFreeName(*lone, others, false);
  // The item's own number counts towards the greatest, so P5 moves on although no other item here
  // has prefix P.
  EXPECT_EQ(lone->GetShortName(), "P6");

  auto taken = PointNamed("P03");
  // P03 has the same number as P3 and so is taken; against an empty list it is free.
  EXPECT_EQ(NextFreeName(*taken, list, true), 0);
  EXPECT_EQ(NextFreeName(*taken, std::vector<VeskItem*>{}, true), 1);
  TestItem unnamed;
  EXPECT_EQ(NextFreeName(unnamed, std::vector<VeskItem*>{}, true), 0);
}

TEST(NamePrefixes, ReplacingKeepsTheNumberWithinTheWidth) {
  auto point = PointNamed("P12");
  ReplaceNamePrefix(*point, "Q");
  EXPECT_EQ(point->GetShortName(), "Q12");
  ReplaceNamePrefix(*point, "LONGPREFIX");
  EXPECT_EQ(point->GetShortName(), "LONGPR12");
}

TEST(SortByName, OrdersNumbersAsNumbersAndKeepsEqualNamesInPlace) {
  auto p2 = PointNamed("P2");
  auto p10 = PointNamed("P10");
  auto p5 = PointNamed("P5");
  auto p20 = PointNamed("P20");
  // "p02" orders as "P2" does: the first of the two stays first.
  auto p02 = PointNamed("p02");
  std::vector<VeskItem*> items = {p10.get(), p2.get(), p20.get(), p02.get(), p5.get()};
  SortByName(items);
  const std::vector<VeskItem*> expected = {p2.get(), p02.get(), p5.get(), p10.get(), p20.get()};
  EXPECT_EQ(items, expected);
}

}  // namespace
}  // namespace vesk::test
