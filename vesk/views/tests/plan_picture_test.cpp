// The plan view's picture recorded once and played back in bands on several
// threads: it must be the picture one painter draws, pixel for pixel.

#include <sched.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ViewTesting.h"
#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InkCover.h"
#include "vesk/model/painting/PaintRecording.h"
#include "threads/narrowed_cpus.h"
#include "vesk/views/PictureReplay.h"

namespace vesk::test {
namespace {

constexpr QRgb white = 0xFFFFFFFF;

int Inked(const QImage& picture) {
  int inked = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) inked += picture.pixel(x, y) != white;
  return inked;
}

// The recording played in bands on `threads` threads over white.
QImage PlayedInBands(const PaintRecording& recording, int threads) {
  QImage played(recording.DeviceSize(), QImage::Format_RGB32);
  played.fill(white);
  PictureReplay(threads).Play(recording, played, played.rect(), {});
  return played;
}

// The calls that show of the recording over its whole device.
std::vector<PaintRecording::ShownCall> ShownCalls(const PaintRecording& recording) {
  InkCover cover;
  cover.Reset(QRect({}, recording.DeviceSize()));
  std::vector<PaintRecording::ShownCall> shown;
  recording.FindShown(cover, shown);
  return shown;
}

// What `draw` gives over white with a painter that sets thin lines as playing
// does; and the same recorded into `recording`, indexed.
QImage DrawnAndRecorded(PaintRecording& recording, const std::function<void(DeviceContext&)>& draw) {
  QImage drawn(recording.DeviceSize(), QImage::Format_RGB32);
  drawn.fill(white);
  {
    QPainter painter(&drawn);
    DeviceContext dc(&painter);
    dc.UseThinLines(true);
    draw(dc);
  }
  const QImage metrics(1, 1, QImage::Format_RGB32);
  DeviceContext dc(recording, metrics);
  draw(dc);
  recording.MakeIndex();
  return drawn;
}

// A dense plan: stations whose long sightings cross every band, points with
// names and ellipses, relative ellipses, a DXF line, and marks of selected
// and picked objects (hatched borders, drawn straight by the painter).
class PlanPictureTest : public ViewTest {
protected:
  PlanPictureTest() {
    PlayGround& frame = *document.GetPlayGround();
    frame.showNames = 1;
    frame.showEllipses = 1;
    frame.showRelEllipses = 1;
    frame.ellipseScale = 1000.0;
    frame.SetPlaneScale(2.5, 2.5, 0);
    std::vector<Object*> stations;
    for (int i = 0; i < 4; ++i)
      stations.push_back(Add<Station>("S" + std::to_string(i), 3 + 31 * i, i % 2 ? 97 : 2));
    Network& network = document.GetNetwork();
    for (int i = 0; i < 60; ++i) {
      Object* point = Add<Point>("P" + std::to_string(i), 4 + (i * 37) % 92, 4 + (i * 53) % 92);
      point->ellipses.major[0] = 0.002 + 0.001 * (i % 4);
      point->ellipses.minor[0] = 0.001;
      point->ellipses.phi[0] = i * 17.0;
      network.AddObservation(std::make_unique<Direction>(stations[i % 4], point), 0);
      network.AddObservation(std::make_unique<Distance>(stations[(i + 1) % 4], point), 0);
    }
    const CurrentDocumentScope current(&document);
    auto line = std::make_unique<DxfElement>(dxfLine);
    for (const auto& [i, x] : {std::pair{0, 1.0}, std::pair{1, 99.0}}) {
      line->position.SetXYZ(x, 100 - x, 0.0);
      line->StoreVertex(i);
    }
    document.GetDrawing().AddElement(std::move(line));
    const ItemList& objects = network.GetAllObjects();
    view->SetSelection({objects[5], objects[20], objects[41]});
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->UpdateScrollSizes();
  }
};

TEST_F(PlanPictureTest, ThePlayedPictureIsTheOneThreadDrawing) {
  const QImage played = view->Picture();
  ASSERT_GT(Inked(played), played.width() * played.height() / 20) << "a picture full of ink";
  EXPECT_EQ(DifferingPixels(played, view->DrawPictureDirectly()), 0);
}

TEST_F(PlanPictureTest, AnyNumberOfThreadsPlaysTheSamePixels) {
  const QImage expected = view->DrawPictureDirectly();
  const QSize size = expected.size();
  PaintRecording recording(size, view->logicalDpiX(), view->logicalDpiY());
  {
    const CurrentDocumentScope current(&document);
    const QImage metrics(1, 1, QImage::Format_RGB32);
    DeviceContext dc(recording, metrics);
    view->OnPrepareDC(dc);
    view->DrawContents(dc);
  }
  for (const int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    PictureReplay replay(threads);
    QImage played(size, QImage::Format_RGB32);
    played.fill(white);
    replay.Play(recording, played, played.rect(), {});
    EXPECT_EQ(DifferingPixels(played, expected), 0);
  }
}

// Enough objects and observations that each list is recorded in parts on
// several threads; names that are laid out once and names (arrows, Greek)
// that only drawing them lays out.
class PartedPlanPictureTest : public ViewTest {
protected:
  PartedPlanPictureTest() {
    PlayGround& frame = *document.GetPlayGround();
    frame.showNames = 1;
    frame.showEllipses = 1;
    frame.ellipseScale = 1000.0;
    frame.SetPlaneScale(3.0, 3.0, 0);
    std::vector<Object*> stations;
    for (int i = 0; i < 4; ++i) stations.push_back(Add<Station>("S" + std::to_string(i), 2 + 32 * i, i % 2 ? 98 : 2));
    Network& network = document.GetNetwork();
    const CurrentDocumentScope current(&document);
    for (int i = 0; i < 1200; ++i) {
      Object* point = Add<Point>("P" + std::to_string(i), 3 + (i % 40) * 2.4, 3 + (i / 40) * 3.1);
      if (i % 5 == 0)
        point->SetName((i % 3 == 0 ? "P\u2192" : i % 3 == 1 ? "\u00dcb" : "\u03b1") + std::to_string(i),
                       VeskItem::nameLong);
      point->ellipses.major[0] = 0.001 + 0.0001 * (i % 13);
      point->ellipses.minor[0] = 0.0005;
      point->ellipses.phi[0] = i * 7.0;
      network.AddObservation(std::make_unique<Direction>(stations[i % 4], point), 0);
    }
    view->UpdateScrollSizes();
  }
};

TEST_F(PartedPlanPictureTest, RecordedInPartsItIsTheOneThreadDrawing) {
  const QImage played = view->Picture();
  // The largest ellipse drawn, whichever thread drew it, for the legend.
  EXPECT_DOUBLE_EQ(ErrorEllipses::DrawnMaxMajor(), 0.0022);
  EXPECT_EQ(DifferingPixels(played, view->DrawPictureDirectly()), 0);

  // Names and the font changed since the last recording: nothing of its
  // layouts is drawn for them.
  {
    const CurrentDocumentScope current(&document);
    const ItemList& objects = document.GetNetwork().GetAllObjects();
    for (std::size_t i = 4; i < objects.size(); i += 3) objects[i]->SetName("Q" + std::to_string(i), VeskItem::nameLong);
  }
  document.GetPlayGround()->textFont.height -= 3;
  view->InvalidateView();
  const QImage renamed = view->Picture();
  EXPECT_GT(DifferingPixels(renamed, played), 0);
  EXPECT_EQ(DifferingPixels(renamed, view->DrawPictureDirectly()), 0);
}

// A context switching between more pens and symbol images than a recording
// keeps at hand, symbols with masks among them: each call must still play
// with its own pen or images.
TEST(PaintRecordingPens, ManyPensAndImagesInTurnPlayAsDrawn) {
  const QSize size(160, 120);
  std::vector<QImage> symbols;
  for (int i = 0; i < 11; ++i) {
    QImage symbol(7, 7, QImage::Format_RGB32);
    symbol.fill(qRgb(40 * (i % 6), 255 - 23 * i, 60 + 17 * i));
    symbols.push_back(symbol);
  }
  const auto draw = [&](DeviceContext& dc) {
    for (int i = 0; i < 66; ++i) {
      // Eleven colours, some wide or dashed: thin lines and the painter's.
      const Pen pen{Rgb(23 * (i % 11), 200 - 17 * (i % 11), 90 + 9 * (i % 11)), i % 11 == 4 ? 3 : 1,
                    i % 11 == 7 ? PS_DASH : PS_SOLID};
      const DevicePoint line[] = {{(i * 37) % 160, 0}, {(i * 53) % 160, 119}, {(i * 29) % 160, 60}};
      dc.DrawPolyline(line, pen);
      const Rect box{(i * 41) % 150, (i * 23) % 110, (i * 41) % 150 + 7, (i * 23) % 110 + 7};
      if (i % 3 == 0) {
        dc.BlitMasked(symbols[static_cast<std::size_t>(i % 11)], symbols[static_cast<std::size_t>((i + 5) % 11)], box);
        continue;
      }
      dc.Blit(symbols[static_cast<std::size_t>(i % 11)], box,
              i % 2 ? DeviceContext::Combine::orDestination : DeviceContext::Combine::andDestination);
    }
  };
  PaintRecording recording(size, 96, 96);
  const QImage expected = DrawnAndRecorded(recording, draw);
  ASSERT_GT(Inked(expected), size.width() * size.height() / 10);
  EXPECT_EQ(DifferingPixels(PlayedInBands(recording, 3), expected), 0);
}

// Lines whose points are made as they are recorded, or taken two by two,
// with the origins shifted (the views scroll so): each must play where and as
// the painter draws it, in every band its box says it reaches.
TEST(PaintRecordingLines, LinesMadeInPlaceAndInPairsPlayAsDrawn) {
  const QSize size(150, 110);
  const auto draw = [&](DeviceContext& dc) {
    dc.SetWindowOrg({40, -15});
    dc.SetViewportOrg({-3, 8});
    for (int i = 0; i < 30; ++i) {
      const Pen pen{Rgb(30 * (i % 7), 220 - 25 * (i % 5), 50 + 40 * (i % 4))};
      // Ten ends and one left over: more than one batch, and no line from the last.
      std::vector<DevicePoint> ends;
      for (int k = 0; k < 11; ++k) ends.push_back({40 + (i * 31 + k * 47) % 160, -15 + (i * 13 + k * 29) % 120});
      dc.DrawLines(ends, pen);
      dc.DrawPolylineOf(9, pen, [i](int k) {
        return DevicePoint{30 + (i * 17 + k * k * 7) % 170, -25 + (i * 11 + k * 19) % 140};
      });
    }
  };
  PaintRecording recording(size, 96, 96);
  const QImage expected = DrawnAndRecorded(recording, draw);
  ASSERT_GT(Inked(expected), size.width() * size.height() / 10);
  for (const int threads : {1, 4}) EXPECT_EQ(DifferingPixels(PlayedInBands(recording, threads), expected), 0);
}

// Names whose characters the recording keeps (more than one block of them),
// a name it cannot keep so (not ASCII) and an empty one, played (their
// layouts kept for later pictures); then the recording restarted with other
// names of the same lengths in their places: each picture plays its own.
TEST(PaintRecordingTexts, NamesOfARestartedRecordingPlayAsDrawn) {
  const QSize size(180, 110);
  PaintRecording recording(size, 96, 96);
  for (const char* const first : {"P", "Q"}) {
    const auto draw = [&](DeviceContext& dc) {
      LogFont font;
      font.height = -11;
      for (int i = 0; i < 4000; ++i) {
        const std::string name =
            "Station " + std::string(first) + std::to_string(i % 97) + (i % 13 == 0 ? "\xC3\x9C" : "");
        // The first names in rows of their own, the rest over each other below.
        const DevicePoint at =
            i < 24 ? DevicePoint{(i % 4) * 45, (i / 4) * 9} : DevicePoint{(i * 37) % 140, 60 + (i * 23) % 40};
        dc.TextOut(at.x, at.y, i % 50 == 7 ? std::string() : name, font, Rgb(40 * (i % 5), 0, 30 * (i % 7)));
      }
    };
    recording.Restart(size, 96, 96);
    const QImage expected = DrawnAndRecorded(recording, draw);
    ASSERT_GT(Inked(expected), size.width() * size.height() / 4);
    EXPECT_EQ(DifferingPixels(PlayedInBands(recording, 3), expected), 0) << first;
  }
}

// Names laid out on another thread while the picture is played (as threads
// done with their bands lay out another band's names ahead): the picture is
// the one drawn, names never laid out before among them.
TEST(PaintRecordingTexts, NamesLaidOutOnAnotherThreadPlayAsDrawn) {
  const QSize size(240, 60);
  PaintRecording recording(size, 96, 96);
  const auto draw = [](DeviceContext& dc) {
    LogFont font;
    font.height = -11;
    for (int i = 0; i < 600; ++i)
      dc.TextOut((i * 53) % 220, (i * 7) % 50, "Ahead " + std::to_string(i), font, Rgb(0, 20 * (i % 9), 0));
  };
  const QImage expected = DrawnAndRecorded(recording, draw);
  ASSERT_GT(Inked(expected), size.width() * size.height() / 4);
  const std::vector<PaintRecording::ShownCall> shown = ShownCalls(recording);
  ASSERT_GT(shown.size(), 100u);

  QImage played(size, QImage::Format_RGB32);
  played.fill(white);
  std::thread ahead([&] {
    const QImage device(1, 1, QImage::Format_RGB32);
    recording.LayOutTexts(shown, &device);
  });
  {
    QPainter painter(&played);
    recording.ReplayShown(painter, played.rect(), {}, shown);
  }
  ahead.join();
  EXPECT_EQ(DifferingPixels(played, expected), 0);
}

// The index follows the recording's calls as they come: a recording indexed
// at one height, restarted at another with calls in every stripe of it (and
// beyond its edges), then given more calls and indexed again, plays each
// picture in bands as one painter draws all its calls.
TEST(PaintRecordingIndex, RestartedAtAnotherHeightAndIndexedAgainItPlaysAsDrawn) {
  const QPen pens[] = {QPen(Qt::blue, 0), QPen(Qt::red, 0), QPen(Qt::darkGreen, 0)};
  const auto record = [&](PaintRecording& recording, int calls) {
    const int height = recording.DeviceSize().height();
    for (int i = 0; i < calls; ++i) {
      const QPoint line[] = {{(i * 37) % 200, (i * 53) % (3 * height) - height},
                             {(i * 71) % 200, (i * 29) % height + (i % 5 == 0 ? 2 * height : 0)}};
      recording.Polyline(line, pens[i % 3]);
    }
    recording.FillRect(QRect(20 + calls % 50, height / 3, 30, 12), QColor(Qt::yellow));
  };
  const auto expectPlayedAsDrawn = [](const PaintRecording& recording) {
    QImage expected(recording.DeviceSize(), QImage::Format_RGB32);
    expected.fill(white);
    {
      QPainter painter(&expected);
      recording.Replay(painter, expected.rect());
    }
    ASSERT_GT(Inked(expected), expected.width() * expected.height() / 20);
    EXPECT_EQ(DifferingPixels(PlayedInBands(recording, 4), expected), 0);
  };
  PaintRecording recording(QSize(200, 90), 96, 96);
  record(recording, 60);
  recording.MakeIndex();
  expectPlayedAsDrawn(recording);
  for (const int height : {700, 40}) {
    SCOPED_TRACE(height);
    recording.Restart(QSize(200, height), 96, 96);
    record(recording, 150);
    recording.MakeIndex();
    expectPlayedAsDrawn(recording);
    record(recording, 40);
    recording.MakeIndex();
    expectPlayedAsDrawn(recording);
  }
}

// Calls whose ink later opaque calls cover are left out of the playing, and
// the picture is the one all calls draw: a filled ellipse, a name, a masked
// symbol and a line under a later fill, a thin line under a later line of
// another colour, an AND symbol under an OR of white; a call partly
// uncovered is played.
TEST(PaintRecordingShown, CallsUnderLaterInkAreLeftOutAndThePictureStays) {
  const QSize size(120, 80);
  PaintRecording recording(size, 96, 96);
  const QPen black(Qt::black, 0);
  const QPen blue(Qt::blue, 0);
  const QPen red(Qt::red, 0);
  const QPoint across[] = {{0, 70}, {119, 70}};
  QImage dark(7, 7, QImage::Format_RGB32);
  dark.fill(qRgb(0, 0, 80));
  QImage light(7, 7, QImage::Format_RGB32);
  light.fill(qRgb(255, 255, 255));
  recording.Ellipse(QRect(10, 10, 30, 20), black, QBrush(Qt::red));
  LogFont font;
  font.height = -12;
  recording.Text({20, 30}, QStringView(u"P1"), recording.AddFont(font, 12), black, QRect(15, 15, 30, 20));
  recording.Polyline(across, blue);
  recording.Image(QRect(90, 10, 7, 7), dark, QPainter::RasterOp_SourceAndDestination);
  recording.Ellipse(QRect(50, 30, 30, 20), black, QBrush(Qt::yellow));  // half under the fill
  recording.MaskedImage(QRect(20, 5, 7, 7), dark, light);
  recording.MaskedImage(QRect(100, 40, 7, 7), dark, dark);
  const QPoint pairs[] = {{5, 35}, {25, 35}, {70, 60}, {110, 60}};  // the first pair under the fill
  recording.Lines(pairs, blue);
  recording.FillRect(QRect(0, 0, 60, 40), QColor(Qt::green));
  recording.Polyline(across, red);
  recording.Image(QRect(90, 10, 7, 7), light, QPainter::RasterOp_SourceOrDestination);
  recording.MakeIndex();

  const std::vector<PaintRecording::ShownCall> shown = ShownCalls(recording);
  // The half-covered ellipse, the symbol in the open, the lines, the fill,
  // the red line and the OR symbol.
  EXPECT_EQ(shown.size(), 6u);

  QImage expected(size, QImage::Format_RGB32);
  expected.fill(white);
  {
    QPainter painter(&expected);
    recording.Replay(painter, expected.rect());
  }
  ASSERT_GT(Inked(expected), size.width() * size.height() / 4);
  EXPECT_EQ(DifferingPixels(PlayedInBands(recording, 2), expected), 0);
}

// A strip scrolled in is played in columns, each looking only at the calls
// whose boxes meet it: a line reaching far beyond the device (past 16 bits
// of pixels) is found in every column, a short one only in its own, and the
// strip's pixels are those all calls draw.
TEST(PaintRecordingShown, ColumnsOfAStripFindTheCallsThatMeetThem) {
  const QSize size(1200, 40);
  PaintRecording recording(size, 96, 96);
  const QPen blue(Qt::blue, 0);
  const QPen red(Qt::red, 0);
  const QPoint far[] = {{-100000, 6}, {100000, 9}};
  const QPoint left[] = {{20, 2}, {300, 12}};
  const QPoint middle[] = {{450, 14}, {700, 3}};
  const QPoint right[] = {{1100, 1}, {1190, 15}};
  const QPoint below[] = {{0, 30}, {1199, 38}};
  recording.Polyline(far, blue);
  recording.Polyline(left, red);
  recording.Polyline(middle, red);
  recording.Polyline(right, red);
  recording.Polyline(below, blue);
  recording.Ellipse(QRect(390, 4, 20, 8), blue, QBrush(Qt::yellow));  // across two columns
  recording.MakeIndex();

  const auto shownIn = [&](const QRect& area) {
    InkCover cover;
    cover.Reset(area);
    std::vector<PaintRecording::ShownCall> shown;
    recording.FindShown(cover, shown);
    std::vector<int> calls;
    for (const PaintRecording::ShownCall& call : shown) calls.push_back(call.index);
    return calls;
  };
  const struct {
    QRect column;
    std::vector<int> calls;  // the last first
  } cases[] = {
      {QRect(0, 0, 400, 16), {5, 1, 0}},
      {QRect(400, 0, 400, 16), {5, 2, 0}},
      {QRect(800, 0, 400, 16), {3, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(shownIn(c.column), c.calls) << c.column.left();

  const QRect strip(0, 0, 1200, 16);
  QImage expected(size, QImage::Format_RGB32);
  expected.fill(white);
  {
    QPainter painter(&expected);
    recording.Replay(painter, strip);
  }
  QImage played(size, QImage::Format_RGB32);
  played.fill(white);
  PictureReplay(3).Play(recording, played, strip, {});
  ASSERT_GT(Inked(expected), 300);
  EXPECT_EQ(DifferingPixels(played, expected), 0);
}

// The replay of a program started on fewer CPUs than the machine has plays
// on that many threads (here a thread of the test, narrowed as such a
// program's first thread is).
TEST(PictureReplayThreads, AsManyAsTheCpusTheProgramMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one CPU allowed";
  threads_testing::OnThreadAllowed(2, [] { EXPECT_EQ(PictureReplay::Shared()->Threads(), 2); });
}

}  // namespace
}  // namespace vesk::test
