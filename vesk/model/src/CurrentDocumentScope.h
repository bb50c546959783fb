#pragma once

#include "vesk/model/GlobalAccessors.h"

namespace vesk {

// Makes the document current for its own work, and the previous one current
// again afterwards.
class CurrentDocumentScope {
public:
  explicit CurrentDocumentScope(CVeskDoc& document) : previous_(GetCurrentDocumentOverride()) {
    SetCurrentDocument(&document);
  }
  ~CurrentDocumentScope() { SetCurrentDocument(previous_); }
  CurrentDocumentScope(const CurrentDocumentScope&) = delete;
  CurrentDocumentScope& operator=(const CurrentDocumentScope&) = delete;

private:
  CVeskDoc* previous_;
};

}  // namespace vesk
