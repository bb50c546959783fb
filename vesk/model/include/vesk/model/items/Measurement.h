#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vesk/model/items/StdDevModel.h"
#include "vesk/model/items/VeskObject.h"

struct IBrevic;
class FieldBatch;

namespace vesk {

class CVeskDoc;
class Network;
class Observation;
class ParameterBlock;

// One measured component of an observation: its kind, value and
// standard-deviation models.
//
// The own model is the one in force: none (the document's default model of
// the kind applies), the import model (the one that came with imported data)
// or a model set by hand. The component owns its models.
class Measurement : public VeskObject {
 public:
  static const RuntimeClass classInfo;

  static constexpr int kindDistance = 1;
  static constexpr int kindHorizontalAngle = 2;
  static constexpr int kindVerticalAngle = 3;
  static constexpr int kindHeightDifference = 4;
  static constexpr int kindRelation = 5;

  explicit Measurement(int kind = 0) : kind(kind) {}
  // The kind, value and models of the source, the models as copies.
  Measurement(const Measurement& source) : VeskObject() { *this = source; }
  Measurement& operator=(const Measurement& source);
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  // Kind, own model, value, import code (0 no import model, 1 the own model
  // is the import model, 2 a separate one follows), the object id part.
  void Serialize(Archive& ar) override;

  // "distance", "horizontal angle", ...; empty for an unknown kind.
  static std::string KindName(int kind);
  // The component kind that an item type id addresses; 0 for none.
  static int KindOfTypeId(int typeId);

  double GetValue() const { return value; }
  void SetValue(double v) { value = v; }

  bool UsesDefaultModel() const { return Own() == nullptr; }
  bool HasImportModel() const { return importModel_ != nullptr; }
  bool UsesImportModel() const { return usesImport_; }
  bool IsManual() const { return manualModel_ != nullptr; }
  const StdDevModel* GetImportModel() const { return importModel_.get(); }

  // The document's default model of the kind (the global block's without a
  // document).
  const StdDevModel& GetDefaultModel(CVeskDoc* document) const;
  // The block's default model of the kind.
  const StdDevModel& GetDefaultModel(const ParameterBlock& block) const;
  double GetDefaultStdDev(const Observation* observation, CVeskDoc* document) const;
  std::string GetDefaultModelName(CVeskDoc* document) const;
  // The own model, or the default model when there is none.
  const StdDevModel& GetStdDevModel(CVeskDoc* document) const;
  const StdDevModel& GetStdDevModel(const ParameterBlock& block) const;
  double GetStdDev(const Observation* observation, CVeskDoc* document) const;
  // The default model's name, "import" or "manual".
  std::string GetStdDevSource(CVeskDoc* document) const;

  // The default value (of the current document's block, or of `block`)
  // drops the own model; any other becomes a fixed model set by hand. An
  // import model is never changed by these setters.
  void SetStdDev(double v);
  void SetStdDev(double v, const ParameterBlock& block);
  void SetStdDevValue(double v, bool useDefault);
  void SetStdDevModelOrDefault(const StdDevModel& model, bool useDefault);
  // A copy of the model becomes the model set by hand.
  void SetStdDevModel(const StdDevModel& model);
  // Without copyDefault the model becomes the import model; with it, the
  // import model becomes a copy of the document's default model.
  void SetImportModel(std::unique_ptr<StdDevModel> model, bool copyDefault);
  // The import model comes in force; a model set by hand is dropped.
  void RestoreImportModel();
  // The default comes in force; a model set by hand is dropped.
  void UseDefaultStdDev();

  // Whether the component holds a model of its own (set by hand or imported).
  bool HoldsModels() const { return importModel_ || manualModel_; }
  // The lengths of every model the component holds times `factor`.
  void ScaleModelLengths(double factor);
  // Distances and height differences are lengths; angles are not.
  bool IsLengthKind() const { return kind == kindDistance || kind == kindHeightDifference; }

  // The block's display switch of the kind.
  bool IsKindShown(CVeskDoc* document) const;

  // Reads "std" (refused when absent) and "real" (kept when absent), or the
  // fields of the keys given; a field that does not convert throws
  // com::ComError and changes nothing. The default model compared with is
  // that of the network's document.
  bool ImportFromItem(IBrevic* item, Network* network, std::string_view realKey = "real",
                      std::string_view stdKey = "std");
  // Writes "real" and "std", the default model taken from `block`.
  void ExportToItem(FieldBatch& fields, const Observation* observation,
                    const ParameterBlock& block) const;

  int kind;
  double value = 0.0;

 private:
  StdDevModel* Own() const { return usesImport_ ? importModel_.get() : manualModel_.get(); }
  StdDevModel& ManualModel();

  std::unique_ptr<StdDevModel> importModel_;
  // Set only while no import model is in force.
  std::unique_ptr<StdDevModel> manualModel_;
  bool usesImport_ = false;
};

// The item type id of a component kind: 1 Distance (139), 2 Horizontal Angle
// (136), 3 Vertical Angle (137), 4 Height Difference (140), 5 Relation (132);
// 0 for any other kind.
int MeasurementKindToTypeId(int kind);

}  // namespace vesk
