// The commands of the 2-D view: display switches, planes, printing and the
// position pane.
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskView.h"

namespace vesk {
namespace {

// Any nonzero value counts as on, so 5 becomes 0 and then 1.
void Flip(int& flag) { flag = flag != 0 ? 0 : 1; }

}  // namespace

ParameterBlock* CVeskView::Block() const { return document_.GetPlayGround(); }

// Without a block nothing happens, not even an undo step. ModifyWithUndo is called while the block
// still holds its old values, and FinishEdit once the new ones are in.
void CVeskView::ChangeDisplay(const std::function<void(ParameterBlock&)>& change) {
  const CurrentDocumentScope current(&document_);
  ParameterBlock* block = Block();
  if (!block) return;
  document_.ModifyWithUndo(nullptr, true);
  change(*block);
  FinishEdit(0, CVeskDoc::hintChanged, nullptr);
}

void CVeskView::ToggleDisplayFlag(int ParameterBlock::*flag) {
  ChangeDisplay([flag](ParameterBlock& block) { Flip(block.*flag); });
}

void CVeskView::AddDisplayCommand(unsigned id, int ParameterBlock::*flag,
                                  const std::function<void(ParameterBlock&)>& then) {
  commands_.On(
      id,
      [this, flag, then] {
        // The flag is a pointer to member, applied to whichever block is current when the command
        // runs. The follow-up runs inside the same change, so both belong to one edit.
        ChangeDisplay([flag, then](ParameterBlock& block) {
          Flip(block.*flag);
          if (then) then(block);
        });
      },
      [this, flag](CommandState& state) {
        const ParameterBlock* block = Block();
        state.Enable(block != nullptr);
        state.SetCheck(block && block->*flag != 0);
      });
}

void CVeskView::AddPrintCommand(unsigned id, int mode, bool preview) {
  // A negative mode is resolved when the command runs, so a later change of printMode_ still
  // counts.
  commands_.On(id, [this, mode, preview] { Print(mode < 0 ? printMode_ : mode, preview); });
}

void CVeskView::AddCommands() {
  using namespace command;
  commands_.GuardEdits([this] { return document_.RefuseWhileLocked(); });
  using B = ParameterBlock;
  AddDisplayCommand(showNames, &B::showNames);
  AddDisplayCommand(abbreviatedNames, &B::abbreviatedNames);
  AddDisplayCommand(showEllipses, &B::showEllipses);
  AddDisplayCommand(showRelEllipses, &B::showRelEllipses);
  // Points take the new value of objects: with objects 1 and points 0, the first switch gives 0
  // and 0, the next 1 and 1. Points can still be switched alone afterwards.
  AddDisplayCommand(showObjects, &B::showObjects,
                    [](ParameterBlock& block) { block.showPoints = block.showObjects; });
  AddDisplayCommand(showPoints, &B::showPoints);
  AddDisplayCommand(showDirections, &B::showDirections);
  AddDisplayCommand(showDistances, &B::showDistances);
  AddDisplayCommand(showHeightDiffs, &B::showHeightDiffs);
  AddDisplayCommand(showRelations, &B::showRelations);
  // All six filters are set in one ChangeDisplay, which makes a single edit of them.
  commands_.On(noFilter, [this] {
    ChangeDisplay([](ParameterBlock& block) {
      for (int B::*filter : {&B::showObjects, &B::showPoints, &B::showDirections,
                             &B::showDistances, &B::showHeightDiffs, &B::showRelations})
        block.*filter = 1;
    });
  });

  // The index is the plane number, so the order here must match planes 0, 1 and 2.
  const unsigned planeCommands[] = {planView, sideView, endView};
  for (int plane = 0; plane < 3; ++plane)
    commands_.On(
        planeCommands[plane], [this, plane] { SetViewPlane(plane); },
        [this, plane](CommandState& state) { state.SetCheck(viewPlane_ == plane); });
  // Wraps from plane 2 to 0: (2 + 1) % 3 = 0.
  commands_.On(planeCycle, [this] { SetViewPlane((viewPlane_ + 1) % 3); });

  AddPrintCommand(print, printModePage, false);
  AddPrintCommand(printPreview, printModePage, true);
  AddPrintCommand(printScreen, printModeScreen, false);
  AddPrintCommand(printPreviewScreen, printModeScreen, true);
  AddPrintCommand(printList, printModeList, false);
  AddPrintCommand(printPreviewList, printModeList, true);
  // The file commands pass -1 and so print in the view's current print mode.
  AddPrintCommand(filePrint, -1, false);
  AddPrintCommand(filePrintDirect, -1, false);
  AddPrintCommand(filePrintPreview, -1, true);

  // The pane shows the position whenever the commands are brought up to date.
  commands_.On(
      paneCoordinates, [] {}, [this](CommandState& state) {
        // The pane has nothing to execute; its update handler serves only to refresh the text.
        state.Enable(false);
        UpdatePositionPane(&state);
      });
}

}  // namespace vesk
