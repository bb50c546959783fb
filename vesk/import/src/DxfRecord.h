#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/DxfPlacement.h"
#include "vesk/model/drawing/DxfElement.h"

namespace vesk {

// One entity of a DXF file as the importer reads it: its type, the fields
// of the top level (layer "8", texts "1" to "4"), of the sub-record named
// after its type (coordinates and every other known code) and of its
// application groups, each value as its line was read.
// Whether a group's code is kept beside the entity's type (its type, layer
// and texts) rather than in the sub-record named after the type.
bool IsTopLevelGroup(int group);

class DxfRecord : public DxfEntitySource {
public:
  explicit DxfRecord(std::string type) : type_(std::move(type)) {}

  const std::string& Type() const { return type_; }
  // Sets the field of the code in the sub-record (empty: the top level); a
  // code given twice keeps the later value.
  void SetField(std::string_view code, std::string value, std::string_view subRecord);
  // The field; null when it is not there.
  const std::string* Field(std::string_view code, std::string_view subRecord) const;
  // The number at the start of the field of the entity's own sub-record;
  // `fallback` when it is missing or starts with no number.
  double Number(std::string_view code, double fallback) const;

  // Texts in UTF-8, "#N/A" for a group the entity does not have; the type,
  // layer and texts from the top level, the rest from the type's sub-record.
  std::string GroupValue(int group) const override;
  std::string CoordinateValue(int axis, int point) const override;
  bool HasPoint(int point) const override;

  // Where the INSERTs that placed the entity put it, and the block it came
  // from; an entity of the ENTITIES section stays where it is.
  bool placed = false;
  DxfPlacement placement;
  std::string blockName;
  // The entity's line in the lines list; -1 for none.
  int lineIndex = -1;

private:
  struct FieldValue {
    std::string code;
    std::string value;
  };
  struct SubRecord {
    std::string name;
    std::vector<FieldValue> fields;
  };
  const std::vector<FieldValue>* FieldsOf(std::string_view subRecord) const;
  // The fields of the sub-record, made when it is not there yet.
  std::vector<FieldValue>& FieldsFor(std::string_view subRecord);

  std::string type_;
  std::vector<FieldValue> topLevel_;
  std::vector<SubRecord> subRecords_;
};

}  // namespace vesk
