#pragma once

#include "vesk/ui/PropSheet.h"

namespace vesk {

class CVeskDoc;
class DisplayPage;
class MiscellPage;
class ParameterBlock;
class ProjectPage;
class TestPage;
class VeskItemPage;

// The page the settings sheet (and the item property sheet) last showed:
// -1 at first.
int& SettingsSheetLastPage();

// The settings sheet: the parameter block of the current document, or the
// global default block without one, on the pages Project, Display, Standard
// deviations, Miscellaneous and, in test mode with a document, Test.
class ParamPropSheet : public PropSheet {
public:
  explicit ParamPropSheet(QWidget* parent = nullptr);

  // The title names the document; the pages reload from the block.
  void Refresh(void* context) override;
  int* LastPageIndex() override { return &SettingsSheetLastPage(); }
  // After the pages applied, Cancel and Reset return to this state.
  bool OnApply() override;

  ProjectPage* Project() const { return project_; }
  DisplayPage* Display() const { return display_; }
  VeskItemPage* Items() const { return items_; }
  MiscellPage* Miscell() const { return miscell_; }
  // Null unless the page was added.
  TestPage* Test() const { return test_; }

private:
  CVeskDoc* document_;
  ParameterBlock& block_;
  ProjectPage* project_;
  DisplayPage* display_;
  VeskItemPage* items_;
  MiscellPage* miscell_;
  TestPage* test_ = nullptr;
};

// Runs the settings sheet modally over the parent. True when it ended with OK
// or anything was applied: the model then holds changes to keep.
bool RunParamPropSheet(QWidget* parent);

}  // namespace vesk
