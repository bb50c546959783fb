/*
 * Holds the one user-interface service the program talks to and falls back to a headless one while
 * none is installed. Callers go through service(), and the guard classes pair a begin call in the
 * constructor with its end in the destructor. An installed service is not owned here, so it must
 * outlive its installation and the guards made meanwhile.
 */
#include "ui/UiService.h"

#include <iostream>

namespace ui {
namespace {

class HiddenProgress : public Progress {
public:
  void setMaximum(int) override {}
  void setValue(int) override {}
  void setText(std::string_view) override {}
  void setDetail(std::string_view) override {}
  bool cancelled() const override { return false; }
  bool cancelledWithShift() const override { return false; }
};

// Nobody to ask: answers as a user who dismisses everything, and keeps the
// message where an operator can still read it.
class HeadlessUiService : public UiService {
public:
  int messageBox(std::string_view text, std::string_view caption, unsigned type) override {
    std::cerr << caption << (caption.empty() ? "" : ": ") << text << '\n';
    // The type alone decides: MB_YESNOCANCEL gives IDCANCEL, while MB_YESNO with MB_DEFBUTTON2
    // gives IDNO.
    return dismissedAnswerOf(type);
  }
  std::optional<std::string> chooseFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::size_t> chooseItem(std::string_view, const std::vector<std::string>&,
                                        std::size_t) override {
    return {};
  }
  std::unique_ptr<Progress> beginProgress(std::string_view, int) override {
    return std::make_unique<HiddenProgress>();
  }
  void beginWaitCursor() override {}
  void endWaitCursor() override {}
  int pumpEvents(char) override { return 0; }
};

HeadlessUiService headless;
UiService* installedService = nullptr;

}  // namespace

UiService& service() { return installedService ? *installedService : headless; }

bool serviceInstalled() { return installedService != nullptr; }

void setService(UiService* installed) { installedService = installed; }

// The former pointer, possibly null, is kept for the destructor, so nested scopes must end in
// reverse order.
ServiceScope::ServiceScope(UiService& installed) : previous_(installedService) {
  installedService = &installed;
}

ServiceScope::~ServiceScope() { installedService = previous_; }

// The reference is held so that the end call reaches the same service even if another is installed
// meanwhile.
WaitCursor::WaitCursor() : service_(service()) { service_.beginWaitCursor(); }

WaitCursor::~WaitCursor() { service_.endWaitCursor(); }

DefaultAnswers::DefaultAnswers(std::thread::id asker) : service_(service()), asker_(asker) {
  service_.beginDefaultAnswers(asker_);
}

DefaultAnswers::~DefaultAnswers() { service_.endDefaultAnswers(asker_); }

}  // namespace ui
