/*
 * Owns a document's frame, network and drawing, and tells its observers when something changed.
 * Adding or removing an item only sets the modified flag; views hear of it through UpdateViews.
 * The action modes form a stack whose top is the current mode, and a snapshot is one such mode.
 */
#include "vesk/model/CVeskDoc.h"

#include <algorithm>

#include "vesk/model/Drawing.h"
#include "vesk/model/Network.h"
#include "vesk/model/PlayGround.h"
#include "vesk/model/VeskItem.h"

namespace vesk {

CVeskDoc::CVeskDoc()
    : playGround_(std::make_unique<PlayGround>(GlobalDefaultParameterBlock())),
      network_(std::make_unique<Network>(this)),
      drawing_(std::make_unique<Drawing>(this)) {}

CVeskDoc::~CVeskDoc() = default;

// Deletes the old three, so pointers into them die here; neither marks the document modified nor
// tells the observers.
void CVeskDoc::ReplaceModel(std::unique_ptr<PlayGround> playGround, std::unique_ptr<Network> network,
                            std::unique_ptr<Drawing> drawing) {
  playGround_ = std::move(playGround);
  network_ = std::move(network);
  drawing_ = std::move(drawing);
}

int CVeskDoc::GetActionMode() const { return actionModes_.empty() ? modeNormal : actionModes_.back(); }

void CVeskDoc::PushActionMode(int mode) { actionModes_.push_back(mode); }

void CVeskDoc::ObjectAdded(VeskItem*) { modified_ = true; }

void CVeskDoc::ObjectRemoved(std::unique_ptr<VeskItem>) { modified_ = true; }

void CVeskDoc::ComponentsMoved(Observation*, Observation*, int) {}

void CVeskDoc::ScaleObservationStdDevModels(int) {}

void CVeskDoc::PopActionMode() {
  if (!actionModes_.empty()) actionModes_.pop_back();
}

void CVeskDoc::AddObserver(DocumentObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void CVeskDoc::RemoveObserver(DocumentObserver* observer) { std::erase(observers_, observer); }

// An observer added during a round is first told in the next one.
void CVeskDoc::UpdateViews(bool modified, int hint, VeskObject* object) {
  if (modified) modified_ = true;
  // A copy, so that an observer may leave while it is told.
  const std::vector<DocumentObserver*> observers = observers_;
  for (DocumentObserver* observer : observers) observer->OnUpdate(hint, object);
}

void CVeskDoc::BeginSnapshot() { PushActionMode(modeSnapshot); }

// Pops whatever mode is on top, so modes pushed since BeginSnapshot must be popped first.
void CVeskDoc::EndSnapshot(bool) { PopActionMode(); }

}  // namespace vesk
