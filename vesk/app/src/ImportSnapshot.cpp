/*
 * Runs an import or export callback, reduces its outcome to done, nothing or failed, and guards an
 * import with a snapshot on the document's undo stack. The guard's constructor opens the snapshot
 * and notes its holder id; End looks it up again by that id, restores it after a failure and
 * closes it. The caller must pass End the real result before the guard goes, because the
 * destructor counts an unreported import as failed.
 */
#include "vesk/app/ImportSnapshot.h"

#include <algorithm>
#include <utility>

#include "com/error.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk_resources_strings.h"

namespace vesk {

ExchangeResult RunExchange(const std::function<bool()>& exchange, bool reportFailures) {
  try {
    return exchange() ? ExchangeResult::done : ExchangeResult::nothing;
  } catch (const com::ComError& failure) {
    if (!reportFailures) throw;
    ReportException(failure, 0);
  } catch (const VeskException& refusal) {
    // An object whose name cannot be numbered, say.
    if (!reportFailures) throw;
    ReportException(refusal, 0);
  } catch (const ConflictCancelled&) {
  }
  // Reached after a caught exception; a cancelled name conflict ends here without a message, even
  // when the caller asked for failures to be thrown on.
  return ExchangeResult::failed;
}

void ReportLeftOut(const std::vector<std::string>& leftOut) {
  if (leftOut.empty()) return;
  // A box has room for a screenful.
  constexpr std::size_t listed = 15;
  std::string text = ModelString(vesk_resources::IDS_RECORDS_LEFT_OUT);
  for (std::size_t i = 0; i < std::min(leftOut.size(), listed); ++i) text += "\n" + leftOut[i];
  // With 20 records left out, 15 are listed and the closing line is given 5.
  if (leftOut.size() > listed)
    text += "\n" + FormatModelString(vesk_resources::IDS_MORE_LEFT_OUT, {std::to_string(leftOut.size() - listed)});
  ReportMessage(text);
}

ImportSnapshot::ImportSnapshot(CVeskDoc& document) : document_(document) {
  ClearObservationRegistries();
  document_.BeginSnapshot();
  const Action* taken = document_.GetUndoStack().GetHead();
  snapshot_ = taken ? taken->holderId : 0;
}

ImportSnapshot::~ImportSnapshot() {
  End(ExchangeResult::failed);
  DeletePendingObservations();
}

// The first call decides: after an explicit End(done), the destructor's End(failed) returns at
// once and restores nothing.
void ImportSnapshot::End(ExchangeResult result) {
  if (std::exchange(ended_, true)) return;
  // What a failed import added before it failed goes: the model is the
  // snapshot's again.
  if (result == ExchangeResult::failed)
    if (const Action* taken = document_.GetUndoStack().FindSnapshot(snapshot_))
      if (document_.RestoreSnapshot(*taken)) document_.UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
  document_.EndSnapshot(result != ExchangeResult::done);
  if (result == ExchangeResult::done) ShowNameChanges();
}

}  // namespace vesk
