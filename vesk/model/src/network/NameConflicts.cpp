#include "vesk/model/network/NameConflicts.h"

#include <algorithm>

#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/ItemNames.h"
#include "vesk/model/network/NameIndex.h"

namespace vesk {
namespace {

ConflictChooser* installedChooser = nullptr;

std::string PrefixOf(const VeskItem& item) { return NamePrefix(item.GetShortName()); }

// Runs the dialog; a dialog ended unshown by a remembered answer counts as OK.
bool RunDialog(ConflictDialog& dialog) {
  if (!dialog.OnInitDialog()) return true;
  if (installedChooser) return installedChooser->Choose(dialog);
  dialog.OnChoice(choiceAppendNumber);
  dialog.OnApply();
  return true;
}

}  // namespace

bool ConflictRegistry::IsDropped(const VeskItem* item) const {
  return item && std::any_of(droppedItems.begin(), droppedItems.end(),
                             [item](const auto& dropped) { return dropped.get() == item; });
}

ConflictRegistry& Conflicts() {
  static ConflictRegistry registry;
  return registry;
}

void SetConflictChooser(ConflictChooser* chooser) { installedChooser = chooser; }

ConflictDialog::ConflictDialog(const std::string& conflictingName)
    : name_(conflictingName), prefix_(NamePrefix(conflictingName).substr(0, conflictPrefixWidth)) {}

bool ConflictDialog::OnInitDialog() {
  ConflictRegistry& registry = Conflicts();
  const auto found = registry.conflictChoices.find(NamePrefix(name_));
  if (found != registry.conflictChoices.end()) {
    if (found->second.applyAll) return false;
    registry.lastChoice = found->second.choice;
    if (registry.lastChoice == choiceChangePrefix) prefix_ = found->second.newPrefix;
  } else if (registry.lastChoice == choiceChangePrefix || registry.lastChoice == 0) {
    registry.lastChoice = choiceAppendNumber;
  }
  applyEnabled_ = registry.lastChoice != choiceChangePrefix || !prefix_.empty();
  return true;
}

void ConflictDialog::OnChoice(int button) {
  Conflicts().lastChoice = button;
  if (button == choiceChangePrefix)
    OnPrefixChange(prefix_);
  else
    applyEnabled_ = true;
}

void ConflictDialog::OnPrefixChange(const std::string& text) {
  prefix_ = text.substr(0, conflictPrefixWidth);
  applyEnabled_ = !prefix_.empty();
  Conflicts().lastChoice = choiceChangePrefix;
}

void ConflictDialog::OnApply() {
  Conflicts().lastApplyAll = 0;
  StoreChoice();
}

void ConflictDialog::OnApplyToAll() {
  Conflicts().lastApplyAll = 1;
  StoreChoice();
}

void ConflictDialog::OnCancel() { Conflicts().lastChoice = 0; }

void ConflictDialog::StoreChoice() {
  ConflictRegistry& registry = Conflicts();
  const bool changePrefix = registry.lastChoice == choiceChangePrefix;
  registry.conflictChoices[NamePrefix(name_)] = {registry.lastChoice, registry.lastApplyAll,
                                                 changePrefix ? prefix_ : std::string()};
}

bool AddObjectsResolvingConflicts(std::unique_ptr<VeskItem>& item, const NameSet& names, bool ask) {
  bool free = NextFreeName(*item, names, ask) != 0;
  if (!free && ask) {
    ConflictDialog dialog(item->GetShortName());
    const bool accepted = RunDialog(dialog);
    ConflictRegistry& registry = Conflicts();
    const auto answer = registry.conflictChoices.find(PrefixOf(*item));
    if (!accepted || answer == registry.conflictChoices.end()) {
      item.reset();
      throw ConflictCancelled();
    }
    if (answer->second.choice == choiceDrop) {
      registry.droppedItems.push_back(std::move(item));
      return false;
    }
    if (answer->second.choice == choiceChangePrefix) {
      ReplaceNamePrefix(*item, answer->second.newPrefix);
      if (NextFreeName(*item, names, true) == 0) NextFreeName(*item, names, false);
    } else {
      NextFreeName(*item, names, false);
    }
    free = true;
  }
  if (free && item->name.empty()) item->name = item->GetShortName();
  return free;
}

bool AddObjectsResolvingConflicts(std::unique_ptr<VeskItem>& item,
                                  const std::vector<VeskItem*>& list, bool ask) {
  return AddObjectsResolvingConflicts(item, ListNames(list), ask);
}

void ClearObservationRegistries() { Conflicts().conflictChoices.clear(); }

void DeletePendingObservations() { Conflicts().droppedItems.clear(); }

}  // namespace vesk
