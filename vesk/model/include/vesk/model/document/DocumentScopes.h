#pragma once

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace vesk {

// Makes the document (null: none) the current one while the scope lives, and
// the previous explicit one current again afterwards, also when an exception
// leaves the scope.
class CurrentDocumentScope {
public:
  explicit CurrentDocumentScope(CVeskDoc* document) : previous_(GetCurrentDocumentOverride()) {
    SetCurrentDocument(document);
  }
  ~CurrentDocumentScope() { SetCurrentDocument(previous_); }
  CurrentDocumentScope(const CurrentDocumentScope&) = delete;
  CurrentDocumentScope& operator=(const CurrentDocumentScope&) = delete;

private:
  CVeskDoc* previous_;
};

// Lends the document (null: none) to the calling thread while the scope
// lives (see LendCurrentDocument).
class LentDocumentScope {
public:
  explicit LentDocumentScope(CVeskDoc* document) : previous_(LendCurrentDocument(document)) {}
  ~LentDocumentScope() { LendCurrentDocument(previous_); }
  LentDocumentScope(const LentDocumentScope&) = delete;
  LentDocumentScope& operator=(const LentDocumentScope&) = delete;

private:
  std::optional<CVeskDoc*> previous_;
};

// The document (null: none, nothing happens) works in the action mode while
// the scope lives.
class ActionModeScope {
public:
  ActionModeScope(CVeskDoc* document, int mode) : document_(document) {
    if (document_) document_->PushActionMode(mode);
  }
  ~ActionModeScope() {
    if (document_) document_->PopActionMode();
  }
  ActionModeScope(const ActionModeScope&) = delete;
  ActionModeScope& operator=(const ActionModeScope&) = delete;

private:
  CVeskDoc* document_;
};

}  // namespace vesk
