#pragma once

#include <array>
#include <cstddef>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"

// The fields of one record written together: the record takes the values over
// in one call when it can (IBrevicFields), else they are put one by one. What
// the record holds afterwards is what put_Field in the order of add() leaves.
// The keys are the caller's, made once, and must outlive the batch.
class FieldBatch {
public:
  static constexpr std::size_t capacity = 16;

  // A null record throws com::ComError(E_POINTER).
  explicit FieldBatch(IBrevic* record);
  // Values not stored are released.
  ~FieldBatch();
  FieldBatch(const FieldBatch&) = delete;
  FieldBatch& operator=(const FieldBatch&) = delete;

  // Gathers a field; a full batch is stored first.
  void add(BSTR key, com::ComVariant value);
  // Stores what was gathered and starts empty. A record's failure (a key it
  // refuses) throws com::ComError; that store's fields may be stored in part.
  void store();

private:
  void release(std::size_t count) noexcept;

  IBrevic* record_;
  // Only the first count_ entries are set: a batch is made per record.
  std::array<BSTR, capacity> keys_;
  std::array<VARIANT, capacity> values_;
  std::size_t count_ = 0;
};
