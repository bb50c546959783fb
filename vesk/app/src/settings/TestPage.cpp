/*
 * Shows and applies three switches: full names, threaded calculation and screen coordinates.
 * Refresh reads them into members of the page from the parameter block, from a value CVeskDoc
 * hands out without a document, and from the view's display options; DoDataExchange moves them
 * between those members and the check boxes. OnApply writes them back to the same three places, so
 * Refresh has to run before the members mean anything. The reorganize button stands apart and acts
 * on the document at once.
 */
#include "vesk/app/settings/TestPage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/views/CVeskView.h"

namespace vesk {

TestPage::TestPage(CVeskDoc& document, ParameterBlock& block, QWidget* parent)
    : PropPage(tr("Test"), parent),
      document_(document),
      block_(block),
      trueNames_(new QCheckBox(tr("True &Names"), this)),
      threadedCheck_(new QCheckBox(tr("&threaded Calkculation"), this)),
      screenCheck_(new QCheckBox(tr("Display screen coordinates"), this)) {
  auto* reorganize = new QPushButton(tr("&Reorganize Document"), this);
  trueNames_->setWhatsThis(tr("The views show objects' full names; off, their short names."));
  threadedCheck_->setWhatsThis(tr("Calculations run beside the window, which stays usable meanwhile."));
  screenCheck_->setWhatsThis(
      tr("The status bar shows the mouse's position in screen pixels instead of coordinates."));
  reorganize->setWhatsThis(tr("Numbers the stations and the points anew, after asking for each."));
  auto* layout = new QVBoxLayout(this);
  for (QCheckBox* check : {trueNames_, threadedCheck_, screenCheck_}) {
    layout->addWidget(check);
    // setChecked does not emit clicked, so filling the boxes in DoDataExchange reports no change.
    connect(check, &QCheckBox::clicked, this, &PropPage::OnChange);
  }
  layout->addWidget(reorganize, 0, Qt::AlignLeft);
  layout->addStretch();
  connect(reorganize, &QPushButton::clicked, this, [this] { document_.ReorganizeDocument(); });
}

void TestPage::Refresh() {
  trueNamesOn_ = block_.trueNames;
  threaded_ = *CVeskDoc::GetThreadedCalculation();
  const int* options = DisplayOptions();
  screenCoordinates_ = options ? *options : 0;
  LoadControls();
  if (AppView* view = FindView(&document_, 0)) view->UpdatePosition();
}

bool TestPage::OnApply() {
  if (!PropPage::OnApply()) return false;
  block_.trueNames = trueNamesOn_;
  *CVeskDoc::GetThreadedCalculation() = threaded_;
  if (int* options = DisplayOptions()) *options = screenCoordinates_;
  return EndApply(0);
}

void TestPage::DoDataExchange(Exchange direction) {
  if (direction == Exchange::toControls) {
    trueNames_->setChecked(trueNamesOn_ != 0);
    threadedCheck_->setChecked(threaded_ != 0);
    screenCheck_->setChecked(screenCoordinates_ != 0);
    return;
  }
  trueNamesOn_ = trueNames_->isChecked() ? 1 : 0;
  threaded_ = threadedCheck_->isChecked() ? 1 : 0;
  screenCoordinates_ = screenCheck_->isChecked() ? 1 : 0;
}

// Null when FindView yields no CVeskView; Refresh then shows the switch as off, and OnApply leaves
// the option unwritten.
int* TestPage::DisplayOptions() const {
  auto* view = dynamic_cast<CVeskView*>(FindView(&document_, 0));
  return view ? view->GetDisplayOptions() : nullptr;
}

}  // namespace vesk
