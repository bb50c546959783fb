#pragma once

#include <vector>

#include "vesk/ui/PropSheet.h"

namespace vesk {

class ParameterBlock;
class PlayGround;
class VeskItem;
class VeskItemPage;

// The item property sheet: one "Standard deviations" page editing the
// selected items at once, captioned with its parent's caption and the count
// of objects or observations. It shares its remembered page with the
// settings sheet.
class VeskItemPropSheet : public PropSheet {
public:
  // `items` are borrowed and not empty; `block` gives the default models and
  // the unit; with `load` the page starts from the first observation's
  // components.
  VeskItemPropSheet(std::vector<VeskItem*> items, bool load, ParameterBlock& block,
                    QWidget* parent = nullptr);

  void Refresh(void* context) override;
  int* LastPageIndex() override;

  VeskItemPage* ItemPage() const { return page_; }

private:
  std::vector<VeskItem*> items_;
  VeskItemPage* page_;
};

// Runs the sheet modally on the items, with the frame's block (null: the
// current document's, or the global block without a document). True when it
// ended with OK or anything was applied.
bool RunVeskItemPropSheet(const std::vector<VeskItem*>& items, PlayGround* frame, bool load,
                          QWidget* parent);

}  // namespace vesk
