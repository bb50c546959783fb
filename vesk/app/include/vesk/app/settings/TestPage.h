#pragma once

#include "vesk/ui/PropPage.h"

class QCheckBox;
class QPushButton;

namespace vesk {

class CVeskDoc;
class ParameterBlock;

// The "Test" page of test mode: long names shown as names, threaded
// calculation, screen coordinates in the position pane, and reorganizing
// the document.
class TestPage : public PropPage {
public:
  TestPage(CVeskDoc& document, ParameterBlock& block, QWidget* parent = nullptr);

  // The checks take the block's, the process's and the 2-D view's values;
  // the view shows its position again.
  void Refresh();
  bool OnApply() override;

  QCheckBox* TrueNamesCheck() const { return trueNames_; }

protected:
  void DoDataExchange(Exchange direction) override;

private:
  // The option word of the document's 2-D view; null without one.
  int* DisplayOptions() const;

  CVeskDoc& document_;
  ParameterBlock& block_;
  int trueNamesOn_ = 0;
  int threaded_ = 1;
  int screenCoordinates_ = 0;
  QCheckBox* trueNames_;
  QCheckBox* threadedCheck_;
  QCheckBox* screenCheck_;
};

}  // namespace vesk
