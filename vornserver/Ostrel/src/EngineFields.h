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

  // Read in place, the fields that name the record ("name", "source",
  // "target", "problems") are read with them, for RecordIdentity.
  EngineFields(int typeIndex, IBrevic* record);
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
  // The record's view when it was read in place, else null; then where it
  // holds the fields that name it (as kIdentityKeys), null for a missing key.
  IBrevicFields* view() const { return view_.get(); }
  const std::array<const VARIANT*, kIdentityKeyCount>& identityValues() const { return identity_; }

  struct Layout;

private:
  // Every field from the record, in place where it allows.
  void read(IBrevic* record);
  void view(IBrevic* record);
  void clear() noexcept;

  const Layout* layout_;
  std::size_t count_;
  // The record's own values where it lets them be read in place (kept alive
  // by `view_`), else the copies in `copies_`: only the first count_ entries
  // are set, most types take a handful.
  com::ComPtr<IBrevicFields> view_;
  std::array<const VARIANT*, maxFields> found_;
  std::array<VARIANT, maxFields> copies_;
  std::array<const VARIANT*, kIdentityKeyCount> identity_{};  // as kIdentityKeys
};

}  // namespace ostrel
