/*
 * Checks the selection tracker in two stages. The first tests build a RectTracker by value and
 * query its handle mask, handle rectangles, hit codes and cursor indices without a window. The
 * drag tests then hand a tracker to the view, which changes its rectangle while mouse and key
 * events reach the widget. A drag ends with a release, Escape or the right button, and its outcome
 * arrives through the callback that the fixture stores in `result`.
 */
#include <QTest>

#include "ViewTesting.h"
#include "vesk/model/painting/RectTracker.h"

namespace vesk::test {
namespace {

// Leaves the style as RectTracker sets it, so a test that needs another one assigns it afterwards.
RectTracker Tracker(Rect rect, int kind = RectTracker::kindRectangle, int handleSize = 6) {
  RectTracker tracker;
  tracker.rect = rect;
  tracker.kind = kind;
  tracker.handleSize = handleSize;
  return tracker;
}

DevicePoint Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(RectTrackerTest, HandleMasksFollowKindAndSize) {
  const struct {
    Rect rect;
    int kind;
    // One bit per handle: 0 to 3 are the corners, 4 and 6 top and bottom, 5 and 7 the two sides.
    // At 30x20 the width passes (30 - 18 = 12, above 4) and the height does not, so 0x0F gains
    // 0x50 and becomes 0x5F.
    unsigned mask;
  } cases[] = {
      {{0, 0, 20, 20}, RectTracker::kindRectangle, 0x0F},  // 20 - 18 is not above 4
      {{0, 0, 30, 30}, RectTracker::kindRectangle, 0xFF},
      {{0, 0, 30, 20}, RectTracker::kindRectangle, 0x5F},  // wide enough for top and bottom
      {{30, 20, 0, 0}, RectTracker::kindRectangle, 0x5F},  // inverted alike
      {{0, 0, 30, 30}, RectTracker::kindLine, 0x05},
      {{0, 0, 30, 30}, RectTracker::kindArc, 0xF0},
      {{0, 0, 30, 30}, RectTracker::kindCircle, 0xF0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.right << "x" << c.rect.bottom << " kind " << c.kind);
    EXPECT_EQ(Tracker(c.rect, c.kind).GetHandleMask(), c.mask);
  }
}

TEST(RectTrackerTest, HandlesOfALineSitOnItsEnds) {
  // The right end lies left of the left one: a line keeps its direction, so hitTopLeft stays at
  // the first end (10, 10) although that is the right-hand one.
  RectTracker line = Tracker({10, 10, 5, 20}, RectTracker::kindLine);
  line.style = RectTracker::resizeOutside;
  EXPECT_EQ(Centre(line.GetHandleRect(RectTracker::hitTopLeft)), (DevicePoint{10, 10}));
  EXPECT_EQ(Centre(line.GetHandleRect(RectTracker::hitBottomRight)), (DevicePoint{5, 20}));
  EXPECT_EQ(line.GetHandleRect(RectTracker::hitTopLeft).right -
                line.GetHandleRect(RectTracker::hitTopLeft).left,
            6);
}

TEST(RectTrackerTest, HitsFindHandlesMiddleAndNothing) {
  const RectTracker box = Tracker({0, 0, 30, 30});
  EXPECT_EQ(box.HitTestHandles({1, 1}), RectTracker::hitTopLeft);
  EXPECT_EQ(box.HitTestHandles({28, 28}), RectTracker::hitBottomRight);
  EXPECT_EQ(box.HitTestHandles({15, 2}), RectTracker::hitTop);
  EXPECT_EQ(box.HitTestHandles({15, 15}), RectTracker::hitMiddle);
  EXPECT_EQ(box.HitTestHandles({31, 15}), RectTracker::hitNothing);

  // The side handles of a circle show but cannot be grabbed.
  const RectTracker circle = Tracker({0, 0, 30, 30}, RectTracker::kindCircle);
  // The same point gives hitTop on the rectangle above; here it does not even fall back to
  // hitMiddle.
  EXPECT_EQ(circle.HitTestHandles({15, 2}), RectTracker::hitNothing);
  EXPECT_EQ(circle.HitTestHandles({2, 15}), RectTracker::hitNothing);
  EXPECT_EQ(circle.HitTestHandles({15, 15}), RectTracker::hitMiddle);

  // A hatched border belongs to the tracker; its cursor is the move cursor.
  RectTracker hatched = Tracker({10, 10, 40, 40});
  hatched.style = RectTracker::hatchedBorder;
  // The point lies 3 above the top edge at 10, so only the border can answer for it.
  EXPECT_EQ(hatched.HitTestHandles({25, 7}), RectTracker::hitMiddle);
  EXPECT_EQ(hatched.CursorIndexAt({25, 7}), RectTracker::cursorMove);
  EXPECT_EQ(hatched.CursorIndexAt({25, 25}), RectTracker::hitMiddle);
  // An inverted rectangle names its handles as it shows them.
  const RectTracker inverted = Tracker({30, 0, 0, 30});
  // The stored left edge is 30, yet the handle near (0, 0) counts as top left because the lookup
  // goes by what is on screen.
  EXPECT_EQ(inverted.CursorIndexAt({1, 1}), RectTracker::hitTopLeft);
}

class TrackerDragTest : public ViewTest {
protected:
  QWidget* Viewport() const { return view->viewport(); }
  void Move(QPoint to) { QTest::mouseMove(Viewport(), to); }
  void Release(QPoint at) { QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, at); }

  // Empty until a drag ends, so comparing it with false also proves that the callback ran. Tests
  // reset it before the next drag.
  std::optional<bool> result;
  CVeskView::DragDone Done() {
    return [this](bool changed) { result = changed; };
  }
};

TEST_F(TrackerDragTest, EscapeAndAStillReleaseLeaveTheRectangle) {
  RectTracker tracker = Tracker({50, 50, 100, 100});
  ASSERT_TRUE(view->TrackHandle(tracker, RectTracker::hitMiddle, {60, 60}, std::nullopt, Done()));
  Move({80, 90});
  // The rectangle follows during the drag, before any release: the mouse went (20, 30) from where
  // it took hold, and so did all edges.
  EXPECT_EQ(tracker.rect, (Rect{70, 80, 120, 130}));
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(result, false);
  EXPECT_EQ(tracker.rect, (Rect{50, 50, 100, 100}));
  EXPECT_FALSE(view->IsTracking());

  result.reset();
  ASSERT_TRUE(view->TrackHandle(tracker, RectTracker::hitBottomRight, {99, 99}, std::nullopt, Done()));
  // Released where it was pressed, without a move: the drag ends as unchanged.
  Release({99, 99});
  EXPECT_EQ(result, false);
  EXPECT_EQ(tracker.rect, (Rect{50, 50, 100, 100}));

  // The right button cancels as well.
  result.reset();
  ASSERT_TRUE(view->TrackHandle(tracker, RectTracker::hitBottomRight, {99, 99}, std::nullopt, Done()));
  Move({150, 160});
  QTest::mousePress(Viewport(), Qt::RightButton, Qt::NoModifier, {150, 160});
  EXPECT_EQ(result, false);
  EXPECT_EQ(tracker.rect, (Rect{50, 50, 100, 100}));
}

TEST_F(TrackerDragTest, DragsMoveResizeAndDrawABand) {
  RectTracker tracker = Tracker({50, 50, 100, 100});
  ASSERT_TRUE(view->TrackHandle(tracker, RectTracker::hitBottomRight, {99, 99}, std::nullopt, Done()));
  // The refused start must not disturb the running drag, which goes on below and still reports
  // true.
  EXPECT_FALSE(view->TrackHandle(tracker, RectTracker::hitMiddle, {60, 60}, std::nullopt, Done()))
      << "one drag at a time";
  Move({150, 130});
  const QImage during = view->grab().toImage();
  Release({150, 130});
  EXPECT_EQ(result, true);
  // The grip at 99 was 1 inside the corner at 100, and that distance is kept: 150 + 1 = 151 and
  // 130 + 1 = 131.
  EXPECT_EQ(tracker.rect, (Rect{50, 50, 151, 131}));
  EXPECT_NE(during, view->grab().toImage()) << "the drag frame shows while dragging only";

  // Smaller than the minimum size the moved corner stays the minimum away.
  result.reset();
  tracker.minSize = {8, 8};
  ASSERT_TRUE(view->TrackHandle(tracker, RectTracker::hitBottomRight, {150, 130}, std::nullopt, Done()));
  Move({52, 52});
  Release({52, 52});
  // Following the mouse would give 53, a width of 3; the minimum of 8 holds the corner at 50 + 8 =
  // 58.
  EXPECT_EQ(tracker.rect, (Rect{50, 50, 58, 58}));

  // A band from a point follows the mouse, inverted when that is allowed.
  result.reset();
  RectTracker band;
  band.minSize = {0, 0};
  ASSERT_TRUE(view->TrackRubberBand(band, {200, 200}, true, Done()));
  Move({150, 120});
  Release({150, 120});
  EXPECT_EQ(result, true);
  // The start point stays left and top, so the result is not normalised: left 200 is greater than
  // right 150.
  EXPECT_EQ(band.rect, (Rect{200, 200, 150, 120}));
}

}  // namespace
}  // namespace vesk::test
