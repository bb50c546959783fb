/*
 * Holds one observed value with up to two standard deviation models of its own, one imported and
 * one set by hand, and turns to a parameter block for the default of its kind. Readers go through
 * GetStdDevModel, which asks Own() first and takes the default otherwise. The manual setters go
 * through ManualModel, which turns the import off, while UseDefaultStdDev and RestoreImportModel
 * drop the manual model again. ImportFromItem chooses between these paths by the format of the
 * data file being read, and ExportToItem writes the value with its deviation already evaluated.
 */
#include "vesk/model/items/Measurement.h"

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "data_util/FieldAccess.h"
#include "data_util/FieldBatch.h"
#include "shared/ItemTypes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The data-format indexes of the engine's input and target files, whose
// standard deviations are their own: they come in as import models, never
// folded into a default that the import's mean may change.
constexpr int engineInputFormat = 3;
constexpr int targetFileFormat = 5;

std::unique_ptr<StdDevModel> CopyOf(const StdDevModel* model) {
  return model ? std::make_unique<StdDevModel>(*model) : nullptr;
}

// Falls back on the global defaults when the document yields no block, so callers can use the
// reference without a null test.
const ParameterBlock& BlockOf(CVeskDoc* document) {
  const ParameterBlock* block = GetParameterBlock(document);
  return block ? *block : GlobalDefaultParameterBlock();
}

}  // namespace

const RuntimeClass Measurement::classInfo{"Measurement", &VeskObject::classInfo, 14,
                                          &CreateObject<Measurement>};

// Copies the models themselves and not the pointers, so that a later change to one measurement's
// deviation leaves the other's alone. The base class part is not assigned.
Measurement& Measurement::operator=(const Measurement& source) {
  if (this == &source) return *this;
  kind = source.kind;
  value = source.value;
  importModel_ = CopyOf(source.importModel_.get());
  manualModel_ = CopyOf(source.manualModel_.get());
  usesImport_ = source.usesImport_;
  return *this;
}

std::string Measurement::KindName(int kind) {
  switch (kind) {
    case kindDistance: return ModelString(vesk_resources::IDS_KIND_DISTANCE);
    case kindHorizontalAngle: return ModelString(vesk_resources::IDS_KIND_HORIZONTAL);
    case kindVerticalAngle: return ModelString(vesk_resources::IDS_KIND_VERTICAL);
    case kindHeightDifference: return ModelString(vesk_resources::IDS_KIND_HEIGHT);
    case kindRelation: return ModelString(vesk_resources::IDS_KIND_RELATIVE_ELLIPSE);
    default: return {};
  }
}

// The counterpart of MeasurementKindToTypeId. A type id that stands for no single kind gives 0,
// which callers take as no kind.
int Measurement::KindOfTypeId(int typeId) {
  switch (typeId) {
    case IDS_DISTANCE: return kindDistance;
    case IDS_HORIZONTAL: return kindHorizontalAngle;
    case IDS_VERTICAL: return kindVerticalAngle;
    case IDS_HEIGHT: return kindHeightDifference;
    case IDS_RELATION: return kindRelation;
    default: return 0;
  }
}

const StdDevModel& Measurement::GetDefaultModel(CVeskDoc* document) const {
  return GetDefaultModel(BlockOf(document));
}

// A relation, or any other kind outside the four, is reported and gets the scale bar's model, so
// that the caller still has a model to evaluate.
const StdDevModel& Measurement::GetDefaultModel(const ParameterBlock& block) const {
  switch (kind) {
    case kindDistance: return block.stdDevDistance;
    case kindHorizontalAngle: return block.stdDevHorzAngle;
    case kindVerticalAngle: return block.stdDevVertAngle;
    case kindHeightDifference: return block.stdDevHeightDiff;
    default:
      ReportFailedCheck("a default model asked for a kind without one", __FILE__, __LINE__);
      return block.stdDevScaleBar;
  }
}

double Measurement::GetDefaultStdDev(const Observation* observation, CVeskDoc* document) const {
  return GetDefaultModel(document).Evaluate(observation);
}

std::string Measurement::GetDefaultModelName(CVeskDoc* document) const {
  return GetDefaultModel(document).KindName();
}

const StdDevModel& Measurement::GetStdDevModel(CVeskDoc* document) const {
  return GetStdDevModel(BlockOf(document));
}

// The reference points at a model held by this measurement or by the block. Do not keep it across
// a call that resets or replaces that model.
const StdDevModel& Measurement::GetStdDevModel(const ParameterBlock& block) const {
  const StdDevModel* own = Own();
  return own ? *own : GetDefaultModel(block);
}

double Measurement::GetStdDev(const Observation* observation, CVeskDoc* document) const {
  return GetStdDevModel(document).Evaluate(observation);
}

// The default must be asked about first: usesImport_ is false for a default as well as for a
// manual model, so the flag alone cannot tell those two apart.
std::string Measurement::GetStdDevSource(CVeskDoc* document) const {
  if (UsesDefaultModel()) return GetDefaultModelName(document);
  return usesImport_ ? "import" : "manual";
}

// Scales both models and not just the one in use, so that RestoreImportModel later brings back an
// import model in the same length unit as the rest.
void Measurement::ScaleModelLengths(double factor) {
  for (StdDevModel* model : {importModel_.get(), manualModel_.get()})
    if (model) model->ScaleLengths(factor);
}

// Switches to the manual model and makes it on first use. The import model is turned off but kept,
// so RestoreImportModel can still return to it.
StdDevModel& Measurement::ManualModel() {
  usesImport_ = false;
  if (!manualModel_) manualModel_ = std::make_unique<StdDevModel>();
  return *manualModel_;
}

void Measurement::SetStdDev(double v) { SetStdDev(v, CurrentParameterBlock()); }

// A value equal to the block's default, evaluated without an observation, is not kept as a manual
// one: the measurement returns to the default and follows its later changes. With a default of
// 0.3, setting 0.3 drops the manual model, and setting 0.4 stores a fixed one. The comparison is
// exact, without a tolerance.
void Measurement::SetStdDev(double v, const ParameterBlock& block) {
  if (v == GetDefaultModel(block).Evaluate(nullptr))
    UseDefaultStdDev();
  else
    ManualModel().SetFixed(v);
}

void Measurement::SetStdDevValue(double v, bool useDefault) {
  if (useDefault)
    UseDefaultStdDev();
  else
    ManualModel().SetFixed(v);
}

void Measurement::SetStdDevModelOrDefault(const StdDevModel& model, bool useDefault) {
  if (useDefault)
    UseDefaultStdDev();
  else
    ManualModel() = model;
}

void Measurement::SetStdDevModel(const StdDevModel& model) { ManualModel() = model; }

// With copyDefault the passed model is ignored and the current document's default is copied in;
// otherwise the passed model is taken over. Neither path turns the import on, which is left to
// RestoreImportModel.
void Measurement::SetImportModel(std::unique_ptr<StdDevModel> model, bool copyDefault) {
  if (copyDefault) {
    const StdDevModel& defaultModel = GetDefaultModel(GetCurrentDocument());
    if (!importModel_) importModel_ = std::make_unique<StdDevModel>();
    *importModel_ = defaultModel;
  } else {
    importModel_ = std::move(model);
    // The flag must not stay set without a model behind it.
    if (!importModel_) usesImport_ = false;
  }
}

// Without an import model this ends in the same state as UseDefaultStdDev.
void Measurement::RestoreImportModel() {
  manualModel_.reset();
  usesImport_ = importModel_ != nullptr;
}

// The import model stays where it is, only unused, and can be turned on again.
void Measurement::UseDefaultStdDev() {
  manualModel_.reset();
  usesImport_ = false;
}

// Both angles follow the single switch for directions. A relation has no switch here and counts as
// shown.
bool Measurement::IsKindShown(CVeskDoc* document) const {
  const ParameterBlock& block = BlockOf(document);
  switch (kind) {
    case kindDistance: return block.showDistances != 0;
    case kindHorizontalAngle:
    case kindVerticalAngle: return block.showDirections != 0;
    case kindHeightDifference: return block.showHeightDiffs != 0;
    default: return true;
  }
}

// Returns false with nothing changed when no deviation can be read, whereas a missing value just
// keeps the old one. Both fields are read into locals before anything is stored, so a field that
// throws on conversion leaves the measurement as it was.
bool Measurement::ImportFromItem(IBrevic* item, Network* network, std::string_view realKey,
                                 std::string_view stdKey) {
  const DataFileSpec* dataFile = network ? network->GetCurrentDataFile() : nullptr;
  double stdDev = 0.0;
  if (!GetFieldDouble(item, stdKey, stdDev)) return false;
  double real = value;
  GetFieldDouble(item, realKey, real);
  // Only deviations that come from a data file enter the statistics, and only for a kind the
  // network gives statistics for.
  if (dataFile) {
    if (RunningStats* statistics = network->GetImportStatistics(kind)) statistics->Add(stdDev);
  }
  if (dataFile && (dataFile->formatIndex == engineInputFormat || dataFile->formatIndex == targetFileFormat)) {
    SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(stdDev)), false);
    // Must follow SetImportModel, because it sets usesImport_ from whether an import model is
    // there. It also drops a manual model, which would otherwise stay beside the import.
    RestoreImportModel();
  } else {
    // Goes through the comparison with the default, so a deviation equal to the default leaves the
    // measurement on the default model.
    SetStdDev(stdDev, BlockOf(network ? network->GetDocument() : nullptr));
  }
  value = real;
  return true;
}

void Measurement::ExportToItem(FieldBatch& fields, const Observation* observation,
                               const ParameterBlock& block) const {
  // Written for every component of a calculation: keys made once.
  static const com::ComBSTR realKey("real"), stdKey("std");
  fields.add(realKey.get(), com::ComVariant(value));
  // The model goes out as the one number it gives for this observation, not as its parameters.
  fields.add(stdKey.get(), com::ComVariant(GetStdDevModel(block).Evaluate(observation)));
}

int MeasurementKindToTypeId(int kind) {
  switch (kind) {
    case Measurement::kindDistance: return IDS_DISTANCE;
    case Measurement::kindHorizontalAngle: return IDS_HORIZONTAL;
    case Measurement::kindVerticalAngle: return IDS_VERTICAL;
    case Measurement::kindHeightDifference: return IDS_HEIGHT;
    case Measurement::kindRelation: return IDS_RELATION;
    default: return 0;
  }
}

}  // namespace vesk
