#pragma once

#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"

namespace ostrel {

// A record's fields read once, in key order, for the walks over a record's
// parts. A failing record call throws com::ComError.
class FieldSnapshot {
public:
  explicit FieldSnapshot(IBrevic* record);

  struct Field {
    com::ComBSTR key;
    com::ComVariant value;
  };
  const std::vector<Field>& fields() const { return fields_; }

private:
  std::vector<Field> fields_;
};

}  // namespace ostrel
