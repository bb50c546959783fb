/*
 * Opens the property, settings and observation dialogs through the application host, and returns
 * without effect, or with false, when there is none. Parameters are edited either on a temporary
 * frame or between a snapshot's begin and end on the current document. An accepted item sheet is
 * followed by an update of the document's views.
 */
#include "vesk/model/SheetLaunchers.h"

#include <memory>

#include "vesk/model/AppHost.h"
#include "vesk/model/CVeskDoc.h"
#include "vesk/model/GlobalAccessors.h"
#include "vesk/model/Network.h"
#include "vesk/model/PlayGround.h"
#include "vesk/model/VeskItem.h"

namespace vesk {
namespace {

constexpr int hintItemChanged = 2;

}  // namespace

void Open3DProperties(int position) {
  if (AppHost* host = GetAppHost()) host->Open3DProperties(position);
}

bool OpenStdDevSheet(const std::vector<VeskItem*>& items, ParameterBlock* block, int option1,
                     int option2) {
  AppHost* host = GetAppHost();
  if (!host) return false;
  if (!block) return host->RunItemPropertySheet(items, nullptr, option1, option2);
  CVeskDoc* document = GetCurrentDocument();
  const PlayGround* frame = document ? document->GetPlayGround() : nullptr;
  auto clone = frame ? std::make_unique<PlayGround>(*frame) : std::make_unique<PlayGround>();
  // Assigns only the ParameterBlock part, so the clone keeps the rest of the document's frame, or
  // the defaults when there is no document.
  static_cast<ParameterBlock&>(*clone) = *block;
  const bool accepted = host->RunItemPropertySheet(items, clone.get(), option1, option2);
  *block = static_cast<const ParameterBlock&>(*clone);
  return accepted;
}

bool OpenSettings() {
  AppHost* host = GetAppHost();
  if (!host) return false;
  CVeskDoc* document = GetCurrentDocument();
  // The snapshot has to begin before the sheet can change anything, and its end is told whether
  // the sheet was turned down. With no document, accepted settings go to the default parameter
  // file instead.
  if (document) document->BeginSnapshot();
  const bool accepted = host->RunSettingsSheet();
  if (document)
    document->EndSnapshot(!accepted);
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
  // An item that is neither object nor observation opens no sheet and ends here too.
  if (!accepted) return;
  if (CVeskDoc* document = GetCurrentDocument()) document->UpdateViews(true, hintItemChanged, &item);
}

bool Network::AskObservationEnds(int value, VeskItem* observation) {
  AppHost* host = GetAppHost();
  return host && host->RunObservationDialog(value, observation);
}

}  // namespace vesk
