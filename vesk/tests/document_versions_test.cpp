/*
 * Reads records of format versions 1, 4 and 7 with the current model and checks what they turn
 * into. No stored files are needed: the Write helpers put down the fields in the old order, a
 * Forged item pairs a class name and version with such a writer, and the finished archive goes
 * through ReadDocument or straight into Serialize. The fields carry no names in the bytes, so a
 * helper that writes one value too many or too few shifts all that follows.
 */
#include <string>

#include "DocumentTesting.h"
#include "ui/MessageBoxTypes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/ClipboardList.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

using Objects = std::vector<VeskObject*>;

// The object record of a file before version 8: one packed state word, no
// long name, no sx block; `flags` from version 7.
void WriteOldObject(Archive& ar, unsigned version, const std::string& shortName, int packedStates) {
  for (const double coordinate : {1.0, 2.0, 3.0}) ar.WriteDouble(coordinate);
  ar.WriteWord(0);  // no owner frame
  ar.WriteFixedText(shortName, 9);
  ar.WriteFixedText("ab", 9);
  ar.WriteByte(0x80);
  // Nine distinct values, 0.5 to 8.5, in three blocks of three. The last, phi[2], is 8.5; a reader
  // that expected an sx block here would put another figure there.
  for (int i = 0; i < 9; ++i) ar.WriteDouble(0.5 + i);  // major, minor, phi
  ar.WriteInt(packedStates);
  ar.WriteInt(4);  // lump index
  ar.WriteByte(1);
  for (int bitmap = 300; bitmap < 305; ++bitmap) ar.WriteInt(bitmap);
  // Four different sides show up a mix-up: version 7 takes them as 1, 2, 3, 4, while a version-1
  // scale bar swaps each pair to 2, 1, 4, 3.
  for (const int side : {1, 2, 3, 4}) ar.WriteInt(side);
  ar.WriteRaw(Bytes(60, 0));  // label font
  ar.WriteDword(Rgb(1, 2, 3));
  if (version > 6) ar.WriteDword(VeskItem::flagShown);
}

// An observation part of a file before version 5: ends, parallel number, two
// dropped ints, epoch.
void WriteOldObservation(Archive& ar, VeskObject* from, VeskObject* to) {
  ar.WriteObject(from);
  ar.WriteObject(to);
  ar.WriteDword(0);
  // Two marker values that the reader has to skip. The epoch 3 right behind them comes out wrong
  // if it skips too few.
  ar.WriteInt(77);
  ar.WriteInt(78);
  ar.WriteInt(3);
}

void WriteDoubles(Archive& ar, std::initializer_list<double> values) {
  for (const double value : values) ar.WriteDouble(value);
}

Bytes Version7Block() {
  // The five default models get the values 1 to 5 in turn, so each slot can be told by its value:
  // the third comes back as the vertical angle's 3.0.
  return OldBlockRecord(
      7, [](Archive& ar) { for (int i = 0; i < 5; ++i) WriteStdDevModel(ar, 0, i + 1); },
      [](Archive& ar) {
        for (const int v : {0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0}) ar.WriteInt(v);
      });
}

// Fixed standard deviations 0.1 distance, 0.2 height difference, 0.3 scale
// bar, 0.4 and 0.5 angles.
Bytes Version4Block() {
  return OldBlockRecord(
      4, [](Archive& ar) { WriteDoubles(ar, {0.1, 0.2, 0.3, 0.4, 0.5}); },
      [](Archive& ar) { ar.WriteInt(0); });
}

// A version-7 document of two points, the second with X1 packed as fixed.
Bytes Version7Document() {
  Forged frame("PlayGround", 7, [](Archive& ar) { ar.WriteRaw(Version7Block()); });
  Forged unknown("Point", 7, [](Archive& ar) { WriteOldObject(ar, 7, "P7", 0); });
  // Two bits per component, lowest first: 2 fixes component 0 and 1 << 2 weights component 1. The
  // word is 6, and the zero bits above leave component 2 unknown.
  Forged fixed("Point", 7, [](Archive& ar) { WriteOldObject(ar, 7, "F7", 2 | 1 << 2); });
  Forged network("Network", 7, [&](Archive& ar) {
    WriteLists(ar, {{&unknown, &fixed}, {}, {&unknown, &fixed}, {}, {}, {}, {}, {}, {}});
  });
  Forged drawing("Drawing", 7, [](Archive& ar) { ar.WriteCount(0); });
  Archive ar;
  WriteDocumentHeader(ar);
  for (VeskObject* part : Objects{&frame, &network, &drawing}) ar.WriteObject(part);
  return ar.Bytes();
}

class DocumentVersionsTest : public FileTest {};

TEST_F(DocumentVersionsTest, AVersion7PointUnpacksItsStatesAndTakesItsShortNameAsLongName) {
  CVeskDoc document;
  ReadDocument(document, Version7Document());
  const ItemList& points = document.GetNetwork().GetPoints();
  ASSERT_EQ(points.size(), 2u);
  auto& unknown = static_cast<Point&>(*points[0]);
  auto& fixed = static_cast<Point&>(*points[1]);
  for (int component = 0; component < 6; ++component)
    EXPECT_EQ(unknown.FixStateRef(component), Location::stateUnknown) << component;
  EXPECT_EQ(fixed.FixStateRef(0), Location::stateFixed);
  EXPECT_EQ(fixed.FixStateRef(1), Location::stateWeighted);
  EXPECT_EQ(fixed.FixStateRef(2), Location::stateUnknown);
  // No sx block: what follows the ellipses is read in place.
  EXPECT_EQ(unknown.ellipses.sx[0], 0.0);
  EXPECT_EQ(unknown.ellipses.phi[2], 8.5);
  EXPECT_EQ(unknown.lumpIndex, 4);
  EXPECT_EQ(unknown.symbolRect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(unknown.labelColour, Rgb(1, 2, 3));
  EXPECT_EQ(unknown.flags, VeskItem::flagShown);
  EXPECT_EQ(unknown.name, "P7");
  EXPECT_EQ(unknown.position.x, 1.0);
  EXPECT_EQ(document.GetPlayGround()->stdDevVertAngle.value, 3.0);
}

TEST_F(DocumentVersionsTest, AClipboardListWrittenAfterAnOldFileIsOfTheCurrentForm) {
  CVeskDoc document;
  SetCurrentDocument(&document);
  auto station = std::make_unique<Station>();
  station->SetName("S1", VeskItem::nameShort | VeskItem::nameLong);
  station->rotation.state[1] = Location::stateWeighted;
  station->componentPresent[5] = 0;
  // The old object record has no room for sx, so a list written in the old form would lose this
  // 0.25 on the way.
  station->ellipses.sx[2] = 0.25;
  const std::vector<VeskItem*> items{station.get()};
  const Bytes before = WriteClipboardList(items);

  // The file's version 7 must apply to its own reading only. Were it left in force, the second
  // write of the same station would differ from the bytes in `before`.
  CVeskDoc old;
  ReadDocument(old, Version7Document());
  const Bytes after = WriteClipboardList(items);
  EXPECT_EQ(after, before);

  const std::vector<std::unique_ptr<VeskItem>> read = ReadClipboardList(after);
  ASSERT_EQ(read.size(), 1u);
  ASSERT_TRUE(read[0]->IsStation());
  const auto& copy = static_cast<const Station&>(*read[0]);
  EXPECT_EQ(copy.name, "S1");
  EXPECT_EQ(copy.rotation.state[1], Location::stateWeighted);
  EXPECT_EQ(copy.componentPresent[5], 0);
  EXPECT_EQ(copy.ellipses.sx[2], 0.25);
}

TEST_F(DocumentVersionsTest, AVersion1ScaleBarReadsItsOlderFieldOrder) {
  Archive out;
  WriteOldObject(out, 1, "B1", 0);
  out.WriteDouble(2.5);  // length
  out.WriteInt(30);      // horizontal angle
  out.WriteInt(40);      // vertical angle
  out.WriteInt(-1);      // dropped
  out.WriteDouble(6.5);
  const Bytes bytes = out.Bytes();
  Archive in(bytes, ModelClassCatalog());
  // Serialize reads the record directly, with no document header or class entry before it that
  // could tell the version, so the test sets version 1 by hand.
  in.SetObjectSchema(1);
  in.SetFileVersion();
  ScaleBar bar;
  bar.Serialize(in);
  // Nothing may be left over: if the dropped -1 were not consumed, the double after it would be
  // read out of place and some bytes would remain.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(bar.length, 2.5);
  EXPECT_EQ(bar.horizontalAngle, 30);
  EXPECT_EQ(bar.verticalAngle, 40);
  EXPECT_EQ(bar.reserved, 6.5);
  // Top, left, bottom, right.
  EXPECT_EQ(bar.symbolRect, (Rect{2, 1, 4, 3}));
}

// A distance of a version-7 file: no marks before version 7, no import code
// before 12, no long name before 8.
void WriteVersion7Distance(Archive& ar, VeskObject* from, VeskObject* to, int kind, double value) {
  ar.WriteObject(from);
  ar.WriteObject(to);
  ar.WriteDword(0);
  for (const int field : {-1, -1, 0}) ar.WriteInt(field);  // marks, epoch
  ar.WriteInt(kind);
  ar.WriteInt(0);  // no model of its own
  ar.WriteDouble(value);
  ar.WriteDword(VeskItem::flagShown | VeskItem::flagInCalculation);
}

// What an older file may hold and the model cannot costs that observation
// only, with a message each: the file still opens.
TEST_F(DocumentVersionsTest, AnOlderFileLeavesOutWhatTheModelCannotHold) {
  Forged frame("PlayGround", 7, [](Archive& ar) { ar.WriteRaw(Version7Block()); });
  Forged from("Point", 7, [](Archive& ar) { WriteOldObject(ar, 7, "P7", 0); });
  Forged to("Point", 7, [](Archive& ar) { WriteOldObject(ar, 7, "F7", 0); });
  Forged kept("Distance", 7, [&](Archive& ar) { WriteVersion7Distance(ar, &from, &to, 1, 1.5); });
  // Same ends and same kind as `kept`, so this one is the duplicate. `angle` is a Distance holding
  // kind 2 instead of 1, and its ends are turned round, which lets its message be recognised by F7
  // -> P7.
  Forged again("Distance", 7, [&](Archive& ar) { WriteVersion7Distance(ar, &from, &to, 1, 2.5); });
  Forged angle("Distance", 7, [&](Archive& ar) { WriteVersion7Distance(ar, &to, &from, 2, 3.5); });
  Forged network("Network", 7, [&](Archive& ar) {
    // All three stand both in the list of all observations and in that of distances. A refused one
    // has to go from both, or the two lists read back would not be equal.
    WriteLists(ar, {{&from, &to}, {}, {&from, &to}, {}, {&kept, &again, &angle}, {&kept, &again, &angle},
                    {}, {}, {}});
  });
  Forged drawing("Drawing", 7, [](Archive& ar) { ar.WriteCount(0); });
  Archive ar;
  WriteDocumentHeader(ar);
  for (VeskObject* part : Objects{&frame, &network, &drawing}) ar.WriteObject(part);

  ui.expectMessageBox(IDOK);
  ui.expectMessageBox(IDOK);
  CVeskDoc document;
  ReadDocument(document, ar.Bytes());
  const Network& read = document.GetNetwork();
  ASSERT_EQ(read.GetAllObservations().size(), 1u);
  EXPECT_EQ(read.GetDistances(), read.GetAllObservations());
  // The first in file order wins: the 1.5 of `kept` stays and the 2.5 of `again` is dropped.
  EXPECT_EQ(static_cast<const Observation*>(read.GetDistances()[0])->GetComponent(0)->GetValue(), 1.5);
  ASSERT_EQ(ui.messageBoxes().size(), 2u);
  // A backward search from position 0 can match only at the start, so a result of 0 tests for a
  // prefix.
  for (const auto& box : ui.messageBoxes())
    EXPECT_EQ(box.text.rfind("An observation of this older file cannot be kept and was left out: ", 0), 0u)
        << box.text;
  EXPECT_NE(ui.messageBoxes()[0].text.find("already exists"), std::string::npos);
  EXPECT_NE(ui.messageBoxes()[1].text.find("Distance F7 -> P7"), std::string::npos);
}

TEST_F(DocumentVersionsTest, AClipboardListOfAnObservationWithoutItsEndsIsRefused) {
  Station station;
  Point point;
  Distance distance(&station, &point);
  const std::vector<VeskItem*> complete{&station, &point, &distance};
  EXPECT_EQ(ReadClipboardList(WriteClipboardList(complete)).size(), 3u);
  // The distance alone lacks both ends; the second list lacks the point. That one has three
  // entries like the complete list, so the count cannot decide. Writing is done outside the check:
  // the error has to come from reading.
  for (const std::vector<VeskItem*>& items :
       {std::vector<VeskItem*>{&distance}, std::vector<VeskItem*>{&station, &distance, &distance}}) {
    const Bytes bytes = WriteClipboardList(items);
    EXPECT_THROW(ReadClipboardList(bytes), ArchiveError);
  }
}

TEST_F(DocumentVersionsTest, AVersion4FileHoldsTheNetworkRecordAndLooseValues) {
  Forged frame("PlayGround", 4, [](Archive& ar) { ar.WriteRaw(Version4Block()); });
  Forged station("Station", 4, [](Archive& ar) {
    WriteOldObject(ar, 4, "S4", 0);
    WriteDoubles(ar, {1, 2, 3, 4, 5, 6});
    ar.WriteWord(0);
  });
  Forged point("Point", 4, [](Archive& ar) { WriteOldObject(ar, 4, "P4", 0); });
  // Standard deviation first, then value.
  Forged height("HeightDifference", 4, [&](Archive& ar) {
    WriteOldObservation(ar, &point, &station);
    // The file's default for height differences is 0.2, so 0.02 becomes a model of the
    // observation's own, marked as manual.
    WriteDoubles(ar, {0.02, 1.25});
  });
  // The file's default standard deviation of distances: no model of its own.
  Forged distance("Distance", 4, [&](Archive& ar) {
    WriteOldObservation(ar, &station, &point);
    WriteDoubles(ar, {10.5, 0.1});
  });
  Forged direction("Direction", 4, [&](Archive& ar) {
    WriteOldObservation(ar, &station, &point);
    // Both values come first, then both deviations: the vertical angle takes the second of each
    // pair, 100 with 0.002.
    WriteDoubles(ar, {50, 100, 0.001, 0.002});
  });
  Archive ar;
  WriteDocumentHeader(ar);
  ar.WriteObject(&frame);
  // The eight lists follow the frame directly, without a Network object around them and one fewer
  // than in version 7. No drawing comes after them, so the document has to end up with an empty
  // one.
  WriteLists(ar, {{&station, &point}, {&station}, {&point}, {}, {&height, &distance, &direction},
                  {&distance}, {&direction}, {&height}});

  CVeskDoc document;
  ReadDocument(document, ar.Bytes());
  const Network& network = document.GetNetwork();
  ASSERT_EQ(network.GetAllObservations().size(), 3u);
  EXPECT_EQ(network.GetObjectsOfType(Station::ClassTypeName()).size(), 1u);
  EXPECT_TRUE(network.GetTriplets().empty());
  EXPECT_TRUE(document.GetDrawing().IsEmpty());
  EXPECT_EQ(network.GetStations()[0]->name, "S4");

  // Indexes follow the list of all observations as written: 0 is the height difference, 1 the
  // distance, 2 the direction.
  const auto component = [&](std::size_t index, int kind) {
    return static_cast<Observation*>(network.GetAllObservations()[index])->GetComponent(kind);
  };
  const Measurement* heightComponent = component(0, Measurement::kindHeightDifference);
  ASSERT_NE(heightComponent, nullptr);
  EXPECT_EQ(heightComponent->GetValue(), 1.25);
  EXPECT_TRUE(heightComponent->IsManual());
  EXPECT_EQ(heightComponent->GetStdDev(nullptr, &document), 0.02);
  EXPECT_EQ(static_cast<Observation*>(network.GetAllObservations()[0])->epochIndex, 3);

  const Measurement* distanceComponent = component(1, Measurement::kindDistance);
  EXPECT_EQ(distanceComponent->GetValue(), 10.5);
  // The 0.1 in the record equals the file's default, so the component keeps no model and the
  // figure is looked up in the document's defaults, which is why the document is passed in.
  EXPECT_TRUE(distanceComponent->UsesDefaultModel());
  EXPECT_EQ(distanceComponent->GetStdDev(nullptr, &document), 0.1);

  EXPECT_EQ(component(2, Measurement::kindHorizontalAngle)->GetValue(), 50);
  EXPECT_EQ(component(2, Measurement::kindVerticalAngle)->GetValue(), 100);
  EXPECT_EQ(component(2, Measurement::kindVerticalAngle)->GetStdDev(nullptr, &document), 0.002);
}

}  // namespace
}  // namespace vesk::test
