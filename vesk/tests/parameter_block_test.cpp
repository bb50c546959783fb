/*
 * Checks how a parameter block is stored, read and used in calculation. Store and Load form a
 * round trip: one block goes out as bytes, a second reads them under a chosen file version, and
 * comparing the two shows what was lost. Older versions are fed from records built by
 * OldBlockRecord, with lambdas writing the parts that differ between versions. The later tests
 * leave the archive aside and call the standard deviation models, the unit conversion, the
 * boundary and the item filters directly. Unit conversion runs with a current document in place,
 * which DocumentInMode sets up first.
 */
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"

namespace vesk::test {
namespace {

class ParameterBlockTest : public ModelTest {};

Bytes Store(ParameterBlock& block) {
  Archive ar;
  block.Serialize(ar);
  return ar.Bytes();
}

// Reads the record into `block` under file version `version`; all bytes must
// be used.
void Load(ParameterBlock& block, const Bytes& bytes, unsigned version) {
  Archive ar = Reader(bytes);
  ar.SetObjectSchema(version);
  // SetFileVersion takes no version of its own, so the schema has to be set before it.
  ar.SetFileVersion();
  block.Serialize(ar);
  // Leftover bytes mean that the reader passed over something the version holds, which comparing
  // fields alone could miss.
  EXPECT_EQ(ar.Remaining(), 0u);
}

TEST_F(ParameterBlockTest, TheDefaultBlockStoresItsWholeRecordAndReadsBackEqual) {
  ParameterBlock block;
  // A new block carries the current time. Zero differs from the date `read` gets at construction,
  // so equality shows that the date came from the bytes.
  block.date = 0;
  const Bytes bytes = Store(block);
  // The size is part of the format: adding, dropping or widening a stored field changes it. The
  // PlayGround tests build on the same number.
  EXPECT_EQ(bytes.size(), 645u);

  ParameterBlock read;
  Load(read, bytes, 14);
  EXPECT_EQ(read, block);
}

TEST_F(ParameterBlockTest, EveryFieldSurvivesStoringAndReading) {
  ParameterBlock block;
  block.project = "Brücke";
  block.task = "Epoche 2";
  block.date = 4000000000u;  // past 2038, within the unsigned range
  block.lengthUnit = 2;
  block.boundary[1] = {-5, 7, 3};
  block.axisZoom[2] = 0.25;
  block.weightStationRotFix = 77;
  block.stdDevVertAngle.kind = StdDevModel::kindRamp;
  block.stdDevVertAngle.thirdValue = 9;
  block.stdDevScaleBar.slope = 0.5;
  block.marginY = 3;
  block.relEllipseColour = Rgb(1, 1, 1);
  block.textFont.italic = 1;
  block.textFont.faceName = "DejaVu Sans";
  block.showRelations = 0;
  block.locked = 1;
  block.bwPrinting = 1;
  block.nameSizeFactor = 1.5;
  block.averageOnImport = 0;

  ParameterBlock read;
  Load(read, Store(block), 14);
  EXPECT_EQ(read, block);
}

TEST_F(ParameterBlockTest, AFaceNameIsCutToThirtyOneCharacters) {
  ParameterBlock block;
  // The 31 characters that come back match a Windows font record, whose face name has 32 places
  // including the terminating zero.
  block.textFont.faceName = std::string(40, 'F');
  ParameterBlock read;
  Load(read, Store(block), 14);
  EXPECT_EQ(read.textFont.faceName, std::string(31, 'F'));
}

TEST_F(ParameterBlockTest, ANewBlockIsDatedAtItsConstruction) {
  const auto now = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // Clock readings on both sides of the construction bracket the date, so the test holds even when
  // a second passes in between.
  const long long before = now();
  const ParameterBlock block;
  EXPECT_GE(static_cast<long long>(block.date), before);
  EXPECT_LE(static_cast<long long>(block.date), now());
}

TEST_F(ParameterBlockTest, AVersionFourRecordGivesFixedModelsFromFiveValues) {
  // Version 4 stores a single double for a model. The first lambda writes these five values, in
  // the order of the table below; the second writes the switches, of which this record has just
  // one, showBoundary.
  const Bytes bytes = OldBlockRecord(
      4,
      [](Archive& ar) {
        for (const double v : {0.1, 0.2, 0.3, 0.4, 0.5}) ar.WriteDouble(v);
      },
      [](Archive& ar) { ar.WriteInt(0); });
  ParameterBlock block;
  Load(block, bytes, 4);
  const std::pair<const StdDevModel*, double> expected[] = {
      {&block.stdDevDistance, 0.1}, {&block.stdDevHeightDiff, 0.2}, {&block.stdDevScaleBar, 0.3},
      {&block.stdDevHorzAngle, 0.4}, {&block.stdDevVertAngle, 0.5}};
  for (const auto& [model, value] : expected) {
    EXPECT_TRUE(model->IsFixed());
    EXPECT_EQ(model->value, value);
    EXPECT_EQ(model->highValue, value);
  }
  EXPECT_EQ(block.project, "Proj");
  EXPECT_EQ(block.boundary[2].axisDefault, 8);
  EXPECT_EQ(block.textFont.faceName, "Courier");
  EXPECT_EQ(block.showBoundary, 0);
  // Switches of later versions keep their defaults.
  EXPECT_EQ(block.showObjects, 1);
  EXPECT_EQ(block.locked, 0);
}

TEST_F(ParameterBlockTest, AVersionSevenRecordKeepsTheDefaultsOfLaterSettings) {
  const Bytes bytes = OldBlockRecord(
      7,
      [](Archive& ar) {
        for (int i = 0; i < 5; ++i) WriteStdDevModel(ar, 2, i);
      },
      [](Archive& ar) {
        // showBoundary, showObjects, showPoints, showNames, abbreviatedNames,
        // showEllipses, autoCalculate, three observation filters, showDrawing,
        // locked.
        for (const int v : {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1}) ar.WriteInt(v);
      });
  const ParameterBlock defaults;
  ParameterBlock block;
  block.date = 0;
  Load(block, bytes, 7);
  EXPECT_EQ(block.relEllipseColour, Rgb(128, 128, 128));
  EXPECT_EQ(block.trueNames, 1);
  EXPECT_EQ(block.showRelEllipses, 0);
  EXPECT_EQ(block.showRelations, 1);
  EXPECT_EQ(block.tickMarks, defaults.tickMarks);
  EXPECT_EQ(block.imageSizeFactor, defaults.imageSizeFactor);
  EXPECT_EQ(block.averageOnImport, 1);
  // What the file holds is read, in order.
  EXPECT_EQ(block.date, 1000u);
  EXPECT_EQ(block.stdDevDistance.value, 0);
  EXPECT_EQ(block.stdDevScaleBar.value, 4);
  EXPECT_EQ(block.stdDevScaleBar.slope, 9);
  EXPECT_EQ(block.directionColour, Rgb(10, 0, 0));
  EXPECT_EQ(block.tripletColour, Rgb(13, 0, 0));
  EXPECT_EQ(block.textFont.pitchAndFamily, 7);
  // The switches are told apart by position alone. A shift by one place would fail at an edge of
  // the run of ones: either abbreviatedNames or autoCalculate would read 0.
  EXPECT_EQ(block.abbreviatedNames, 1);
  EXPECT_EQ(block.showEllipses, 1);
  EXPECT_EQ(block.autoCalculate, 1);
  EXPECT_EQ(block.showDirections, 0);
  EXPECT_EQ(block.showDrawing, 0);
  EXPECT_EQ(block.locked, 1);
}

TEST_F(ParameterBlockTest, ATruncatedRecordIsAnArchiveError) {
  ParameterBlock block;
  Bytes bytes = Store(block);
  bytes.resize(bytes.size() - 2);
  ParameterBlock read;
  Archive ar = Reader(bytes);
  EXPECT_THROW(read.Serialize(ar), ArchiveError);
}

TEST_F(ParameterBlockTest, AZoomFactorOfZeroOrNotANumberIsRefusedOnReading) {
  // HUGE_VAL is infinity, so that is refused as well. Storing stays outside EXPECT_THROW: the bad
  // factor is written without complaint, and the refusal belongs to Serialize when it reads.
  for (double zoom : {0.0, std::nan(""), HUGE_VAL}) {
    ParameterBlock block;
    block.axisZoom[1] = zoom;
    const Bytes bytes = Store(block);
    ParameterBlock read;
    Archive ar = Reader(bytes);
    EXPECT_THROW(read.Serialize(ar), ArchiveError) << zoom;
  }
}

// Two points `distance` apart and a distance observation between them.
struct Pair {
  // Member initialisers run before this body, so `observation` already exists when the points get
  // their places. The distance is therefore taken from the points at evaluation, not at
  // construction.
  explicit Pair(double distance) {
    from.position.SetXYZ(0, 0, 0);
    to.position.SetXYZ(distance, 0, 0);
  }
  Point from;
  Point to;
  // Refers to the two members above, so a Pair should stay where it is: a memberwise copy would
  // still point at the source's points.
  Distance observation{&from, &to};
};

TEST_F(ParameterBlockTest, ModelsEvaluateByKindAndDistance) {
  // Between its bounds a ramp interpolates: 55 is halfway from 10 to 100 and gives 0.001 + 0.5 *
  // 0.002 = 0.002. Outside them it stays at value or highValue.
  StdDevModel ramp;
  ramp.kind = StdDevModel::kindRamp;
  ramp.value = 0.001;
  ramp.highValue = 0.003;
  ramp.SetBounds(10, 100);
  StdDevModel reversed = ramp;
  // With the bounds exchanged, the ranges of the low and the high value overlap and the upper
  // bound, now 10, decides: 9.9 gives 0.001, 10 already gives 0.003. The ramp becomes a step.
  reversed.SetBounds(100, 10);
  StdDevModel linear;
  linear.kind = StdDevModel::kindLinear;
  linear.value = 0.001;
  linear.slope = 0.0001;
  StdDevModel inverse;
  inverse.kind = StdDevModel::kindInverse;
  inverse.value = 0.001;
  StdDevModel unknown = FixedStdDevModel(5);
  unknown.kind = 7;

  const struct {
    const StdDevModel* model;
    double d;
    double expected;
  } cases[] = {
      {&ramp, 5, 0.001},     {&ramp, 10, 0.001},   {&ramp, 55, 0.002},     {&ramp, 100, 0.003},
      {&ramp, 250, 0.003},   {&reversed, 5, 0.001}, {&reversed, 9.9, 0.001}, {&reversed, 10, 0.003},
      {&linear, 50, 0.006},  {&unknown, 50, 0.0},
      {&inverse, 100, 0.001 / 100 * 200 / std::numbers::pi},
  };
  for (const auto& c : cases) {
    const Pair pair(c.d);
    EXPECT_NEAR(c.model->Evaluate(&pair.observation), c.expected, 1e-15)
        << c.model->kind << " at " << c.d;
  }
  const Pair hundred(100);
  // A worked number guards the formula in the table: 0.001 / 100 is 1e-5 radians, and 200 / pi
  // turns that into 6.366e-4 gon.
  EXPECT_NEAR(inverse.Evaluate(&hundred.observation), 6.366e-4, 1e-7);
  EXPECT_EQ(FixedStdDevModel(0.25).Evaluate(nullptr), 0.25);
}

TEST_F(ParameterBlockTest, TheInverseModelIsFiniteAtZeroDistance) {
  StdDevModel inverse;
  inverse.kind = StdDevModel::kindInverse;
  inverse.value = 0.001;
  const Pair coincident(0);
  // Dividing 0.001 by a distance of 0 would give infinity. The model answers 200 instead, half a
  // circle in gon, and does the same for a null observation.
  EXPECT_EQ(inverse.Evaluate(&coincident.observation), 200.0);
  EXPECT_EQ(inverse.Evaluate(nullptr), 200.0);
  inverse.value = 0;
  // A value of 0 takes precedence over the distance: the result is 0, where 0 / 0 would be NaN.
  EXPECT_EQ(inverse.Evaluate(&coincident.observation), 0.0);
}

TEST_F(ParameterBlockTest, ModelsNameTheirKindAndCompareWithoutTheThirdValue) {
  StdDevModel model;
  EXPECT_EQ(model.KindName(), "fixed");
  model.kind = StdDevModel::kindInverse;
  EXPECT_EQ(model.KindName(), "func.");
  model.kind = StdDevModel::kindWeights;
  EXPECT_EQ(model.KindName(), "");

  StdDevModel other = model;
  other.thirdValue = 3;
  EXPECT_FALSE(model.Differs(other));
  other.slope = 1;
  EXPECT_TRUE(model.Differs(other));
}

TEST_F(ParameterBlockTest, MetresToMillimetresScalesLengthsOnly) {
  DocumentInMode current(CVeskDoc::modeNormal);
  ParameterBlock& block = *current.document.GetPlayGround();
  block.stdDevDistance.kind = StdDevModel::kindRamp;
  block.stdDevDistance.SetBounds(10, 100);
  block.stdDevDistance.highValue = 0.003;
  block.stdDevDistance.slope = 0.5;
  const ParameterBlock before = block;

  block.ChangeUnit(1, false);
  EXPECT_EQ(block.lengthUnit, 1);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(block.boundary[axis].axisMin, 0);
    EXPECT_EQ(block.boundary[axis].axisMax, 500000);
    EXPECT_EQ(block.boundary[axis].axisDefault, 100000);
    EXPECT_EQ(block.axisZoom[axis], 0.001) << "millimetres of drawing per unit: the drawing keeps its size";
  }
  EXPECT_EQ(block.stdDevDistance.value, 0.001);
  EXPECT_EQ(block.stdDevDistance.highValue, 3);
  EXPECT_EQ(block.stdDevDistance.lowBound, 10000);
  EXPECT_EQ(block.stdDevDistance.highBound, 100000);
  // A slope is a length per length, so the factor 1000 cancels out.
  EXPECT_EQ(block.stdDevDistance.slope, 0.5);
  EXPECT_EQ(block.stdDevHeightDiff.value, 1);
  EXPECT_EQ(block.stdDevScaleBar.value, 0.1);
  EXPECT_EQ(block.stdDevHorzAngle, before.stdDevHorzAngle);
  EXPECT_EQ(block.stdDevVertAngle, before.stdDevVertAngle);
  EXPECT_EQ(block.weightStationLocApx, 1e7);
  EXPECT_EQ(block.weightTargetLocApx, 1e6);
  EXPECT_EQ(block.weightStationRotApx, before.weightStationRotApx);
  EXPECT_EQ(block.weightStationLocFix, before.weightStationLocFix);
  EXPECT_EQ(block.reservedLength, 1000);
  EXPECT_EQ(block.reservedStepX, 50000);
  EXPECT_EQ(block.reservedStepY, 50000);
  EXPECT_EQ(block.ellipseScale, before.ellipseScale);

  const ParameterBlock millimetres = block;
  // Converting to the unit the block already has must change nothing; otherwise a repeated call
  // would multiply by 1000 again.
  block.ChangeUnit(1, false);
  EXPECT_EQ(block, millimetres);
  block.ChangeUnit(0, true);
  // Passing true leaves the boundary alone: axisMax stays at 500000 while the standard deviation
  // goes back to metres.
  EXPECT_EQ(block.boundary[0].axisMax, 500000);
  EXPECT_NEAR(block.stdDevHeightDiff.value, 0.001, 1e-15);
}

// A block other than the current one converts from its own unit.
TEST_F(ParameterBlockTest, ABlockConvertsFromItsOwnUnit) {
  DocumentInMode current(CVeskDoc::modeNormal);
  PlayGround feet;
  feet.lengthUnit = 2;
  feet.stdDevDistance.SetFixed(1);
  // Unit 2 is feet, and 1 foot is 304.8 mm. Had the conversion started from the current document's
  // unit 0, metres, the result would be 1000.
  feet.ChangeUnit(1, true);
  EXPECT_EQ(feet.stdDevDistance.value, 304.8);
  EXPECT_EQ(current.document.GetPlayGround()->lengthUnit, 0);
}

TEST_F(ParameterBlockTest, AReasonableBoundaryIsWidenedAndHoldsItsDefaults) {
  ParameterBlock block;
  BoundaryRecord record;
  // With false the record starts as an empty range, the minimum at the largest double and the
  // maximum at its negative, so that the first coordinate taken in replaces both.
  block.GetBoundary(record, false);
  EXPECT_EQ(record.Minimum(1), std::numeric_limits<double>::max());
  EXPECT_EQ(record.Maximum(2), -std::numeric_limits<double>::max());
  EXPECT_EQ(record.Default(0), 0);

  record.Minimum(0) = 0;
  record.Maximum(0) = 60;
  record.Default(0) = 100;
  record.Minimum(1) = record.Maximum(1) = 7;  // degenerate
  record.Default(1) = 3;
  record.Minimum(2) = 10;  // inverted: the minimum wins
  record.Maximum(2) = -10;
  record.Default(2) = 0;
  // With true the range is widened: 0..60 becomes -10..70, and the default 100 is pulled back to
  // 70, in the caller's record too. A range of width 0 at 7 gains nothing and pulls the default 3
  // up to 7.
  block.SetReasonableBoundary(record, true);
  EXPECT_EQ(block.boundary[0], (AxisRange{-10, 70, 70}));
  EXPECT_EQ(record.Default(0), 70);
  EXPECT_EQ(block.boundary[1], (AxisRange{7, 7, 7}));
  EXPECT_DOUBLE_EQ(block.boundary[2].axisDefault, block.boundary[2].axisMin);

  BoundaryRecord stored;
  block.GetBoundary(stored, true);
  EXPECT_EQ(stored.Maximum(0), 70);
  stored.Default(0) = -50;
  // With false the range is taken as it stands, but the default is still held inside it: -50
  // becomes -10.
  block.SetReasonableBoundary(stored, false);
  EXPECT_EQ(block.boundary[0], (AxisRange{-10, 70, -10}));
}

TEST_F(ParameterBlockTest, AnExtentSearchStartsFromTheBoundaryOrFromNothing) {
  using Extent = std::array<double, 6>;
  constexpr double most = std::numeric_limits<double>::max();
  ParameterBlock block;
  block.boundary[0] = {-10, 70, 0};
  block.boundary[1] = {5, 8, 0};
  block.boundary[2] = {-1, 1, 0};
  // An extent lists the three minima first, then the three maxima. Mode 1 copies the boundary, or
  // zeros when there is no block; mode 0 prepares an inverted extent for a search from nothing;
  // mode 2 leaves the starting values 1 to 6 untouched.
  const struct {
    int mode;
    const ParameterBlock* block;
    Extent expected;
  } cases[] = {
      {1, &block, {-10, 5, -1, 70, 8, 1}},
      {1, nullptr, {0, 0, 0, 0, 0, 0}},
      {0, &block, {most, most, most, -most, -most, -most}},
      {2, &block, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    Extent extent{1, 2, 3, 4, 5, 6};
    StartExtent(extent, c.mode, c.block);
    EXPECT_EQ(extent, c.expected) << "mode " << c.mode << (c.block ? "" : " without a block");
  }
}

TEST_F(ParameterBlockTest, FiltersDecideByTheItemsKind) {
  ParameterBlock block;
  Station station;
  Point point;
  Direction direction(&station, &point);
  Distance distance(&station, &point);
  Triplet triplet(&station, &point);
  HeightDifference heightDifference(&station, &point);
  Relation relation(&point, &point);
  const PlayGround frame;
  EXPECT_FALSE(block.IsItemShown(frame));

  const struct {
    int ParameterBlock::*flag;
    const VeskObject* shownOnlyByIt;
  } filters[] = {{&ParameterBlock::showPoints, &point},
                 {&ParameterBlock::showObjects, &station},
                 {&ParameterBlock::showDirections, &direction},
                 {&ParameterBlock::showDistances, &distance},
                 {&ParameterBlock::showHeightDiffs, &heightDifference},
                 {&ParameterBlock::showRelations, &relation}};
  for (const auto& filter : filters) {
    EXPECT_TRUE(block.IsItemShown(*filter.shownOnlyByIt));
    block.*filter.flag = 0;
    EXPECT_FALSE(block.IsItemShown(*filter.shownOnlyByIt));
    block.*filter.flag = 1;
  }
  // A triplet hangs on two switches: it stays visible while either directions or distances are
  // shown and goes when both are off.
  block.showDistances = 0;
  EXPECT_TRUE(block.IsItemShown(triplet));
  block.showDirections = 0;
  EXPECT_FALSE(block.IsItemShown(triplet));
  block.showDistances = 1;
  EXPECT_TRUE(block.IsItemShown(triplet));
}

}  // namespace
}  // namespace vesk::test
