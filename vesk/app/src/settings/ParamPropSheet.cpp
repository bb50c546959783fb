/*
 * Assembles the settings sheet from its pages, all working on one parameter block, and runs it as
 * a modal dialog. The display page's unit changes are passed on to the items page.
 */
#include "vesk/app/settings/ParamPropSheet.h"

#include "vesk/app/settings/DisplayPage.h"
#include "vesk/app/settings/MiscellPage.h"
#include "vesk/app/settings/ProjectPage.h"
#include "vesk/app/settings/TestPage.h"
#include "vesk/app/sheets/VeskItemPage.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace vesk {

namespace {

ParameterBlock& BlockOf(CVeskDoc* document) {
  // Without a block for the document the sheet edits the global defaults, so the pages can hold a
  // reference and need no null check.
  ParameterBlock* block = GetParameterBlock(document);
  return block ? *block : GlobalDefaultParameterBlock();
}

}  // namespace

int& SettingsSheetLastPage() {
  // Starts at -1, which is no page index; the reference lets callers store a new value.
  static int last = -1;
  return last;
}

ParamPropSheet::ParamPropSheet(QWidget* parent)
    : PropSheet(parent),
      document_(GetCurrentDocument()),
      block_(BlockOf(document_)),
      project_(new ProjectPage(block_)),
      display_(new DisplayPage(document_, block_)),
      items_(new VeskItemPage(document_, block_)),
      miscell_(new MiscellPage(block_)) {
  display_->onUnitChange = [this](int from, int to) { items_->FollowUnitChange(from, to); };
  AddPage(project_);
  AddPage(display_);
  AddPage(items_);
  AddPage(miscell_);
  // The test page needs a document to refer to, so test_ must be checked before use, as Refresh
  // does.
  if (IsTestMode() && document_) {
    test_ = new TestPage(*document_, block_);
    AddPage(test_);
  }
}

void ParamPropSheet::Refresh(void*) {
  setWindowTitle(document_ ? tr("Properties for %1").arg(QString::fromStdString(document_->GetTitle()))
                           : tr("Properties"));
  project_->Refresh();
  miscell_->Refresh();
  if (test_) test_->Refresh();
  display_->Refresh();
  items_->Refresh(true);
}

bool ParamPropSheet::OnApply() {
  const bool all = PropSheet::OnApply();
  display_->TakeSnapshot();
  return all;
}

bool RunParamPropSheet(QWidget* parent) {
  ParamPropSheet sheet(parent);
  const bool accepted = sheet.exec() == QDialog::Accepted;
  // Changes applied before the sheet was cancelled still count, so the result can be true without
  // OK.
  return accepted || sheet.AppliedAny();
}

}  // namespace vesk
