/*
 * Stores an entity's fields as code and text pairs, in one list for the top level and one for each
 * named sub-record. SetField files a value where its caller says, while Number, CoordinateValue
 * and HasPoint look only in the sub-record named after the type. Coordinates and other own fields
 * must therefore be filed under Type(), or they are not found.
 */
#include "DxfRecord.h"

#include <algorithm>
#include <charconv>

#include "shared/util_text.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/file_format/TextEncoding.h"

namespace vesk {

// ReadEntity files by this answer and GroupValue looks up by it, so both must keep using it. The
// range relies on the four text groups having consecutive numbers.
bool IsTopLevelGroup(int group) {
  return group == dxfGroupEntityType || group == dxfGroupLayer ||
         (group >= dxfGroupText1 && group <= dxfGroupText4);
}

const std::vector<DxfRecord::FieldValue>* DxfRecord::FieldsOf(std::string_view subRecord) const {
  if (subRecord.empty()) return &topLevel_;
  const auto found = std::find_if(subRecords_.begin(), subRecords_.end(),
                                  [subRecord](const SubRecord& sub) { return sub.name == subRecord; });
  return found == subRecords_.end() ? nullptr : &found->fields;
}

// The reference holds only until another sub-record is added, which may move the list.
std::vector<DxfRecord::FieldValue>& DxfRecord::FieldsFor(std::string_view subRecord) {
  if (subRecord.empty()) return topLevel_;
  for (SubRecord& sub : subRecords_)
    if (sub.name == subRecord) return sub.fields;
  subRecords_.push_back({std::string(subRecord), {}});
  return subRecords_.back().fields;
}

void DxfRecord::SetField(std::string_view code, std::string value, std::string_view subRecord) {
  std::vector<FieldValue>& fields = FieldsFor(subRecord);
  const auto found = std::find_if(fields.begin(), fields.end(), [code](const FieldValue& f) { return f.code == code; });
  if (found != fields.end())
    found->value = std::move(value);
  else
    fields.push_back({std::string(code), std::move(value)});
}

const std::string* DxfRecord::Field(std::string_view code, std::string_view subRecord) const {
  const std::vector<FieldValue>* fields = FieldsOf(subRecord);
  if (!fields) return nullptr;
  const auto found = std::find_if(fields->begin(), fields->end(), [code](const FieldValue& f) { return f.code == code; });
  return found == fields->end() ? nullptr : &found->value;
}

double DxfRecord::Number(std::string_view code, double fallback) const {
  const std::string* text = Field(code, type_);
  if (!text) return fallback;
  const CStdString trimmed = Trim(*text);
  double value = 0.0;
  // Text after the number is ignored, so "2.5 x" gives 2.5; a number out of range gives the
  // fallback.
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  return error == std::errc() ? value : fallback;
}

std::string DxfRecord::GroupValue(int group) const {
  if (group == dxfGroupEntityType) return FileTextToUtf8(type_);
  const std::string* value = Field(DxfGroupCode(group), IsTopLevelGroup(group) ? std::string_view() : type_);
  if (!value) return MISSING_VALUE_TEXT;
  return IsTopLevelGroup(group) ? FileTextToUtf8(*value) : *value;
}

std::string DxfRecord::CoordinateValue(int axis, int point) const {
  // The code is the axis times ten plus the point: axis 2 of point 1 is "21". Points must stay
  // below 10, as point 10 of axis 1 would read "20", the second axis of point 0.
  const std::string* value = Field(std::to_string(axis * 10 + point), type_);
  return value ? *value : MISSING_VALUE_TEXT;
}

bool DxfRecord::HasPoint(int point) const {
  // One coordinate is enough to make a point; the others may be missing.
  for (int axis = 1; axis <= 3; ++axis)
    if (Field(std::to_string(axis * 10 + point), type_)) return true;
  return false;
}

}  // namespace vesk
