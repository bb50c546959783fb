#include "StatusLine.h"

#include <mutex>
#include <optional>
#include <utility>

#include "ui/GuiThread.h"
#include "vesk/model/host/ViewAccess.h"

namespace vesk {
namespace {

// The newest text not shown yet; a queued call is on its way while it is set.
struct PendingLine {
  std::mutex mutex;
  std::optional<std::string> text;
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
  }
  if (text) ShowStatusMessage(0, *text);
}

}  // namespace

void ShowStatusLine(std::string text) {
  PendingLine& pending = Pending();
  if (ui::onGuiThread()) {
    {
      // What a worker sent before is older than this.
      const std::lock_guard lock(pending.mutex);
      pending.text.reset();
    }
    ShowStatusMessage(0, text);
    return;
  }
  bool post = false;
  {
    const std::lock_guard lock(pending.mutex);
    post = !pending.text;
    pending.text = std::move(text);
  }
  if (post) ui::postToGuiThread(&ShowPending);
}

}  // namespace vesk
