/*
 * Lets the user pick one entry of a flagged list: the last flagged entry is preselected, and after
 * OK the picked one carries the flag 1.
 */
#include "data_util/ChooseItemDialog.h"

#include <vector>

#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"

ChooseItemDialog::ChooseItemDialog(ItemChoices& choices, std::string_view caption)
    : choices_(choices), caption_(caption.empty() ? "Choose Item" : caption) {}

int ChooseItemDialog::DoModal() {
  std::vector<std::string> names;
  std::size_t selected = 0;
  for (auto& [name, flag] : choices_) {
    if (flag != 0) selected = names.size();
    names.push_back(name);
    // Flags are cleared while the names are collected, so a cancelled dialog leaves none set.
    flag = 0;
  }
  if (names.empty()) return IDCANCEL;
  const std::optional<std::size_t> picked = ui::service().chooseItem(caption_, names, selected);
  if (!picked || *picked >= names.size()) return IDCANCEL;
  choices_[names[*picked]] = 1;
  return IDOK;
}
