// Rectangle lists: lines in, rectangle records through the table transform,
// and lines out again.
#include <gtest/gtest.h>

#include "CorvaneTesting.h"

namespace {

using namespace corvane::testing;

using Lists = ConnectionTest;

// Reads one coordinate of a corner's sub-record and checks that it is stored as a 32-bit integer;
// a mismatch is reported, but the test goes on.
long memberOf(IBrevic* rect, const char* corner, const char* axis) {
  const com::ComVariant value = field(subItem(rect, corner).get(), axis);
  EXPECT_EQ(VT_I4, value.vt) << corner << axis;
  return value.lVal;
}

TEST_F(Lists, LinesBecomeRectanglesAndCommentsAreSkipped) {
  com::ComPtr<IBrevic> kept;
  connection_->NewItem(kept.put());
  const std::string path = writeFile("rects.txt", "! left, top, right, bottom\n10, 20, 30, 40\n\n5,6,7\n");
  EXPECT_EQ(2, import(path, "Data List"));
  EXPECT_EQ(S_OK, lastHr_);
  LONG count = 0;
  items()->get_Count(&count);
  // The record made beforehand stays at index 0, so the two rectangles follow at 1 and 2 in file
  // order; the comment and the blank line add none.
  ASSERT_EQ(3, count);
  const auto rect = itemAt(1);
  com::ComVariant info;
  rect->get_Info(info.put());
  EXPECT_EQ("Rect", info.toString());
  EXPECT_EQ(10, memberOf(rect.get(), "top_left", "X"));
  EXPECT_EQ(20, memberOf(rect.get(), "top_left", "Y"));
  EXPECT_EQ(30, memberOf(rect.get(), "bottom_right", "X"));
  EXPECT_EQ(40, memberOf(rect.get(), "bottom_right", "Y"));
  // Three words leave the last member out.
  EXPECT_EQ(7, memberOf(itemAt(2).get(), "bottom_right", "X"));
  // The absent fourth word leaves Y unset, which reads back as VT_ERROR instead of a zero
  // coordinate.
  EXPECT_EQ(VT_ERROR, field(subItem(itemAt(2).get(), "bottom_right").get(), "Y").vt);
}

TEST_F(Lists, ImportedListsExportAsTheSameLines) {
  const std::string path = writeFile("in.txt", "10, 20, 30, 40\n1,2,3,4\n");
  EXPECT_EQ(2, import(path, "Data List"));
  com::ComPtr<IBrevic> other;
  connection_->NewItem(other.put());  // no rectangle: not written
  const std::string out = pathOf("out.txt");
  exportTo(out, "Data List");
  EXPECT_EQ(S_OK, lastHr_);
  // The spaces after the commas in the first line are not kept, so only the values survive the
  // round trip.
  EXPECT_EQ("10,20,30,40\n1,2,3,4\n", readFile(out));
}

TEST_F(Lists, AWordInPlaceOfANumberFailsTheFile) {
  const std::string path = writeFile("bad.txt", "10, 20, abc, 40\n");
  import(path, "Data List");
  // The failure shows in the HRESULT, and its text must name the file at fault.
  EXPECT_TRUE(FAILED(lastHr_));
  EXPECT_NE(std::string::npos, lastErrorText().find("bad.txt")) << lastErrorText();
}

}  // namespace
