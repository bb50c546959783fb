// Drawing elements edited in the 2-D view: lines drawn in line mode, handles
// dragged, elements caught by a band, grabbed, copied and pasted.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "ViewTesting.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/items/Station.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

// Starts each test with one station, hidden names, an empty clipboard and empty action stacks, so
// that the undo counts in the tests count only the edits under test.
class ElementEditingTest : public ViewTest {
protected:
  ElementEditingTest() : serviceScope(service) {
    document.GetPlayGround()->showNames = 0;
    Add<Station>("S1", 10, 90);
    // The clipboard belongs to the whole process and would otherwise carry over what an earlier
    // test copied.
    QApplication::clipboard()->clear();
    document.ClearActionStacks();
  }

  const std::vector<VeskItem*>& Elements() { return document.GetDrawing().GetElements(); }
  // at() throws for an index past the end, so a missing element fails the test instead of reading
  // stray memory.
  DxfElement& Element(std::size_t i) { return static_cast<DxfElement&>(*Elements().at(i)); }
  // A LINE between two model points, added to the drawing.
  DxfElement& AddLine(double x0, double y0, double x1, double y1) {
    const CurrentDocumentScope current(&document);
    auto line = std::make_unique<DxfElement>(dxfLine);
    line->position.SetXYZ(x0, y0, 0.0);
    // Each vertex is taken from the position set just before it.
    line->StoreVertex(0);
    line->position.SetXYZ(x1, y1, 0.0);
    line->StoreVertex(1);
    auto& added = static_cast<DxfElement&>(*document.GetDrawing().AddElement(std::move(line)));
    // Adding the line must not count as an undo step of the test.
    document.ClearActionStacks();
    view->InvalidateView();
    return added;
  }
  // Where vertex i of the element lies in the client area.
  QPoint VertexAt(DxfElement& element, int i) {
    const CurrentDocumentScope current(&document);
    const DevicePoint at = view->ToClient(element.GetVertex(i, false).ToDevice(0, 0));
    return {at.x, at.y};
  }
  // The client point of a model point of the plan.
  QPoint ClientOf(double x, double y) {
    const DevicePoint at = view->ToClient(document.GetPlayGround()->ToDevice(x, y, 0));
    return {at.x, at.y};
  }
  // The stop halfway gives the view a move before the last one; from (100, 200) to (260, 120) it
  // is at (180, 160).
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseMove(view->viewport(), from);
    QTest::mousePress(view->viewport(), Qt::LeftButton, keys, from);
    QTest::mouseMove(view->viewport(), (from + to) / 2);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, keys, to);
  }
  // The next drag enters the view at `to` and drops there.
  void DropNextDragAt(QPoint to, Qt::KeyboardModifiers keys) {
    // Takes the place of the platform's drag loop, which would wait for a real mouse. The runner
    // is called later, during Drag, so it captures the point and keys by value. It owns the data
    // until it returns, and the three events only borrow it.
    view->SetDragRunner([this, to, keys](std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
      QDragEnterEvent enter(to, allowed, data.get(), Qt::LeftButton, keys);
      QApplication::sendEvent(view->viewport(), &enter);
      QDragMoveEvent move(to, allowed, data.get(), Qt::LeftButton, keys);
      QApplication::sendEvent(view->viewport(), &move);
      QDropEvent drop(QPointF(to), allowed, data.get(), Qt::LeftButton, keys);
      QApplication::sendEvent(view->viewport(), &drop);
      // A drop that nobody accepted is reported as no action, as a real drag would do.
      return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
  }
  // Each move snaps the points to the pixels of the plan.
  static void ExpectNear(QPoint actual, QPoint expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 2);
    EXPECT_NEAR(actual.y(), expected.y(), 2);
  }

  // Declared before the scope that is built from it, so it is constructed first and destroyed
  // last.
  ui::ScriptedUiService service;
  ui::ServiceScope serviceScope;
};

TEST_F(ElementEditingTest, LineModeDrawsALineAsOneUndoStep) {
  view->OnCommand(command::newLine);
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeLine);
  CommandState mark(command::newLine);
  view->OnUpdateCommand(mark);
  EXPECT_EQ(mark.Check(), std::optional<bool>(true));

  // A click draws nothing.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, {120, 120});
  EXPECT_TRUE(Elements().empty());

  // Line mode is asked for again, so the drag does not depend on whether the click ended it.
  view->OnCommand(command::newLine);
  const QPoint from(100, 200);
  const QPoint to(260, 120);
  Drag(from, to);
  ASSERT_EQ(Elements().size(), 1u);
  DxfElement& line = Element(0);
  EXPECT_EQ(line.GetEntityType(), dxfLine);
  ExpectNear(VertexAt(line, 0), from);
  ExpectNear(VertexAt(line, 1), to);
  EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{&line});
  // Line mode serves for one line; the view is back in select mode with the new line selected.
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);
  EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);
  document.OnEditUndo();
  EXPECT_TRUE(Elements().empty());
  // Undo must also take the removed line out of the selection, which holds plain pointers.
  EXPECT_TRUE(view->GetSelection().empty());
}

TEST_F(ElementEditingTest, AHandleOfASelectedLineMovesOneEnd) {
  DxfElement& line = AddLine(20, 40, 70, 40);
  const QPoint start = VertexAt(line, 0);
  const QPoint end = VertexAt(line, 1);
  // Not selected: its end claims no cursor.
  QTest::mouseMove(view->viewport(), end);
  EXPECT_FALSE(view->TrackerCursor().has_value());

  view->SelectItem(&line, false);
  QTest::mouseMove(view->viewport(), end);
  ASSERT_TRUE(view->TrackerCursor().has_value());
  EXPECT_EQ(view->TrackerCursor()->shape(), Qt::SizeFDiagCursor);

  const QPoint moved = end + QPoint(30, 50);
  Drag(end, moved);
  // Only the dragged end may move; the other stays where it was.
  ExpectNear(VertexAt(line, 0), start);
  ExpectNear(VertexAt(line, 1), moved);
  EXPECT_EQ(Elements().size(), 1u);
  EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);
  document.OnEditUndo();
  ExpectNear(VertexAt(line, 1), end);

  // An element that leaves the model while its handle is dragged ends the drag.
  QTest::mouseMove(view->viewport(), end);
  // Pressed but not released, so that the drag is still going on when the element goes.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, end);
  QTest::mouseMove(view->viewport(), end + QPoint(20, 20));
  ASSERT_TRUE(view->IsTracking());
  {
    const CurrentDocumentScope current(&document);
    document.GetDrawing().RemoveElement(&line);
  }
  EXPECT_FALSE(view->IsTracking());
  // The late release belongs to a drag that has already ended and must bring nothing back.
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end + QPoint(20, 20));
  EXPECT_TRUE(Elements().empty());
}

TEST_F(ElementEditingTest, TheMiddleOfAnElementGrabsItToMoveOrCopy) {
  DxfElement& line = AddLine(20, 40, 70, 40);
  view->SelectItem(&line, false);
  const QPoint start = VertexAt(line, 0);
  const QPoint apart = VertexAt(line, 1) - start;
  // Grabbed halfway between the ends, since a press on an end would drag its handle instead.
  const QPoint middle = start + apart / 2;
  const QPoint shift(-15, 60);
  // Set before Drag, because the drop is played from within its mouse moves.
  DropNextDragAt(middle + shift, Qt::NoModifier);
  Drag(middle, middle + shift);
  ExpectNear(VertexAt(line, 0), start + shift);
  ExpectNear(VertexAt(line, 1), start + shift + apart);
  EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);

  const QPoint copyShift(40, -30);
  // Worked out anew, as the line no longer lies where it was first grabbed.
  const QPoint moved = VertexAt(line, 0) + apart / 2;
  // Ctrl turns the move into a copy: the first line stays and a second one appears at the shift.
  DropNextDragAt(moved + copyShift, Qt::ControlModifier);
  Drag(moved, moved + copyShift);
  ASSERT_EQ(Elements().size(), 2u);
  ExpectNear(VertexAt(line, 0), start + shift);
  ExpectNear(VertexAt(Element(1), 0), start + shift + copyShift);
  ExpectNear(VertexAt(Element(1), 1), start + shift + copyShift + apart);
  EXPECT_NE(Element(1).GetShortName(), line.GetShortName());
}

TEST_F(ElementEditingTest, ABandCatchesElementsOnlyWithShiftOrCapsLock) {
  DxfElement& line = AddLine(40, 20, 70, 30);
  // The corners leave five model units around the line on every side: 35..75 around 40..70 and
  // 15..35 around 20..30. Normalizing makes topLeft and bottomRight true corners whichever way the
  // axes run on screen.
  const QRect around = QRect(ClientOf(35, 35), ClientOf(75, 15)).normalized();
  Drag(around.topLeft(), around.bottomRight());
  EXPECT_TRUE(view->GetSelection().empty());
  Drag(around.topLeft(), around.bottomRight(), Qt::ShiftModifier);
  EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{&line});
  // Caps lock is read through the scripted service, so the test does not depend on the real
  // keyboard.
  service.lockCaps(true);
  Drag(around.topLeft(), around.bottomRight());
  EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{&line});
  // A band beside the line does not catch it.
  service.lockCaps(false);
  // Starts at x = 75, past the line's end at 70. The band replaces the selection, so catching
  // nothing leaves it empty.
  Drag(ClientOf(75, 35), ClientOf(90, 25), Qt::ShiftModifier);
  EXPECT_TRUE(view->GetSelection().empty());
}

TEST_F(ElementEditingTest, ElementsAreCopiedAndPastedWithNewNames) {
  DxfElement& line = AddLine(20, 40, 70, 40);
  view->SelectItem(&line, false);
  view->OnCommand(command::editCopy);

  view->OnCommand(command::editPaste);
  ASSERT_EQ(Elements().size(), 2u);
  DxfElement& kept = Element(1);
  EXPECT_EQ(kept.GetVertices(), line.GetVertices()) << "Ctrl+V keeps the coordinates";
  EXPECT_NE(kept.GetShortName(), line.GetShortName());
  // The pasted element, not the copied one, is selected afterwards.
  EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{&kept});

  const QPoint there(300, 80);
  // pasteHere is given no point of its own; the menu is built first to tell the view where.
  view->BuildViewContextMenu({there.x(), there.y()});
  view->RunRoutedCommand(command::pasteHere);
  ASSERT_EQ(Elements().size(), 3u);
  DxfElement& placed = Element(2);
  // The first vertex lands on the chosen point and the second keeps its distance from it, so the
  // line is shifted but not stretched.
  ExpectNear(VertexAt(placed, 0), there);
  ExpectNear(VertexAt(placed, 1) - VertexAt(placed, 0), VertexAt(line, 1) - VertexAt(line, 0));
}

}  // namespace
}  // namespace vesk::test
