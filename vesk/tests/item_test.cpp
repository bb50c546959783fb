/*
 * Checks an item's flags, names, selection, hit testing and file record. The tests share a current
 * document whose trueNames setting steers which of an item's two names is written or read. Names
 * go in through SetName and come back through the getters or a saved and reread record; rectangles
 * pass through a device context into the item's tracker.
 */
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk::test {
namespace {

class ItemTest : public ModelTest {
protected:
  // The document member is built before this body runs; trueNames starts at 0 so that each test
  // begins with the same choice of name.
  ItemTest() { current.document.GetPlayGround()->trueNames = 0; }
  void SetTrueNames(bool on) { current.document.GetPlayGround()->trueNames = on; }
  DocumentInMode current{CVeskDoc::modeNormal};
};

TEST_F(ItemTest, NewItemIsShownIncludedUnnamedAndNeverHit) {
  TestItem item;
  EXPECT_EQ(item.flags, 3u);
  EXPECT_TRUE(item.IsShown());
  EXPECT_TRUE(item.IsInCalculation());
  EXPECT_EQ(item.name, "");
  EXPECT_EQ(item.listViewMark, -1);
  VeskItem& base = item;
  // The qualified call reaches the base version even where TestItem overrides it.
  EXPECT_EQ(base.VeskItem::GetBoundingRect(0), Rect{});
  EXPECT_FALSE(base.HitTest(0, 0, 0, nullptr));
}

// Mode 0 changes one name, picked by trueNames; mode 1 changes the long name; mode 2 changes the
// short one, and the long one too when trueNames is on; mode 3 changes both.
TEST_F(ItemTest, SetNameChangesTheNamesTheModeAndTrueNamesChoose) {
  struct Case {
    int mode;
    bool trueNames;
    bool longChanges;
    bool shortChanges;
  };
  const std::vector<Case> cases = {
      {0, true, true, false},  {0, false, false, true}, {1, true, true, false},
      {1, false, true, false}, {2, true, true, true},   {2, false, false, true},
      {3, true, true, true},   {3, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " trueNames " << c.trueNames);
    TestItem item;
    SetTrueNames(false);
    // Both names start as OLD, so a name left alone can be told from one that was changed.
    item.SetName("OLD", 3);
    SetTrueNames(c.trueNames);
    item.SetName("ABCDEFGHIJ", c.mode);
    EXPECT_EQ(item.GetName(1), c.longChanges ? "ABCDEFGHIJ" : "OLD");
    EXPECT_EQ(item.GetShortName(), c.shortChanges ? "ABCDEFGH" : "OLD");
  }
}

// Argument 0 follows trueNames, while 1 asks for the long name and 2 for the short one whatever
// the setting.
TEST_F(ItemTest, GetNameFollowsTrueNames) {
  TestItem item;
  item.SetName("ABCDEFGHIJ", 3);
  EXPECT_EQ(item.GetName(0), "ABCDEFGH");
  EXPECT_EQ(item.GetName(1), "ABCDEFGHIJ");
  EXPECT_EQ(item.GetName(2), "ABCDEFGH");
  EXPECT_EQ(item.GetDisplayName(0), "ABCDEFGH");
  SetTrueNames(true);
  EXPECT_EQ(item.GetName(0), "ABCDEFGHIJ");
  EXPECT_EQ(item.GetName(2), "ABCDEFGH");
}

TEST_F(ItemTest, ShortNamesAreCutBetweenCharacters) {
  TestItem item;
  // The first eight characters take two bytes each in UTF-8, so a limit counted in bytes would
  // keep four; here eight stay and the x goes.
  item.SetName("\u00C4\u00D6\u00DC\u00DF\u00E9\u00E8\u00EA\u00EBx", 2);
  EXPECT_EQ(item.GetShortName(), "\u00C4\u00D6\u00DC\u00DF\u00E9\u00E8\u00EA\u00EB");
}

// The file keeps short names in its single-byte code page: a name it could
// not hold is refused where it is set, so that saving never changes it.
TEST_F(ItemTest, AShortNameTheFileCannotHoldIsRefusedWhereItIsSet) {
  struct Case {
    const char* name;
    const char* text;
    const char* kept;  // null: refused
  };
  const Case cases[] = {
      {"omega", "\u03A91", nullptr},
      {"cyrillic", "\u04161", nullptr},
      {"ill-formed UTF-8", "P\xC3", nullptr},
      {"umlaut", "\u00C41", "\u00C41"},
      {"euro sign", "\u20AC1", "\u20AC1"},
      {"omega past the width", "ABCDEFGH\u03A9", "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point point;
    point.SetName("Before", 3);
    if (!c.kept) {
      // Each of these calls sets the short name and must refuse before either name has changed.
      EXPECT_THROW(point.SetName(c.text, 3), VeskException);
      EXPECT_THROW(point.SetShortName(c.text), VeskException);
      EXPECT_THROW(point.abbreviation.Set(c.text), VeskException);
      EXPECT_EQ(point.GetShortName(), "Before");
      EXPECT_EQ(point.name, "Before") << "the long name stays with the short one";
      continue;
    }
    point.SetName(c.text, 3);
    EXPECT_EQ(point.GetShortName(), c.kept);
    Archive out;
    point.Serialize(out);
    Archive in(out.Bytes(), TestCatalog());
    Point read;
    read.Serialize(in);
    EXPECT_EQ(read.GetShortName(), c.kept) << "the file gives the name back";
  }
  // The long name alone holds any text.
  Point point;
  point.SetName("\u03A91", VeskItem::nameLong);
  EXPECT_EQ(point.name, "\u03A91");
}

TEST_F(ItemTest, ItemsWithoutShortNameKeepOnlyTheLongName) {
  VeskItem item;
  item.SetName("S1", 3);
  EXPECT_EQ(item.name, "S1");
  EXPECT_EQ(item.GetShortName(), "");
  EXPECT_EQ(item.GetDisplayName(1), "");
}

TEST_F(ItemTest, SelectWidensTheTrackerAndOnlyTouchesTheSolidBit) {
  TestItem item;
  item.bounds = {10, 10, 20, 20};
  item.tracker.style = RectTracker::hatchedBorder;
  DeviceContext dc;
  item.Select(dc, 0, true);
  // The bounds grow by 2 on each side: 10 - 2 = 8 and 20 + 2 = 22.
  EXPECT_EQ(item.tracker.rect, (Rect{8, 8, 22, 22}));
  EXPECT_EQ(item.tracker.style, RectTracker::hatchedBorder | RectTracker::solidLine);
  item.Select(dc, 0, false);
  EXPECT_EQ(item.tracker.style, RectTracker::hatchedBorder);
}

TEST_F(ItemTest, HitTestUsesTheDeviceRectangleOfShownItems) {
  TestItem item;
  item.bounds = {10, 10, 20, 20};
  EXPECT_TRUE(item.HitTest(15, 15, 0, nullptr));
  EXPECT_FALSE(item.HitTest(25, 15, 0, nullptr));

  DeviceContext doubled;
  // One logical unit becomes two device units, so the bounds 10 to 20 cover 20 to 40 and now
  // contain 35. The hit test also leaves this device rectangle in the tracker.
  doubled.SetMapMode(MM_ANISOTROPIC);
  doubled.SetWindowExt({1, 1});
  doubled.SetViewportExt({2, 2});
  EXPECT_TRUE(item.HitTest(35, 35, 0, &doubled));
  EXPECT_EQ(item.tracker.rect, (Rect{20, 20, 40, 40}));

  item.flags &= ~VeskItem::flagShown;
  EXPECT_FALSE(item.HitTest(15, 15, 0, nullptr));
}

TEST_F(ItemTest, RecordReadsFlagsAndLongNameByVersion) {
  TestItem item;
  item.flags = VeskItem::flagInCalculation;
  item.name = "\u03A9 long";
  Archive out;
  item.VeskItem::Serialize(out);

  struct Case {
    unsigned version;
    std::uint32_t flags;
    std::string name;
  };
  // The same bytes are read under three schema numbers: 14 reads flags and name, 7 reads the flags
  // alone, and 6 reads neither, so the new item's flags of 3 stay.
  const std::vector<Case> cases = {{14, VeskItem::flagInCalculation, "\u03A9 long"},
                                   {7, VeskItem::flagInCalculation, ""},
                                   {6, 3u, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Archive in = Reader(out.Bytes());
    in.SetObjectSchema(c.version);
    in.SetFileVersion();
    TestItem read;
    read.VeskItem::Serialize(in);
    EXPECT_EQ(read.flags, c.flags);
    EXPECT_EQ(read.name, c.name);
  }
}

}  // namespace
}  // namespace vesk::test
