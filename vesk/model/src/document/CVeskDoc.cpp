/*
 * Holds the model (parameters, network and drawing) together with the undo, redo and zoom stacks,
 * and tells observers and plan views of changes. Replacing or emptying the model starts with
 * ForgetSelections, because views may still refer to objects about to be deleted. The action mode
 * is a stack whose top entry counts. Two flags steer the question about saving: modified_ for a
 * change as such, unrecordedChange_ for one that undo cannot take back.
 */
#include "vesk/model/document/CVeskDoc.h"

#include <algorithm>

#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/DocumentAutomation.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {

CVeskDoc::CVeskDoc()
    : playGround_(std::make_unique<PlayGround>(GlobalDefaultParameterBlock())),
      network_(std::make_unique<Network>(this)),
      drawing_(std::make_unique<Drawing>(this)),
      undoStack_(std::make_unique<ActionStack>(false)),
      redoStack_(std::make_unique<ActionStack>(false)),
      zoomStack_(std::make_unique<ActionStack>(false)) {}

CVeskDoc::~CVeskDoc() {
  // Workers first: they call back into the document when they end.
  runs_.clear();
  // A client may keep the automation object longer than the document lives, so it is detached
  // before the document gives up its own reference.
  if (automation_) {
    automation_->Detach();
    automation_->Release();
  }
  // Steps and released items go while network_ and drawing_ still exist, as members are destroyed
  // only after this body.
  savedUndoStack_.reset();
  undoStack_.reset();
  redoStack_.reset();
  zoomStack_.reset();
  released_.clear();
}

// The action stacks are left as they are; their steps look up model objects by id, not by pointer.
void CVeskDoc::ReplaceModel(std::unique_ptr<PlayGround> playGround, std::unique_ptr<Network> network,
                            std::unique_ptr<Drawing> drawing) {
  ForgetSelections();
  playGround_ = std::move(playGround);
  network_ = std::move(network);
  drawing_ = std::move(drawing);
}

bool CVeskDoc::IsModelEmpty() const { return network_->GetAllObjects().empty() && drawing_->IsEmpty(); }

bool CVeskDoc::IsLocked() const { return playGround_ && playGround_->locked != 0; }

// True means refused: the message has been shown and the caller must stop.
bool CVeskDoc::RefuseWhileLocked() const {
  if (!IsLocked()) return false;
  ShowStatusMessage(vesk_resources::IDS_DOCUMENT_LOCKED, "");
  return true;
}

int CVeskDoc::GetActionMode() const { return actionModes_.empty() ? modeNormal : actionModes_.back(); }

void CVeskDoc::PushActionMode(int mode) { actionModes_.push_back(mode); }

void CVeskDoc::PopActionMode() {
  if (!actionModes_.empty()) actionModes_.pop_back();
}

void CVeskDoc::ClearActionStacks() {
  undoStack_->Clear();
  redoStack_->Clear();
  zoomStack_->Clear();
}

void CVeskDoc::DeleteContents() {
  ClearActionStacks();
  EmptyModel();
}

// Leaves the action stacks alone, unlike DeleteContents. The parameters in playGround_ survive
// both.
void CVeskDoc::EmptyModel() {
  ForgetSelections();
  network_ = std::make_unique<Network>(this);
  drawing_ = std::make_unique<Drawing>(this);
  for (DocumentObserver* observer : std::vector<DocumentObserver*>(observers_))
    observer->OnContentsDeleted();
}

void CVeskDoc::SetTitle(std::string_view title) {
  title_ = title;
  if (PlanViewObserver* view = GetPlanView()) view->UpdateFrameTitle();
}

void CVeskDoc::SetPathName(std::string_view pathName, bool addToRecent) {
  pathName_ = pathName;
  if (addToRecent && shell_) shell_->AddToRecentFiles(pathName_);
}

void CVeskDoc::AddObserver(DocumentObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void CVeskDoc::RemoveObserver(DocumentObserver* observer) { std::erase(observers_, observer); }

// modified can only set the flag; false does not clear an earlier change. unrecordedChange_ is not
// touched here.
void CVeskDoc::UpdateViews(bool modified, int hint, VeskObject* object) {
  // A copy, so that an observer may leave while it is told.
  const std::vector<DocumentObserver*> observers = observers_;
  for (DocumentObserver* observer : observers) observer->OnUpdate(hint, object);
  if (modified) modified_ = true;
}

void CVeskDoc::AddPlanView(PlanViewObserver* view) {
  const std::lock_guard lock(planViewMutex_);
  if (view && std::find(planViews_.begin(), planViews_.end(), view) == planViews_.end())
    planViews_.push_back(view);
}

void CVeskDoc::RemovePlanView(PlanViewObserver* view) {
  const std::lock_guard lock(planViewMutex_);
  std::erase(planViews_, view);
}

// The view registered longest, or null without one; when it leaves, the next takes its place.
PlanViewObserver* CVeskDoc::GetPlanView() const {
  const std::lock_guard lock(planViewMutex_);
  return planViews_.empty() ? nullptr : planViews_.front();
}

void CVeskDoc::SetModifiedFlag(bool modified) {
  modified_ = modified;
  unrecordedChange_ = modified;
}

// True lets the caller go on. After one recorded change and its undo, the undo stack is empty and
// the flag is cleared without a question; with unrecordedChange_ set, the user is still asked.
// Without a shell nobody can be asked, and the answer is true.
bool CVeskDoc::SaveModified() {
  if (!modified_) return true;
  // Changes that were all undone leave nothing to save; a change that no
  // action records cannot have been undone.
  if (undoStack_->IsEmpty() && !unrecordedChange_) {
    SetModifiedFlag(false);
    return true;
  }
  if (!shell_) return true;
  switch (shell_->AskToSave(*this)) {
    case DocumentShell::answerNo: return true;
    case DocumentShell::answerYes: return shell_->SaveDocument(*this);
    default: return false;
  }
}

// Made on first request and then kept. The document holds one reference, and the caller gets
// another that it must release.
IDispatch* CVeskDoc::GetAutomationObject() {
  if (!automation_) automation_ = DocumentAutomation::Create(*this);
  automation_->AddRef();
  return automation_;
}

// A failed save returns false before the frame is closed. Without save, pathName is ignored and
// the changes are given up.
bool CVeskDoc::CloseFromAutomation(bool save, const std::string* pathName) {
  if (save) {
    if (pathName) SetPathName(*pathName, true);
    if (shell_ && !shell_->SaveDocument(*this)) return false;
  }
  // Cleared before the frame closes, so that SaveModified finds nothing to ask about.
  SetModifiedFlag(false);
  if (PlanViewObserver* view = GetPlanView()) view->CloseFrame();
  return true;
}

}  // namespace vesk
