/*
 * Opens the program's sheets and dialogs through the installed AppHost and guards the document
 * around them. With no host nothing opens, and the launchers that return a result give false.
 * Changes made while a sheet runs are undone here where needed: by a parameter copy in
 * OpenStdDevSheet, by a document snapshot in OpenSettings.
 */
#include "vesk/model/host/SheetLaunchers.h"

#include <memory>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/Network.h"

namespace vesk {
namespace {

constexpr int hintItemChanged = 2;

}  // namespace

void Open3DProperties(int position) {
  if (AppHost* host = GetAppHost()) host->Open3DProperties(position);
}

bool OpenStdDevSheet(const std::vector<VeskItem*>& items, PlayGround* frame, int option1,
                     int option2) {
  AppHost* host = GetAppHost();
  if (!host) return false;
  CVeskDoc* document = GetCurrentDocument();
  PlayGround* own = document ? document->GetPlayGround() : nullptr;
  // With no foreign frame involved there is nothing to lend, and the sheet runs on the frame as
  // given.
  if (!frame || !own || frame == own)
    return host->RunItemPropertySheet(items, frame, option1, option2);
  // The document's frame lends itself to the other frame's parameters while
  // the sheet runs, and gets its own back whatever happens.
  struct Restore {
    PlayGround& frame;
    std::unique_ptr<PlayGround> saved;
    ~Restore() { frame.CopyParameters(*saved); }
  } restore{*own, own->Clone()};
  // The clone above must be taken before this line, or the frame would be restored to the borrowed
  // parameters.
  own->CopyParameters(*frame);
  return host->RunItemPropertySheet(items, nullptr, option1, option2);
}

bool OpenSettings() {
  AppHost* host = GetAppHost();
  if (!host) return false;
  CVeskDoc* document = GetCurrentDocument();
  // Begins before the sheet runs, so that Cancel has a state to return to; each path below closes
  // it.
  if (document) document->BeginSnapshot();
  const bool accepted = host->RunSettingsSheet();
  // Converting a unit back rounds: Cancel takes the model as it was instead.
  if (document && !accepted)
    document->CancelSnapshot();
  else if (document)
    document->EndSnapshot(false);
  else if (accepted)
    host->StoreDefaultParameterFile();
  return accepted;
}

void OpenItemProperties(VeskItem& item) {
  AppHost* host = GetAppHost();
  if (!host) return;
  bool accepted = false;
  if (item.IsObject())
    accepted = host->RunObjectSheet(item);
  else if (item.IsObservation())
    accepted = host->RunObservationSheet(item);
  // An item that is neither object nor observation opens no sheet and ends here as well, so the
  // views are updated only after an accepted change.
  if (!accepted) return;
  if (CVeskDoc* document = GetCurrentDocument()) document->UpdateViews(true, hintItemChanged, &item);
}

bool Network::AskObservationEnds(int value, VeskItem* observation) {
  AppHost* host = GetAppHost();
  return host && host->RunObservationDialog(value, observation);
}

}  // namespace vesk
