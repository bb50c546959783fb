/*
 * Follows drawing elements from the reading of their entity groups to their storage in an archive.
 * MapSource supplies the groups, Line and Arc build elements on it, and DxfElementTest gives them
 * a document whose frame turns units into pixels. An arc or circle keeps its centre in the first
 * vertex entry and its radius, start angle and end angle in the second; the tests of boxes, moves,
 * placing and unit changes rest on that layout. Names are settled when an element enters the
 * drawing, so the naming tests depend on the order in which elements are added.
 */
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "shared/DxfPlacement.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfNumbering.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/network/ItemCloning.h"
#include "vesk/model/network/ItemLists.h"

namespace vesk::test {
namespace {

// An entity by its group texts: "10", "20", ... for coordinates, the group
// codes of the table for the rest.
class MapSource : public DxfEntitySource {
public:
  explicit MapSource(std::map<std::string, std::string> groups) : groups_(std::move(groups)) {}
  std::string GroupValue(int group) const override { return Value(std::string(DxfGroupCode(group))); }
  // The code is the axis digit followed by the point digit: axis 2 of point 1 is "21". The codes
  // stay distinct for points 0 to 9; point 10 of axis 1 would already read "20".
  std::string CoordinateValue(int axis, int point) const override {
    return Value(std::to_string(axis * 10 + point));
  }
  // One coordinate is enough to make a point, so an entity with "10" but no "20" still has point
  // 0.
  bool HasPoint(int point) const override {
    for (int axis = 1; axis <= 3; ++axis)
      if (CoordinateValue(axis, point) != "#N/A") return true;
    return false;
  }

private:
  // A missing group gives the marker "#N/A", which keeps it apart from a group that is present
  // with an empty text.
  std::string Value(const std::string& code) const {
    const auto found = groups_.find(code);
    return found == groups_.end() ? "#N/A" : found->second;
  }
  std::map<std::string, std::string> groups_;
};

// The Z groups are left out on purpose, since a missing Z reads as 0. The vertices become (x0, y0,
// 0) and (x1, y1, 0).
std::unique_ptr<DxfElement> Line(float x0, float y0, float x1, float y1) {
  return std::make_unique<DxfElement>(MapSource({{"0", "LINE"},
                                                 {"8", "0"},
                                                 {"10", std::to_string(x0)},
                                                 {"20", std::to_string(y0)},
                                                 {"11", std::to_string(x1)},
                                                 {"21", std::to_string(y1)}}));
}

// The centre is fixed at (10, 10, 1), so Arc("ARC", 2, 0, 80) holds the entries {10, 10, 1} and
// {2, 0, 80}. The type text decides whether it is read as an arc or a circle.
std::unique_ptr<DxfElement> Arc(const char* type, double radius, double start, double end) {
  return std::make_unique<DxfElement>(MapSource({{"0", type},
                                                 {"10", "10"},
                                                 {"20", "10"},
                                                 {"30", "1"},
                                                 {"40", std::to_string(radius)},
                                                 {"50", std::to_string(start)},
                                                 {"51", std::to_string(end)}}));
}

// A document whose plan frame runs 0..100 at 4 pixels per millimetre and
// the zoom `zoom` (pixels per unit: 4 x zoom).
class DxfElementTest : public ModelTest {
protected:
  // Both axes get the same zoom, which keeps a unit equally long in X and Y on the device.
  explicit DxfElementTest(double zoom = 1.0) {
    Frame().boundary[0] = {0, 100, 0};
    Frame().boundary[1] = {0, 100, 0};
    Frame().axisZoom[0] = Frame().axisZoom[1] = zoom;
    Frame().SetDeviceResolution(Canvas(10, 10).dc);
  }
  PlayGround& Frame() { return *current.document.GetPlayGround(); }
  DevicePoint Device(double x, double y) { return Frame().ToDevice(x, y, 0); }
  Drawing& TheDrawing() { return current.document.GetDrawing(); }
  // Adds lines that do not ask to keep their names and returns the names they were given. The
  // caller's number sets carry over between the additions.
  std::vector<std::string> AddNumbered(int count, DxfNumberSets& numbering) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      // The drawing's names are scanned once, when the type has no entry yet. After that the set
      // itself records the numbers handed out, so a caller that changes the drawing by other means
      // has to clear it first.
      if (!numbering.contains("LINE_"))
        numbering["LINE_"] = FreeNumberRanges("LINE_", TheDrawing().GetElements());
      names.push_back(TheDrawing().AddElement(Line(0, 0, 1, 1), false, &numbering)->GetShortName());
    }
    return names;
  }

  DocumentInMode current{CVeskDoc::modeNormal};
};

TEST(DxfVocabularyTest, GroupCodesMatchByTensOrByText) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"10", dxfGroupX},  {"15", dxfGroupX}, {"19", dxfGroupX},       {"38", dxfGroupZ},
      {" 20  ", dxfGroupY}, {"8", dxfGroupLayer}, {"0", dxfGroupEntityType}, {"1", dxfGroupText1},
      {"41", dxfGroupScaleX}, {"999", std::nullopt}, {"abc", std::nullopt}, {"LAYER", std::nullopt},
      {"", std::nullopt},  {"-10", std::nullopt}};
  // Coordinates match by their tens digit, so "15" is X and "38" is Z, while "41" and "8" match by
  // their full text. Blanks around the code are ignored, and a text that is no known code gives no
  // index.
  for (const auto& [line, group] : cases) EXPECT_EQ(DxfGroupCodeIndex(line), group) << line;
  const int onlyX[] = {dxfGroupX};
  EXPECT_EQ(DxfGroupCodeIndex("10", onlyX), dxfGroupX);
  EXPECT_EQ(DxfGroupCodeIndex("15", onlyX), std::nullopt) << "a chosen group matches by its text";
  EXPECT_EQ(DxfGroupDescription(dxfGroupZ), "Z");
}

TEST(DxfVocabularyTest, EntityTypeNamesCountLetterCase) {
  EXPECT_EQ(DxfEntityTypeCount(), 10);
  EXPECT_EQ(DxfEntityTypeFromName("line"), dxfUnknown);
  EXPECT_EQ(DxfEntityTypeFromName("LINE"), dxfLine);
  // The type called "unknown" and a name that matches nothing give the same result, so a caller
  // cannot tell them apart by it.
  EXPECT_EQ(DxfEntityTypeFromName("unknown"), dxfUnknown);
  EXPECT_EQ(DxfEntityTypeFromName("INSERT"), dxfInsert);
  EXPECT_TRUE(DxfEntityTypeIs("ARC", dxfArc));
  EXPECT_FALSE(DxfEntityTypeIs("Arc", dxfArc));
  // A type number beyond the ten in the table matches no name.
  EXPECT_FALSE(DxfEntityTypeIs("ARC", 42));
}

TEST_F(DxfElementTest, ElementsAreNamedAndReadFromTheirGroups) {
  const DxfElement line(dxfLine);
  EXPECT_EQ(line.GetShortName(), "LINE_0");
  EXPECT_EQ(line.GetTypeName(), "LINE_");
  EXPECT_TRUE(line.GetVertices().empty());

  const auto circle = std::make_unique<DxfElement>(MapSource({{"0", "CIRCLE"}, {"10", "3"}, {"20", "4"}}));
  EXPECT_EQ(circle->GetVertices(), (std::vector<DxfVertex>{{3, 4, 0}, {0, 0, 360}}))
      << "no radius and angles: 0, 0, 360; a missing Z reads as 0";
  // The entry with the radius and angles is no point, so the vertex count is 1 although
  // GetVertices returns two entries.
  EXPECT_EQ(circle->GetVertexCount(), 1);
  EXPECT_EQ(circle->GetLayer(), "#N/A");

  const auto defaults = std::make_unique<DxfElement>(MapSource({{"0", "POINT"}, {"10", "1"}, {"30", ""}}));
  EXPECT_EQ(defaults->GetVertices(), (std::vector<DxfVertex>{{1, 0, 100}})) << "an empty text keeps the default";
  EXPECT_EQ(defaults->GetEntityType(), dxfUnknown);

  // The three points read as (1, 0, 0), (1, 0, 0) and (2, 0, 0), and the repeated one is dropped.
  const auto repeated = std::make_unique<DxfElement>(
      MapSource({{"0", "unknown"}, {"10", "1"}, {"11", "1"}, {"12", "2"}}));
  EXPECT_EQ(repeated->GetVertices().size(), 2u) << "an unknown entity keeps each point once";

  // Vertices are stored as floats, whose largest value is about 3.4e38. A coordinate beyond that
  // must be refused on reading, as it would not fit; -1e999 does not even fit a double.
  for (const char* bad : {"1e39", "-1e999", "3.5e38"})
    EXPECT_THROW(DxfElement(MapSource({{"0", "LINE"}, {"10", bad}})), VeskException) << bad;
}

TEST_F(DxfElementTest, ArcBoxesReachOnlyWhereTheArcGoes) {
  const auto circle = Arc("CIRCLE", 2, 0, 360);
  EXPECT_EQ(std::make_tuple(circle->GetArcMin().x, circle->GetArcMin().y, circle->GetArcMin().z),
            std::make_tuple(8.0, 8.0, 1.0));
  EXPECT_EQ(std::make_tuple(circle->GetArcMax().x, circle->GetArcMax().y), std::make_tuple(12.0, 12.0));
  // The box covers whole quadrants, not just the curve: the end at 80 degrees lies near (10.35,
  // 11.97), yet the box goes from (10, 10) to (12, 12).
  const auto arc = Arc("ARC", 2, 0, 80);
  EXPECT_EQ(std::make_tuple(arc->GetArcMin().x, arc->GetArcMin().y), std::make_tuple(10.0, 10.0));
  EXPECT_EQ(std::make_tuple(arc->GetArcMax().x, arc->GetArcMax().y), std::make_tuple(12.0, 12.0));
  const DevicePoint low = Device(10, 10);
  const DevicePoint high = Device(12, 12);
  // The rectangle is not normalized. The low corner (10, 10) has the larger device Y, so top is
  // greater than bottom, and callers that need them in order must call Normalized.
  EXPECT_EQ(arc->GetBoundingRect(0), (Rect{low.x, low.y, high.x, high.y}));
  // From 300 to 30 degrees the arc touches the last and the first quadrant, giving Y from 8 to 12
  // but X only from 10.
  const auto across = Arc("ARC", 2, 300, 30);
  EXPECT_EQ(across->GetArcMin().y, 8.0) << "an arc through 0 degrees reaches below its centre";
  EXPECT_EQ(across->GetArcMin().x, 10.0);

  const auto line = Line(1, 2, 3, 4);
  EXPECT_EQ(line->GetBoundingRect(0), (Rect{Device(1, 2).x, Device(1, 2).y, Device(3, 4).x, Device(3, 4).y}));
  // A hidden element reports an empty box although its vertices are still there.
  line->flags &= ~VeskItem::flagShown;
  EXPECT_TRUE(line->GetBoundingRect(0).IsEmpty());
}

TEST_F(DxfElementTest, ElementsWithoutTheirVerticesHaveNoShape) {
  auto oneVertex = std::make_unique<DxfElement>(MapSource({{"0", "LINE"}, {"10", "50"}, {"20", "50"}}));
  DxfElement bareArc(dxfArc);
  DxfElement bareCircle(dxfCircle);
  bareCircle.StoreVertex(0);  // a centre without its radius entry
  const DevicePoint middle = Device(50, 50);
  for (DxfElement* element : {oneVertex.get(), &bareArc, &bareCircle}) {
    SCOPED_TRACE(element->GetEntityTypeText());
    EXPECT_FALSE(element->HasShape());
    EXPECT_TRUE(element->GetBoundingRect(0).IsEmpty());
    EXPECT_FALSE(element->HitTest(middle.x, middle.y, 0, nullptr));
    // The rectangle would take in a shape anywhere near the frame, so the refusal comes from the
    // missing shape and not from the place.
    EXPECT_FALSE(element->IsInRect(Rect{-1000, -1000, 1000, 1000}, 0));
    const Location before = element->position;
    // Without enough vertices GetVertex falls back to the element's own position and leaves it
    // unchanged, so a caller still gets a valid reference.
    EXPECT_EQ(&element->GetVertex(2, false), &element->position);
    EXPECT_EQ(element->position.x, before.x);
    EXPECT_EQ(element->GetVertex(7, true).y, before.y);
  }
  EXPECT_EQ(bareArc.GetVertexCount(), 0);
}

TEST_F(DxfElementTest, PointsOnTheArcComeFromItsCentreRadiusAndAngles) {
  const auto arc = Arc("ARC", 2, 90, 180);
  EXPECT_EQ(arc->GetVertex(0, false).x, 10.0);
  // With false the index picks centre, start or end: 90 degrees gives (10, 12) and 180 degrees
  // gives (8, 10). The height is that of the centre. The comparisons are approximate because the
  // cosine of 90 degrees does not come out as exactly 0.
  const Location& start = arc->GetVertex(1, false);
  EXPECT_NEAR(start.x, 10.0, 1e-12);
  EXPECT_NEAR(start.y, 12.0, 1e-12);
  EXPECT_EQ(start.z, 1.0);
  EXPECT_NEAR(arc->GetVertex(2, false).x, 8.0, 1e-12);
  // With true the index counts steps of 15 degrees round the full circle, so 4 means 60 degrees
  // even though this arc starts at 90.
  EXPECT_NEAR(arc->GetVertex(4, true).x, 10.0 + 2.0 * std::cos(60.0 * std::acos(-1.0) / 180.0), 1e-12);
  EXPECT_NEAR(arc->GetVertex(-20, true).y, 10.0 + 2.0 * std::sin(60.0 * std::acos(-1.0) / 180.0), 1e-12)
      << "-20 steps of 15 degrees are 60 degrees";
}

TEST_F(DxfElementTest, MovingAnArcMovesOnlyItsCentreAndALineEveryVertex) {
  const auto arc = Arc("ARC", 2, 0, 80);
  arc->MoveBy({40, 0}, 0);  // 10 units at 4 pixels a unit
  // The second entry must stay as it is, since shifting it would change the radius and the angles.
  EXPECT_EQ(arc->GetVertices(), (std::vector<DxfVertex>{{20, 10, 1}, {2, 0, 80}}));
  const auto line = Line(1, 2, 3, 4);
  // SetPosition puts the first vertex at the given place and shifts the others by the same amount:
  // (1, 2) goes to (11, 12), so (3, 4) goes to (13, 14).
  line->SetPosition(Device(11, 12), 0);
  EXPECT_EQ(line->GetVertices(), (std::vector<DxfVertex>{{11, 12, 0}, {13, 14, 0}}));
  line->MoveVertex(1, Device(20, 30), 0);
  EXPECT_EQ(line->GetVertices()[1], (DxfVertex{20, 30, 0}));
  EXPECT_TRUE(line->HasVertex(11, 12, 0));
  EXPECT_FALSE(line->HasVertex(11, 12, 1));
}

// Device points are whole pixels. At this zoom a pixel is 0.0025 units, so rounding hardly matters
// beside the distances tested.
class ZoomedElementTest : public DxfElementTest {
protected:
  ZoomedElementTest() : DxfElementTest(100.0) {}  // 400 pixels a unit
};

TEST_F(ZoomedElementTest, ArcsAreHitOnTheirCurveInsideTheirAngles) {
  const auto arc = Arc("ARC", 2, 0, 90);
  // 0.7 radians are about 40 degrees, well inside the arc.
  const DevicePoint onCurve = Device(10 + 2 * std::cos(0.7), 10 + 2 * std::sin(0.7));
  EXPECT_TRUE(arc->HitTest(onCurve.x, onCurve.y, 0, nullptr));
  const DevicePoint centre = Device(10, 10);
  EXPECT_FALSE(arc->HitTest(centre.x, centre.y, 0, nullptr)) << "2 units off, the tolerance is 0.5";
  const DevicePoint outside = Device(8, 10);
  EXPECT_FALSE(arc->HitTest(outside.x, outside.y, 0, nullptr)) << "on the circle, outside the arc";
  EXPECT_TRUE(Arc("CIRCLE", 2, 0, 360)->HitTest(outside.x, outside.y, 0, nullptr));

  const DevicePoint start = Device(11.9, 9.9);
  const DevicePoint end = Device(12.1, 10.1);
  // The small box surrounds the arc's start at (12, 10). The upper model corner supplies the top,
  // because device Y runs downward.
  EXPECT_TRUE(arc->IsInRect(Rect{start.x, end.y, end.x, start.y}, 0));
  const DevicePoint far = Device(13, 13);
  EXPECT_FALSE(arc->IsInRect(Rect{far.x - 5, far.y - 5, far.x + 5, far.y + 5}, 0));

  const auto line = Line(1, 1, 3, 3);
  const DevicePoint onLine = Device(2, 2);
  EXPECT_TRUE(line->HitTest(onLine.x, onLine.y, 0, nullptr));
  // Ten pixels are only 0.025 units here and already miss the line, so a line is judged far more
  // tightly than an arc.
  EXPECT_FALSE(line->HitTest(onLine.x + 10, onLine.y, 0, nullptr));
}

TEST_F(DxfElementTest, AnInsertPlacesPointsRadiusAndAngles) {
  // Turned by 90 degrees about the base (1, 0, 0), doubled, moved to (100, 0, 5).
  const DxfPlacement placement = DxfPlacement::OfInsert({100, 0, 5}, {2, 2, 1}, 90, {1, 0, 0});
  const auto line = Line(1, 0, 2, 0);
  line->Place(placement);
  // The end (2, 0, 0) is taken relative to the base as (1, 0, 0), doubled to (2, 0, 0), turned to
  // (0, 2, 0) and moved to (100, 2, 5). The start is the base itself and lands on the insertion
  // point.
  EXPECT_EQ(line->GetVertices(), (std::vector<DxfVertex>{{100, 0, 5}, {100, 2, 5}}));
  const auto arc = Arc("ARC", 1, 0, 90);
  arc->Place(placement);
  // The radius 1 takes the scale and becomes 2, while the angles 0 and 90 take the rotation and
  // become 90 and 180.
  const DxfVertex arcEntry = arc->GetVertices()[1];
  EXPECT_FLOAT_EQ(arcEntry.x, 2.0F);
  EXPECT_FLOAT_EQ(arcEntry.y, 90.0F);
  EXPECT_FLOAT_EQ(arcEntry.z, 180.0F);
  const auto circle = Arc("CIRCLE", 1, 0, 360);
  circle->Place(placement);
  EXPECT_EQ(circle->GetVertices()[1], (DxfVertex{2, 0, 360})) << "a circle stays whole";
  const auto mirrored = Arc("ARC", 1, 0, 90);
  // Mirroring X turns 0 degrees into 180 and leaves 90. An arc runs counterclockwise from start to
  // end, so without the swap it would cover the other three quarters.
  mirrored->Place(DxfPlacement::OfInsert({0, 0, 0}, {-1, 1, 1}, 0, {0, 0, 0}));
  EXPECT_FLOAT_EQ(mirrored->GetVertices()[1].y, 90.0F) << "a mirror swaps the ends";
  EXPECT_FLOAT_EQ(mirrored->GetVertices()[1].z, 180.0F);
}

TEST_F(DxfElementTest, TheTextDumpHasAHeaderColumnsAndOneLinePerVertex) {
  DxfElement line(dxfLine);
  line.position.x = 1;
  line.position.y = 2;
  line.position.z = 3;
  // Storing at index 1 of an empty element also creates entry 0, filled with zeros; that is the
  // first row of the dump. Each number is padded to 15 characters, with two blanks between
  // columns.
  line.StoreVertex(1);
  EXPECT_EQ(line.WriteText(),
            "Entity type: LINE  Layer name: \n"
            "X  Y  Z\n"
            "0.000            0.000            0.000          \n"
            "1.000            2.000            3.000          \n");
}

TEST_F(DxfElementTest, ImportedElementsTakeTheFreeNumbersOfTheirType) {
  // The numbers 1, 2 and 5 count as taken, the last one despite its lower case. "X9" is no number
  // and the long one is too large, so neither blocks anything.
  for (const char* name : {"LINE_1", "LINE_2", "line_5", "LINE_X9", "LINE_99999999999999999999"}) {
    auto line = Line(0, 0, 1, 1);
    line->SetShortName(name);
    TheDrawing().AddElement(std::move(line), true);
  }
  DxfNumberSets numbering;
  EXPECT_EQ(AddNumbered(4, numbering), (std::vector<std::string>{"LINE_3", "LINE_4", "LINE_6", "LINE_7"}));
  EXPECT_EQ(TheDrawing().GetElements().back()->name, "LINE_7") << "the long name follows";

  // The loop runs over a copy of the list, because RemoveElement changes the drawing's own list.
  for (VeskItem* element : std::vector<VeskItem*>(TheDrawing().GetElements())) TheDrawing().RemoveElement(element);
  auto three = Line(0, 0, 1, 1);
  three->SetShortName("LINE_3");
  TheDrawing().AddElement(std::move(three), true);
  numbering.clear();
  // The free range below the first taken number is used from its top, hence 2 before 1. The ranges
  // above a taken number are used upward.
  EXPECT_EQ(AddNumbered(4, numbering), (std::vector<std::string>{"LINE_2", "LINE_1", "LINE_4", "LINE_5"}));

  NumberRanges none;
  DxfElement first(dxfLine);
  // Empty ranges start at 1. The call records the number it gives, so the second call gets 2, and
  // it renames the element as well.
  EXPECT_EQ(AllocateElementNumber(first, none), 1);
  EXPECT_EQ(AllocateElementNumber(first, none), 2);
  EXPECT_EQ(first.GetShortName(), "LINE_2");
}

TEST_F(DxfElementTest, WithoutNumberingNamesAreSettledAmongTheirType) {
  EXPECT_EQ(TheDrawing().AddElement(Line(0, 0, 1, 1), true)->GetShortName(), "LINE_0") << "free, kept";
  // This line also arrives as LINE_0, which is now taken, so it gets the next number. The arc
  // below keeps ARC_0, as names compete only within a type.
  EXPECT_EQ(TheDrawing().AddElement(Line(0, 0, 1, 1), true)->GetShortName(), "LINE_1");
  EXPECT_EQ(TheDrawing().AddElement(Line(0, 0, 1, 1))->GetShortName(), "LINE_2") << "not asking: the next number";
  EXPECT_EQ(TheDrawing().AddElement(Arc("ARC", 1, 0, 90), true)->GetShortName(), "ARC_0");
  EXPECT_EQ(TheDrawing().SelectByType(dxfLine).size(), 3u);
  EXPECT_EQ(TheDrawing().FindElement("LINE", "LINE_1", 2), TheDrawing().GetElements()[1]);
  EXPECT_EQ(TheDrawing().FindElement("ARC", "LINE_1", 2), nullptr);
  EXPECT_EQ(TheDrawing().FindElement("", "ARC_0", 2), TheDrawing().GetElements()[3]);
  EXPECT_EQ(TheDrawing().AddElement(std::make_unique<TestItem>()), nullptr) << "only drawing elements";
}

TEST_F(DxfElementTest, ExtentsUnitsListsAndCopiesCoverTheVertices) {
  TheDrawing().AddElement(Line(-5, 2, 3, 40));
  TheDrawing().AddElement(Arc("CIRCLE", 2, 0, 360));
  std::array<double, 6> extent{};
  ASSERT_TRUE(TheDrawing().GetExtent(extent, 0));
  // The order is the three minima, then the three maxima. The line supplies X -5 and Y 2 to 40,
  // the circle X up to 12 and Z 1.
  EXPECT_EQ(extent, (std::array<double, 6>{-5, 2, 0, 12, 40, 1}));
  ASSERT_TRUE(current.document.GetExtent(2, false));
  // The frame's bounds go beyond the extent on both sides, so the drawing does not touch its edge.
  EXPECT_LT(Frame().boundary[0].axisMin, -5.0);
  EXPECT_GT(Frame().boundary[1].axisMax, 40.0);

  current.document.ChangeUnits(1);  // metres to millimetres
  const auto& circle = static_cast<DxfElement&>(*TheDrawing().GetElements()[1]);
  EXPECT_EQ(circle.GetVertices(), (std::vector<DxfVertex>{{10000, 10000, 1000}, {2000, 0, 360}}))
      << "the radius scales, the angles stay";

  // This copies the list but not the elements, so the change to the position reaches the drawing's
  // own line. ListHead sets it back to the first vertex, -5 metres in millimetres.
  ItemList elements = TheDrawing().GetElements();
  elements.front()->position.x = 99;
  EXPECT_EQ(ListHead(elements)->position.x, -5000.0) << "an element stands at its first vertex";
  std::size_t at = 1;
  EXPECT_EQ(ListNext(elements, at)->position.y, 10000.0);

  const std::unique_ptr<VeskObject> copy = CloneItem(&circle, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<DxfElement&>(*copy).GetVertices(), circle.GetVertices());
  EXPECT_EQ(static_cast<DxfElement&>(*copy).GetShortName(), circle.GetShortName());
}

TEST_F(DxfElementTest, MillimetresToMetresAndBackKeepEveryThousandthOfAMillimetre) {
  // The document must count as millimetres before the change to unit 0, or nothing would be
  // converted.
  Frame().lengthUnit = 1;
  const std::array<std::array<double, 3>, 3> positions = {
      {{1234.567, -0.001, 98765.432}, {0.5, -2000000.125, 7.0}, {1234.5678, 0.0005, -3.25}}};
  std::vector<Object*> points;
  for (const auto& p : positions) {
    auto point = std::make_unique<Point>();
    for (int axis = 0; axis < 3; ++axis) point->position.SetComponent(axis, p[static_cast<std::size_t>(axis)]);
    points.push_back(current.document.GetNetwork().AddObject(std::move(point), 1));
  }
  TheDrawing().AddElement(Line(1234.567F, -0.001F, 98765.43F, 12.345F));
  const std::vector<DxfVertex> vertices = static_cast<DxfElement&>(*TheDrawing().GetElements()[0]).GetVertices();

  current.document.ChangeUnits(0);
  EXPECT_DOUBLE_EQ(points[0]->position.x, 1.234567) << "six decimals of a metre stay";
  EXPECT_DOUBLE_EQ(points[2]->position.x, 1.234568);
  current.document.ChangeUnits(1);
  // The third point has four decimals of a millimetre and cannot return exactly: 1234.5678 becomes
  // 1.234568 metres and comes back as 1234.568. It is therefore compared with a tolerance below.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(points[i]->position.x, positions[i][0]) << i;
    EXPECT_EQ(points[i]->position.y, positions[i][1]) << i;
    EXPECT_EQ(points[i]->position.z, positions[i][2]) << i;
  }
  EXPECT_NEAR(points[2]->position.x, 1234.5678, 0.0005);
  EXPECT_EQ(static_cast<DxfElement&>(*TheDrawing().GetElements()[0]).GetVertices(), vertices)
      << "the drawing's vertices too";
}

TEST_F(DxfElementTest, ElementsTravelThroughTheArchive) {
  TheDrawing().AddElement(Arc("ARC", 2, 0, 80));
  auto line = Line(1, 2, 3, 4);
  line->SetName("a long name", 1);
  TheDrawing().AddElement(std::move(line));
  Archive out;
  out.WriteObject(&TheDrawing());
  Archive in(std::span(out.Bytes()), ModelClassCatalog());
  const std::unique_ptr<Drawing> read = in.ReadOwnedObject<Drawing>();
  ASSERT_EQ(read->GetElements().size(), 2u);
  const auto& arc = static_cast<DxfElement&>(*read->GetElements()[0]);
  EXPECT_EQ(arc.GetVertices(), (std::vector<DxfVertex>{{10, 10, 1}, {2, 0, 80}}));
  // The arc did not ask to keep ARC_0, so it was numbered from 1 although the drawing was empty.
  EXPECT_EQ(arc.GetShortName(), "ARC_1");
  EXPECT_EQ(read->GetElements()[1]->name, "a long name");
  // Reading has to use up exactly what was written; a field stored but not read back would leave
  // bytes here.
  EXPECT_EQ(in.Remaining(), 0u);
}

}  // namespace
}  // namespace vesk::test
