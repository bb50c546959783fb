#include "StatusLine.h"

#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "ui/GuiThread.h"
#include "vesk/model/host/ViewAccess.h"

namespace vesk {
namespace {

// The newest text not shown yet, with the thread that wrote it; a queued call
// is on its way while it is set. `shownWriter` wrote the text on display.
struct PendingLine {
  std::mutex mutex;
  std::optional<std::string> text;
  std::thread::id writer;
  std::thread::id shownWriter;
};

PendingLine& Pending() {
  static PendingLine pending;
  return pending;
}

void ShowPending() {
  std::optional<std::string> text;
  {
    const std::lock_guard lock(Pending().mutex);
    text.swap(Pending().text);
    Pending().shownWriter = Pending().writer;
  }
  if (text) ShowStatusMessage(0, *text);
}

// Shows the text on the user-interface thread, or hands it over from another
// one; with `onlyOverOwn` only where the line shows, or is about to show, this
// thread's last text.
void Put(std::string text, bool onlyOverOwn) {
  PendingLine& pending = Pending();
  const std::thread::id writer = std::this_thread::get_id();
  const bool here = ui::onGuiThread();
  bool post = false;
  {
    const std::lock_guard lock(pending.mutex);
    if (onlyOverOwn && (pending.text ? pending.writer : pending.shownWriter) != writer) return;
    if (here) {
      // What a worker sent before is older than this.
      pending.text.reset();
      pending.shownWriter = writer;
    } else {
      post = !pending.text;
      pending.text = std::move(text);
      pending.writer = writer;
    }
  }
  if (here)
    ShowStatusMessage(0, text);
  else if (post)
    ui::postToGuiThread(&ShowPending);
}

}  // namespace

void ShowStatusLine(std::string text) { Put(std::move(text), false); }

void ClearOwnStatusLine() { Put({}, true); }

}  // namespace vesk
