#include "vesk/calc/StatusLine.h"

#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "ui/GuiThread.h"
#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/host/ViewAccess.h"

namespace vesk {
namespace {

struct Line {
  std::string text;
  std::string whole;
};

// One document's newest text not shown yet, with the thread that wrote it;
// a queued call is on its way while it is set. `shownWriter` wrote the text
// last shown.
struct Slot {
  std::optional<Line> pending;
  std::thread::id writer;
  std::thread::id shownWriter;
};

struct PendingLines {
  std::mutex mutex;
  // By document; the address is a key only, never followed.
  std::map<const CVeskDoc*, Slot> byDocument;
};

PendingLines& Pending() {
  static PendingLines pending;
  return pending;
}

void ShowPending(const CVeskDoc* document) {
  std::optional<Line> line;
  {
    const std::lock_guard lock(Pending().mutex);
    const auto slot = Pending().byDocument.find(document);
    if (slot == Pending().byDocument.end()) return;  // dropped with its document
    line.swap(slot->second.pending);
    slot->second.shownWriter = slot->second.writer;
  }
  if (line) ShowCalculationStatus(document, line->text, line->whole);
}

// Shows the line on the user-interface thread, or hands it over from another
// one; with `onlyOverOwn` only where the document's line shows, or is about
// to show, this thread's last text.
void Put(Line line, bool onlyOverOwn) {
  PendingLines& pending = Pending();
  const CVeskDoc* document = CalculatingDocument();
  const std::thread::id writer = std::this_thread::get_id();
  const bool here = ui::onGuiThread();
  bool post = false;
  {
    const std::lock_guard lock(pending.mutex);
    Slot& slot = pending.byDocument[document];
    if (onlyOverOwn && (slot.pending ? slot.writer : slot.shownWriter) != writer) return;
    if (here) {
      // What a worker sent before is older than this.
      slot.pending.reset();
      slot.shownWriter = writer;
    } else {
      post = !slot.pending;
      slot.pending = std::move(line);
      slot.writer = writer;
    }
  }
  if (here)
    ShowCalculationStatus(document, line.text, line.whole);
  else if (post)
    ui::postToGuiThread([document] { ShowPending(document); });
}

}  // namespace

void ShowStatusLine(std::string text, std::string whole) { Put({std::move(text), std::move(whole)}, false); }

void ClearOwnStatusLine() { Put({}, true); }

void DropStatusLines(const CVeskDoc* document) {
  const std::lock_guard lock(Pending().mutex);
  Pending().byDocument.erase(document);
}

}  // namespace vesk
