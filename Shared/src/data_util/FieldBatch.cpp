/*
 * Collects fields for one record and stores them in groups, through IBrevicFields if the record
 * offers it and by put_Field otherwise. Values still waiting at destruction are cleared, not
 * stored.
 */
#include "data_util/FieldBatch.h"

#include <utility>

#include "brevic/IBrevicFields.h"
#include "com/error.h"
#include "data_util/FieldAccess.h"

FieldBatch::FieldBatch(IBrevic* record) : record_(&CheckedRecord(record)) {}

FieldBatch::~FieldBatch() { release(count_); }

void FieldBatch::add(BSTR key, com::ComVariant value) {
  if (count_ == capacity) store();
  // Only the pointer is kept, so the key must outlive the next store.
  keys_[count_] = key;
  values_[count_] = value.detach();
  ++count_;
}

void FieldBatch::store() {
  // The batch counts as empty from here on, even if storing fails.
  const std::size_t count = std::exchange(count_, 0);
  if (count == 0) return;
  try {
    if (const auto fields = com::ComPtr<IUnknown>(record_).as<IBrevicFields>()) {
      com::check(fields->TakeFields(static_cast<LONG>(count), keys_.data(), values_.data()),
                 IID_IBrevic);
    } else {
      for (std::size_t i = 0; i < count; ++i)
        com::check(record_->put_Field(keys_[i], values_[i]), IID_IBrevic);
    }
  } catch (...) {
    release(count);
    throw;
  }
  // What the record took is empty already; what it copied is ours.
  release(count);
}

void FieldBatch::release(std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) VariantClear(&values_[i]);
}
