/*
 * Checks the viewing volume's arithmetic, the axes, the 3-D view and its property sheet without a
 * working OpenGL. The drawing code takes its OpenGL interface as an argument, so the tests hand it
 * a RecordingGl and read back the calls and line segments it noted. Most view and sheet tests
 * change something through the view, the document or the sheet's controls, paint a picture and
 * compare what was recorded. They share the fixture's document, host and view, and also global
 * state (the current view, the current document, the shared matrix), which has to be put back
 * where a test changes it.
 */
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <cfloat>
#include <cmath>

#include "ThreeDTesting.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/PropSheetFrame.h"
#include "vesk/views/Projection3D.h"
#include "vesk/views/ThreeDPropSheet.h"

namespace vesk::test {
namespace {

using Extent = std::array<double, 6>;

TEST(Projection3D, TheVolumeHoldsTheLargestBoundWhateverItsSign) {
  const struct {
    const char* what;
    // Three minima, then the three maxima, in the order x, y, z.
    Extent extent;
    // The largest finite bound by absolute value, truncated, plus one: 12.9 gives 12 + 1 = 13, and
    // -1000 gives 1001. In the last case NAN and INFINITY are passed over, which leaves 4 and so
    // 5.
    float h;
  } cases[] = {
      {"default block", {0, 0, 0, 500, 500, 500}, 501.0F},
      {"fractions truncate", {0, 0, 0, 12.9, 3, 3}, 13.0F},
      // The largest maximum alone (-899) would give an inverted volume.
      {"all negative", {-1000, -1000, -950, -900, -900, -899}, 1001.0F},
      {"negative minimum beyond the maxima", {-70, 0, 0, 20, 20, 20}, 71.0F},
      // An empty extent has nothing finite: the placement box's size.
      {"empty", {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}, 6.0F},
      {"not a number", {NAN, 0, 0, 4, 4, INFINITY}, 5.0F},
  };
  // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it; the streamed
  // text names the case.
  for (const auto& c : cases) EXPECT_EQ(ProjectionHalfSize(c.extent), c.h) << c.what;
}

// The half size 501 always fits the shorter side, and the longer side grows: aspect 1.5 widens to
// 501 * 1.5 = 751.5, aspect 0.5 heightens to 501 / 0.5 = 1002. A perspective near plane of 0 is
// raised to 0.1, and a far plane not beyond the near one becomes near + 1. The near plane is
// corrected first, so planes 0 and 0 end as 0.1 and 1.1. Orthographic planes may be negative.
TEST(Projection3D, TheVolumeFollowsTheAspectAndKeepsItsPlanesUsable) {
  const struct {
    const char* what;
    double aspect;
    bool orthographic;
    float nearPlane, farPlane;
    // In the order left, right, bottom, top, near, far.
    ViewingVolume volume;
  } cases[] = {
      {"wide", 1.5, true, 4, 25, {-751.5, 751.5, -501, 501, 4, 25}},
      {"wide perspective", 1.5, false, 4, 25, {-751.5, 751.5, -501, 501, 4, 25}},
      {"tall", 0.5, true, 4, 25, {-501, 501, -1002, 1002, 4, 25}},
      {"orthographic behind the eye", 1.0, true, -50, 50, {-501, 501, -501, 501, -50, 50}},
      {"orthographic planes equal", 1.0, true, 7, 7, {-501, 501, -501, 501, 7, 8}},
      {"perspective near 0", 1.0, false, 0, 100, {-501, 501, -501, 501, 0.1F, 100}},
      {"perspective near beyond far", 1.0, false, 60, 20, {-501, 501, -501, 501, 60, 61}},
      {"perspective both 0", 1.0, false, 0, 0, {-501, 501, -501, 501, 0.1F, 1.1F}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProjectionVolume(501.0F, c.aspect, c.orthographic, c.nearPlane, c.farPlane), c.volume)
        << c.what;
}

// The arguments after the recorder are the axis's start and end, its direction (0 is x) and the
// number of ticks. Two coloured halves and ten ticks make the 12 segments, the halves first.
TEST(DrawAxis, RedBelowTheOriginGreenAboveWithTicksAcross) {
  RecordingGl gl;
  COpenGLView::DrawAxis(gl, -5, 5, 0, 10);
  const std::vector<GlSegment> segments = gl.LineSegments();
  ASSERT_EQ(segments.size(), 12U);
  const std::array<float, 3> red{1, 0, 0}, green{0, 1, 0}, origin{0, 0, 0};
  EXPECT_EQ(segments[0].colour, red);
  EXPECT_EQ(segments[0].from, (std::array<float, 3>{-5, 0, 0}));
  EXPECT_EQ(segments[0].to, origin);
  EXPECT_EQ(segments[1].colour, green);
  EXPECT_EQ(segments[1].from, origin);
  EXPECT_EQ(segments[1].to, (std::array<float, 3>{5, 0, 0}));
  // Ticks stand (5 - -5) / 10 = 1 apart from the start on, so the last is at 4 and the end at 5
  // has none. The tick at the origin, i = 5, already counts as green.
  for (int i = 0; i < 10; ++i) {
    const GlSegment& tick = segments[static_cast<std::size_t>(i) + 2];
    const float x = -5.0F + static_cast<float>(i);
    EXPECT_EQ(tick.colour, i < 5 ? red : green) << i;
    EXPECT_EQ(tick.from, (std::array<float, 3>{x, -0.05F, 0})) << i;
    EXPECT_EQ(tick.to, (std::array<float, 3>{x, 0.05F, 0})) << i;
  }
}

TEST(DrawAxis, TheYAxisTicksAcrossXAndNoTicksLeaveTheGreenSegmentAtTheStart) {
  RecordingGl y;
  COpenGLView::DrawAxis(y, 0, 4, 1, 2);
  const std::vector<GlSegment> ticks = y.LineSegments();
  ASSERT_EQ(ticks.size(), 4U);
  // Two ticks on 0..4 stand at 0 and 2. After the two halves they have the indices 2 and 3, so
  // this is the one at 2.
  EXPECT_EQ(ticks[3].from, (std::array<float, 3>{-0.05F, 2, 0}));
  EXPECT_EQ(ticks[3].to, (std::array<float, 3>{0.05F, 2, 0}));

  RecordingGl none;
  COpenGLView::DrawAxis(none, -3, 6, 2, 0);
  const std::vector<GlSegment> segments = none.LineSegments();
  ASSERT_EQ(segments.size(), 2U);
  EXPECT_EQ(segments[1].from, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(segments[1].to, (std::array<float, 3>{0, 0, -3}));
}

// A view of its own, without the fixture's document.
class BareGlView : public COpenGLView {};

TEST(OpenGLView, WithoutOpenGLTheViewStillOpensAndKeepsItsFirstFailure) {
  // The offscreen platform shows no OpenGL widgets.
  BareGlView view;
  view.resize(200, 100);
  view.show();
  QApplication::processEvents();
  EXPECT_TRUE(view.isVisible());
  EXPECT_FALSE(view.IsReady());
  EXPECT_TRUE(view.GrabPicture().isNull());
  EXPECT_EQ(view.ErrorString(), "wglCreateContext failed");
  // Showing the view has already recorded the context failure, so neither of these later errors
  // may replace it.
  view.SetError(COpenGLView::selectPixelFormatFailed);
  view.SetError(COpenGLView::swapBuffersFailed);
  EXPECT_EQ(view.ErrorString(), "wglCreateContext failed");
}

TEST(OpenGLView, OnePictureIsClearedRenderedInSavedMatricesAndFinished) {
  BareGlView view;
  RecordingGl gl;
  view.OnDraw(gl);
  // The stock scene compiles once into its list; afterwards only the call.
  EXPECT_EQ(gl.Names(), (std::vector<std::string>{"Clear", "PushMatrix", "GenLists", "NewList",
                                                  "EndList", "CallList", "PopMatrix", "PushMatrix",
                                                  "PopMatrix", "FinishPicture"}));
  // A fresh recorder holds the second picture's calls alone; the view itself remembers that its
  // list was compiled.
  RecordingGl again;
  view.OnDraw(again);
  EXPECT_TRUE(again.Named("NewList").empty());
  EXPECT_EQ(again.Named("CallList").size(), 1U);
}

class ThreeDViewTest : public ThreeDTest {};

// With no drawing to measure, a block reaching 500 gives the half size 501, and 600 by 400 gives
// the aspect 1.5, hence 751.5 across.
TEST_F(ThreeDViewTest, WithoutADocumentTheDefaultBlockSetsTheVolume) {
  view->AttachDocument(nullptr);
  RecordingGl gl = Paint(600, 400);
  ASSERT_EQ(gl.Named("Ortho").size(), 1U);
  EXPECT_EQ(gl.Named("Ortho")[0].args, (std::vector<double>{-751.5, 751.5, -501, 501, 4, 25}));
  // Without a document the picture is only cleared.
  const std::vector<std::string> names = gl.Names();
  // Only the last two calls are compared, because this first picture also sets up the projection
  // before it clears.
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
            (std::vector<std::string>{"Clear", "FinishPicture"}));

  view->SetViewing(CVesk3DView::perspective, 4, 25);
  // Asks for the projection to be taken anew; the next PaintFrame does it and uses up the request,
  // which is why the picture after that sends no Frustum.
  view->UpdateProjection(true);
  RecordingGl perspective;
  view->PaintFrame(perspective);
  ASSERT_EQ(perspective.Named("Frustum").size(), 1U);
  EXPECT_EQ(perspective.Named("Frustum")[0].args,
            (std::vector<double>{-751.5, 751.5, -501, 501, 4, 25}));
  // Without being asked the projection is not taken again.
  RecordingGl plain;
  view->PaintFrame(plain);
  EXPECT_TRUE(plain.Named("Frustum").empty());
}

// The bound -800 outweighs all others by absolute value, so the half size is 801, and the square
// picture leaves it the same both ways. The scene is moved back by twice the lowest Z: no element
// lies below 0, so the box's -5 decides and gives -10.
TEST_F(ThreeDViewTest, TheDrawingWidensTheVolumeAndIsDrawnAfterThePlacement) {
  AddElement(dxfLine, {{-800, 0, 0}, {10, 20, 30}});
  AddElement(dxfCircle, {{1, 2, 3}, {4, 0, 360}});
  RecordingGl gl = Paint(400, 400);
  EXPECT_EQ(gl.Named("Ortho")[0].args, (std::vector<double>{-801, 801, -801, 801, 4, 25}));
  // Placed by the box of the drawing and -5..5: its lowest Z is -5.
  EXPECT_EQ(gl.Named("Translate")[0].args, (std::vector<double>{0, -1, -10}));
  const std::vector<GlSegment> lines = gl.LineSegments();
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].from, (std::array<float, 3>{-800, 0, 0}));
  EXPECT_EQ(lines[0].colour, (std::array<float, 3>{1, 1, 1}));
  // A circle is a polygon of its centre alone.
  const std::vector<std::string> names = gl.Names();
  const auto polygon = std::find(names.begin(), names.end(), "Begin polygon");
  ASSERT_NE(polygon, names.end());
  EXPECT_EQ(*(polygon + 1), "Vertex");
  EXPECT_EQ(*(polygon + 2), "End");
}

// ShowElement moves the element to the end of the drawing's list, so it is painted after the
// others. That is why the first line added is found at index 1 here, and the second at index 0.
TEST_F(ThreeDViewTest, AShownElementComesLastAndFlashesRedOnce) {
  DxfElement& first = AddElement(dxfLine, {{0, 0, 0}, {1, 0, 0}});
  AddElement(dxfLine, {{0, 2, 0}, {1, 2, 0}});
  view->ShowElement(first);
  EXPECT_EQ(document.GetDrawing().GetElements().back(), &first);
  const std::vector<GlSegment> flashing = Paint(400, 300).LineSegments();
  ASSERT_EQ(flashing.size(), 2U);
  EXPECT_EQ(flashing[1].colour, (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(flashing[0].colour, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(Paint(400, 300).LineSegments()[1].colour, (std::array<float, 3>{1, 1, 1}));

  // An element of no drawing of the document is left alone.
  DxfElement stranger(dxfLine);
  view->ShowElement(stranger);
  EXPECT_EQ(stranger.locateMark, 0);
}

// Segments reach the recorder only while a list is being compiled; a replay sends just CallList.
// An empty result from frame() therefore means that the compiled list was used again.
TEST_F(ThreeDViewTest, TheDrawingIsCompiledOnceAndReplayedUntilItChanges) {
  DxfElement& line = AddElement(dxfLine, {{0, 0, 0}, {1, 0, 0}});
  RecordingGl gl;
  view->OnSize(gl, 400, 300);
  // One picture on the same context; the segments sent to OpenGL in it.
  const auto frame = [&] {
    // Clearing the calls keeps the same recorder, which stands for the same context. A new
    // recorder would make the view compile its lists again, as the end of this test shows.
    gl.calls.clear();
    view->PaintFrame(gl);
    return gl.LineSegments();
  };
  ASSERT_EQ(frame().size(), 1U);
  EXPECT_TRUE(frame().empty());
  EXPECT_TRUE(gl.Named("NewList").empty());
  EXPECT_EQ(gl.Named("CallList").size(), 2U);

  // The new point is put in `position` first and StoreVertex then writes it to the vertex of that
  // index, here the line's second. UpdateViews comes last, since it is what tells the view that
  // its list is out of date.
  line.position.SetXYZ(3, 4, 5);
  line.StoreVertex(1);
  document.UpdateViews(true, CVeskDoc::hintChanged, &line);
  const std::vector<GlSegment> changed = frame();
  ASSERT_EQ(changed.size(), 1U);
  EXPECT_EQ(changed[0].to, (std::array<float, 3>{3, 4, 5}));
  EXPECT_TRUE(frame().empty());

  // An element added without a word from the document is seen by the count.
  AddElement(dxfLine, {{0, 2, 0}, {1, 2, -40}});
  // Both lines are sent, not just the new one, as the drawing is compiled as a whole. The new
  // lowest Z of -40 lies below the box's -5 and moves the scene to 2 * -40 = -80.
  EXPECT_EQ(frame().size(), 2U);
  // The scene is placed by the new element's lowest Z as well.
  EXPECT_EQ(gl.Named("Translate")[0].args, (std::vector<double>{0, -1, -80}));

  // A located element is red in one picture, then compiled plain again.
  const std::array<float, 3> red{1, 0, 0}, white{1, 1, 1};
  view->ShowElement(line);
  const std::vector<GlSegment> flashing = frame();
  ASSERT_EQ(flashing.size(), 2U);
  EXPECT_EQ(flashing[1].colour, red);
  // The flash costs two compilations: one with the element red, one to make it white again. Only
  // the third picture is a replay.
  const std::vector<GlSegment> plain = frame();
  ASSERT_EQ(plain.size(), 2U);
  EXPECT_EQ(plain[1].colour, white);
  EXPECT_TRUE(frame().empty());

  // Detached, the list is freed; attached again, it is compiled anew.
  view->AttachDocument(nullptr);
  // Detaching has no OpenGL at hand, so the list is freed while the next picture is painted.
  frame();
  EXPECT_EQ(gl.Named("DeleteLists").size(), 1U);
  view->AttachDocument(&document);
  EXPECT_EQ(frame().size(), 2U);

  // Another context knows none of the lists.
  RecordingGl other;
  view->PaintFrame(other);
  EXPECT_EQ(other.LineSegments().size(), 2U);
}

// Both turns are checked by number. Dragging 100 pixels to the right gives 360 * 100 / 300 = 120
// degrees about Y, and 100 pixels upwards gives 360 * 100 / 400 = 90 degrees about X, in a view of
// 400 by 300.
TEST_F(ThreeDViewTest, MouseDragsTurnTheDrawingButNotTheAxes) {
  view->resize(400, 300);
  view->show();
  QApplication::processEvents();
  RecordingGl sized;
  view->OnSize(sized, 400, 300);

  // Not in rotate mode, a drag turns nothing.
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {100, 150});
  QTest::mouseMove(view.get(), {200, 150});
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {200, 150});
  EXPECT_EQ(view->RotationY(), 0.0);

  view->OnCommand(command::rotate3D);
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {100, 150});
  QTest::mouseMove(view.get(), {200, 150});
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {200, 150});
  EXPECT_DOUBLE_EQ(view->RotationY(), 120.0);
  EXPECT_DOUBLE_EQ(view->RotationX(), 0.0);
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {200, 200});
  QTest::mouseMove(view.get(), {200, 100});
  // Outside the client area the move is not taken.
  QTest::mouseMove(view.get(), {200, -40});
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {200, 100});
  EXPECT_DOUBLE_EQ(view->RotationX(), 90.0);

  view->OnCommand(command::axes3D);
  RecordingGl gl;
  view->PaintFrame(gl);
  // The axes are drawn in the placement, before the mouse's rotations.
  const std::vector<std::string> names = gl.Names();
  const auto firstAxis = std::find(names.begin(), names.end(), "Begin lines");
  const std::vector<GlCall> rotations = gl.Named("Rotate");
  // The placement's two fixed rotations come first, then the mouse's: X before Y.
  ASSERT_EQ(rotations.size(), 4U);
  EXPECT_EQ(rotations[2].args, (std::vector<double>{90, 1, 0, 0}));
  EXPECT_EQ(rotations[3].args, (std::vector<double>{120, 0, 1, 0}));
  std::size_t rotationsSeen = 0;
  for (auto name = names.begin(); name != firstAxis; ++name) rotationsSeen += *name == "Rotate";
  EXPECT_EQ(rotationsSeen, 2U);
  // The document is empty, so all segments belong to the axes: three of them with two halves and
  // ten ticks each, 3 * 12 = 36.
  EXPECT_EQ(gl.LineSegments().size(), 36U);
}

// Each command is run twice, on and off again, so both end unchecked. The same CommandState is
// filled in anew by every OnUpdateCommand, and its check must follow the view's state.
TEST_F(ThreeDViewTest, TheAxesAndRotateCommandsToggleWithTheirChecks) {
  for (const unsigned id : {command::axes3D, command::rotate3D}) {
    CommandState state(id);
    view->OnUpdateCommand(state);
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_EQ(state.Check(), std::optional<bool>(false));
    view->OnCommand(id);
    view->OnUpdateCommand(state);
    EXPECT_EQ(state.Check(), std::optional<bool>(true));
    view->OnCommand(id);
    view->OnUpdateCommand(state);
    EXPECT_EQ(state.Check(), std::optional<bool>(false));
  }
  EXPECT_FALSE(view->AxesShown());
  EXPECT_TRUE(Paint(400, 300).LineSegments().empty());
  // Only while a 3-D view is active.
  host.active = nullptr;
  CommandState state(command::axes3D);
  view->OnUpdateCommand(state);
  EXPECT_FALSE(state.IsEnabled());
}

// Of the title "Net - copy" only the part before the dash goes into the caption.
TEST_F(ThreeDViewTest, TheCaptionNamesTheDocumentOrNothing) {
  document.SetTitle("Net - copy");
  QMdiArea area;
  auto* frame = area.addSubWindow(view.release());
  // The frame now owns the view; the pointer takes it again only so that the test can go on using
  // `view`.
  view.reset(static_cast<CVesk3DView*>(frame->widget()));
  RecordingGl gl;
  view->PaintFrame(gl);
  EXPECT_EQ(frame->windowTitle(), "Net - 3D view");
  view->AttachDocument(nullptr);
  view->PaintFrame(gl);
  EXPECT_EQ(frame->windowTitle(), "");
  // Must happen before the test ends: the area deletes the frame together with the view, and the
  // fixture's pointer would delete it a second time. The host's list is emptied for the same
  // reason, as its view is about to go.
  view.release();
  host.views.clear();
}

TEST_F(ThreeDViewTest, EscapeClosesTheFrameAndOtherKeysDoNothing) {
  QMdiArea area;
  // The frame takes over the view, and the QPointer turns null once the frame is deleted, which
  // makes the closing visible to the test.
  QPointer<QMdiSubWindow> frame = area.addSubWindow(view.release());
  frame->setAttribute(Qt::WA_DeleteOnClose);
  host.views.clear();
  area.show();
  frame->show();
  QWidget* shown = frame->widget();
  QTest::keyClick(shown, Qt::Key_Left);
  QApplication::processEvents();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->isVisible());
  QTest::keyClick(shown, Qt::Key_Escape);
  QApplication::processEvents();
  // processEvents leaves deferred deletions pending, so they are delivered here by name; without
  // this the closed frame would still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(Get3DView(), nullptr);
}

// Detach3DViewFrom acts only if the view is attached to the given document: for `document` it
// changes nothing once the view has moved to `other`. Destroying the view also closes the open
// property sheet.
TEST_F(ThreeDViewTest, AttachingMovesTheViewBetweenDocumentsAndDestroyingItClearsTheCurrentView) {
  EXPECT_EQ(Get3DView(), view.get());
  CVeskDoc other;
  view->AttachDocument(&other);
  EXPECT_EQ(view->GetAttachedDocument(), &other);
  Detach3DViewFrom(document);
  EXPECT_EQ(view->GetAttachedDocument(), &other);
  Detach3DViewFrom(other);
  EXPECT_EQ(view->GetAttachedDocument(), nullptr);

  ShowModelessSheet(std::make_unique<ThreeDPropSheet>(), 2, nullptr);
  ASSERT_NE(GetOpenSheet(), nullptr);
  view.reset();
  EXPECT_EQ(Get3DView(), nullptr);
  EXPECT_EQ(GetOpenSheet(), nullptr);
}

// The base fixture is built first, so the view exists before the sheet and outlives it. The shared
// matrix is zeroed before the sheet is shown and again afterwards, because it is global and would
// carry over into the next test.
class ThreeDSheetTest : public ThreeDTest {
protected:
  ThreeDSheetTest() {
    SharedMatrix3D() = {};
    sheet.show();
    QApplication::processEvents();
  }
  ~ThreeDSheetTest() override { SharedMatrix3D() = {}; }
  ThreeDPropSheet sheet;
};

TEST_F(ThreeDSheetTest, PerspectiveSetsTheFrustumAndSlidersFrom0To100) {
  ThreeDViewingPage& page = sheet.ViewingPage();
  EXPECT_TRUE(page.ProjectionButton(CVesk3DView::orthographic).isChecked());
  EXPECT_EQ(page.NearSlider().minimum(), -50);
  EXPECT_EQ(page.NearSlider().value(), 4);
  EXPECT_EQ(page.FarEdit().text(), "25");
  // Sets the aspect to 1.5; with the document detached next, the default block gives the volume
  // expected below.
  Paint(600, 400);
  view->AttachDocument(nullptr);

  page.ProjectionButton(CVesk3DView::perspective).click();
  EXPECT_EQ(view->Projection(), CVesk3DView::perspective);
  for (QSlider* slider : {&page.NearSlider(), &page.FarSlider()}) {
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->tickInterval(), 20);
  }
  RecordingGl gl;
  view->PaintFrame(gl);
  ASSERT_EQ(gl.Named("Frustum").size(), 1U);
  EXPECT_EQ(gl.Named("Frustum")[0].args, (std::vector<double>{-751.5, 751.5, -501, 501, 4, 25}));

  // The slider leads the edit, the edit the slider; each applies.
  page.NearSlider().setValue(0);
  EXPECT_EQ(page.NearEdit().text(), "0");
  EXPECT_EQ(view->NearPlane(), 0.0F);
  RecordingGl nearZero;
  view->PaintFrame(nearZero);
  // The view keeps the 0 that was entered, and only the volume uses 0.1. The comparison is with
  // 0.1F, since the recorded double was widened from a float and differs from 0.1.
  EXPECT_EQ(nearZero.Named("Frustum")[0].args[4], 0.1F);
  page.FarEdit().setText("60.5");
  // setText does not emit textEdited, which Qt keeps for typing by the user, so the test emits it.
  // The slider holds whole numbers and shows 60 for 60.5; text that is no number leaves the last
  // plane in force.
  emit page.FarEdit().textEdited("60.5");
  EXPECT_EQ(view->FarPlane(), 60.5F);
  EXPECT_EQ(page.FarSlider().value(), 60);
  page.FarEdit().setText("far");
  emit page.FarEdit().textEdited("far");
  EXPECT_EQ(view->FarPlane(), 60.5F);
}

TEST_F(ThreeDSheetTest, WithoutA3DViewTheViewingPageKeepsItsOwnValues) {
  CVesk3DView* shown = view.get();
  // The view still exists but is no longer the current one, so the page finds nothing to apply its
  // values to, and the view keeps its own.
  Set3DView(nullptr);
  ThreeDViewingPage& page = sheet.ViewingPage();
  page.ProjectionButton(CVesk3DView::perspective).click();
  page.NearSlider().setValue(30);
  EXPECT_EQ(page.NearPlane(), 30.0F);
  EXPECT_EQ(page.Projection(), CVesk3DView::perspective);
  EXPECT_EQ(shown->Projection(), CVesk3DView::orthographic);
  EXPECT_EQ(shown->NearPlane(), 4.0F);
}

// Row 0 and column 0 of the grid are headings, so the cells run from 1 to 4 and are stored row by
// row: row 1, column 4 is index (1 - 1) * 4 + (4 - 1) = 3, where 7.25 is expected.
TEST_F(ThreeDSheetTest, TheMatrixPageSetsResetsAndAppliesTheSharedMatrix) {
  ThreeDMatrixPage& page = sheet.MatrixPage();
  sheet.SetActivePage(1);
  QApplication::processEvents();
  GridCtrl& grid = page.Grid();
  EXPECT_EQ(grid.item(0, 1)->text(), "x");
  EXPECT_EQ(grid.item(4, 0)->text(), "w");

  // "&Apply" with the initial matrix multiplies everything by zero.
  page.ApplyButton().click();
  EXPECT_EQ(view->Matrix(), &SharedMatrix3D());
  EXPECT_EQ(Paint(400, 300).Named("MultMatrix")[0].args, std::vector<double>(16, 0.0));

  page.IdentityButton().click();
  grid.SetRow(1);
  grid.SetCol(4);
  page.ValueEdit().setText("7.25");
  page.SetButton().click();
  grid.SetRow(2);
  grid.SetCol(1);
  // The edit follows the current cell, which therefore has to be chosen before a value is typed
  // and set. Text that is no number leaves the cell as it was.
  EXPECT_EQ(page.ValueEdit().text(), "0.000");
  page.ValueEdit().setText("seven");
  page.SetButton().click();
  EXPECT_EQ(grid.Text().substr(0, 5), "0.000");
  // Nothing is in the shared matrix before "&Apply"; "A&ppend" does nothing.
  page.AppendButton().click();
  EXPECT_EQ(SharedMatrix3D(), (std::array<float, 16>{}));
  page.ApplyButton().click();
  std::array<float, 16> expected{1, 0, 0, 7.25F, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(SharedMatrix3D(), expected);
  EXPECT_EQ(Paint(400, 300).Named("MultMatrix")[0].args,
            std::vector<double>(expected.begin(), expected.end()));

  page.IdentityButton().click();
  // Reset reads the shared matrix back into the grid and so undoes the identity that was not
  // applied.
  page.ResetButton().click();
  grid.SetRow(1);
  grid.SetCol(4);
  EXPECT_EQ(grid.Text().substr(0, 5), "7.250");
}

// Leaving the page writes the grid to the shared matrix, as its first and last diagonal entries
// show, but only "&Apply" makes the view use that matrix. Until then no MultMatrix is sent.
TEST_F(ThreeDSheetTest, LeavingTheMatrixPageKeepsTheGridWithoutGivingItToTheView) {
  sheet.SetActivePage(1);
  QApplication::processEvents();
  sheet.MatrixPage().IdentityButton().click();
  sheet.SetActivePage(0);
  QApplication::processEvents();
  EXPECT_EQ(SharedMatrix3D()[0], 1.0F);
  EXPECT_EQ(SharedMatrix3D()[15], 1.0F);
  EXPECT_EQ(view->Matrix(), nullptr);
  EXPECT_TRUE(Paint(400, 300).Named("MultMatrix").empty());
}

TEST_F(ThreeDSheetTest, TheTitleNamesTheCurrentDocument) {
  document.SetTitle("Bridge");
  SetCurrentDocument(&document);
  sheet.Refresh(nullptr);
  EXPECT_EQ(sheet.windowTitle(), "Properties for Bridge");
  // Both the current document and the active view are cleared, so the sheet has no document to
  // name. This also keeps the global from pointing at the fixture's document after the test.
  SetCurrentDocument(nullptr);
  host.active = nullptr;
  sheet.Refresh(nullptr);
  EXPECT_EQ(sheet.windowTitle(), "");
}

}  // namespace
}  // namespace vesk::test
