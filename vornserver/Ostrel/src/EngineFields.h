#pragma once

#include <array>
#include <cstddef>

#include "RecordKeys.h"
#include "RecordValues.h"
#include "brevic/IBrevic.h"
#include "brevic/IBrevicFields.h"
#include "com/ptr.h"
#include "com/variant.h"

namespace ostrel {

// The fields of a record that the engine's rows take, for a record of item
// type `typeIndex` (0 Station ... 7 Relation), each read once and in the
// record's key order: the checks and the rows both read them from here. A
// record that allows it is read in place, so the fields hold only while the
// record does not change. A failing record call throws com::ComError.
class EngineFields {
public:
  // How the engine reads a field.
  enum class Reading { text, number, integer, status };
  static constexpr std::size_t maxFields = 32;

  EngineFields(int typeIndex, IBrevic* record);
  // The same, the fields that name the record taken from `identity`, the
  // record's, when it was read in place: a network's filing has read them.
  EngineFields(int typeIndex, IBrevic* record, const RecordIdentity& identity);
  ~EngineFields();
  EngineFields(const EngineFields&) = delete;
  EngineFields& operator=(const EngineFields&) = delete;

  std::size_t size() const { return count_; }
  const RecordKey& keyAt(std::size_t i) const;
  Reading readingAt(std::size_t i) const;
  const VARIANT& valueAt(std::size_t i) const { return *found_[i]; }
  // The value under one of the type's keys; VT_ERROR when the record lacks it
  // or the type's rows take nothing under it.
  const VARIANT& operator[](const RecordKey& key) const;

private:
  // Every field from the record, in place where it allows.
  void read(IBrevic* record);
  void clear() noexcept;

  int type_;
  std::size_t count_;
  // The record's own values where it lets them be read in place (kept alive
  // by `view_`), else the copies in `copies_`: only the first count_ entries
  // are set, most types take a handful.
  com::ComPtr<IBrevicFields> view_;
  std::array<const VARIANT*, maxFields> found_;
  std::array<VARIANT, maxFields> copies_;
};

}  // namespace ostrel
