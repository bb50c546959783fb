#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/UiService.h"

// The progress window of long reads and writes: a caption, two description
// lines and a bar from 0 to 100, shown through the UI service. The owner polls
// Cancelled between steps; a cancel with Shift held (or Caps Lock on) asks to
// keep what was done.
class ProgressDialog {
public:
  ProgressDialog(std::string_view caption, std::string_view description1,
                 std::string_view description2);

  // Shows the window with the bar at 0; true when it is up.
  bool Create();
  bool IsCreated() const { return progress_ != nullptr; }
  // Line 1 sets the first description, any higher line the second.
  void SetDescription(int line, std::string_view text);
  // The bar's position, cut into 0..100.
  void SetPosition(int percent);
  bool Cancelled() const { return progress_ && progress_->cancelled(); }
  bool ShiftAtCancel() const { return progress_ && progress_->cancelledWithShift(); }
  // Closes the window; the texts stay for a later Create.
  void Destroy() { progress_.reset(); }

private:
  std::string caption_;
  std::string description1_;
  std::string description2_;
  std::unique_ptr<ui::Progress> progress_;
};
