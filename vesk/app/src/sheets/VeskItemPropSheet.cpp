/*
 * Runs a modal dialog with a single VeskItemPage for the chosen items. The constructor hands the
 * page its items before refreshing it, because the page behaves differently with and without them.
 * RunVeskItemPropSheet finds the parameter block, shows the sheet and reports whether anything was
 * applied.
 */
#include "vesk/app/sheets/VeskItemPropSheet.h"

#include "vesk/app/settings/ParamPropSheet.h"
#include "vesk/app/sheets/VeskItemPage.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk_resources_strings.h"

namespace vesk {

VeskItemPropSheet::VeskItemPropSheet(std::vector<VeskItem*> items, bool load,
                                     ParameterBlock& block, QWidget* parent)
    : PropSheet(parent),
      items_(std::move(items)),
      page_(new VeskItemPage(GetCurrentDocument(), block)) {
  AddPage(page_);
  page_->SetItems(items_);
  page_->Refresh(load);
}

void VeskItemPropSheet::Refresh(void*) {
  // The first item decides the wording for the whole selection; an empty list counts as
  // observations.
  const bool objects = !items_.empty() && !items_.front()->IsObservation();
  const int counted = objects ? vesk_resources::IDS_OBJECT_COUNT
                              : vesk_resources::IDS_OBSERVATION_COUNT;
  const QString count = QString::fromStdString(ModelString(counted))
                            .replace("%d", QString::number(items_.size()));
  const CVeskDoc* document = GetCurrentDocument();
  QString prefix;
  if (parentWidget())
    prefix = parentWidget()->window()->windowTitle();
  else if (document)
    prefix = tr("Properties for %1").arg(QString::fromStdString(document->GetTitle()));
  setWindowTitle(prefix + " - " + count);
}

int* VeskItemPropSheet::LastPageIndex() { return &SettingsSheetLastPage(); }

bool RunVeskItemPropSheet(const std::vector<VeskItem*>& items, PlayGround* frame, bool load,
                          QWidget* parent) {
  // The frame is itself a parameter block and takes precedence, then the current document's block,
  // then the global defaults, so the sheet always has one to refer to.
  ParameterBlock* block = frame;
  if (!block) block = GetParameterBlock(GetCurrentDocument());
  if (!block) block = &GlobalDefaultParameterBlock();
  VeskItemPropSheet sheet(items, load, *block, parent);
  const bool accepted = sheet.exec() == QDialog::Accepted;
  // Closing with Cancel after an earlier Apply still counts, since the items have been changed by
  // then.
  return accepted || sheet.AppliedAny();
}

}  // namespace vesk
