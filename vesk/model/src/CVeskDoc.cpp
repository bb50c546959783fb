#include "vesk/model/CVeskDoc.h"

#include "vesk/model/PlayGround.h"

namespace vesk {

CVeskDoc::CVeskDoc() : playGround_(std::make_unique<PlayGround>(GlobalDefaultParameterBlock())) {}

CVeskDoc::~CVeskDoc() = default;

int CVeskDoc::GetActionMode() const { return actionModes_.empty() ? modeNormal : actionModes_.back(); }

void CVeskDoc::PushActionMode(int mode) { actionModes_.push_back(mode); }

void CVeskDoc::ComponentsMoved(Observation*, Observation*, int) {}

void CVeskDoc::PopActionMode() {
  if (!actionModes_.empty()) actionModes_.pop_back();
}

}  // namespace vesk
