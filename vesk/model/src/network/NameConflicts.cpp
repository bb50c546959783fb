/*
 * Settles what happens when an added object's short name is already held by another.
 * AddObjectsResolvingConflicts tests the name and, when asked to, runs a ConflictDialog, then
 * reads the answer back from the shared ConflictRegistry, filed by name prefix, and drops or
 * renames the object. Each rename, cut or omission is noted there, to be worded by
 * DescribeNameChange or summed up by ShowNameChanges. Dropped objects stay alive in the registry
 * until DeletePendingObservations, because IsDropped recognises them by address.
 */
#include "vesk/model/network/NameConflicts.h"

#include <algorithm>

#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/ItemNames.h"
#include "vesk/model/network/NameIndex.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// Not owned. While null, conflicts are answered by appending a number, without asking.
ConflictChooser* installedChooser = nullptr;

std::string PrefixOf(const VeskItem& item) { return NamePrefix(item.GetShortName()); }

// The name the item was shown by when it came with the short name: its long
// name, or that short name (without a long name, or shown by short names).
// Only short names are changed by the renaming.
std::string ShownBefore(const VeskItem& item, const std::string& shortName) {
  // Compared with the current short name, since the item may be renamed by now: an item that came
  // as "P1", is now "P2" and has no long name yields "P1".
  const std::string shown = item.GetName(0);
  return shown.empty() || shown == item.GetShortName() ? shortName : shown;
}

// The name an item was given, as its file gives it: its long name, or its
// short name without one.
std::string GivenName(const VeskItem& item) { return item.name.empty() ? item.GetShortName() : item.name; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

// Only a repeated plain cut is suppressed; renames and omissions are recorded each time they
// occur.
void NoteChange(NameChange change) {
  std::vector<NameChange>& changes = Conflicts().nameChanges;
  // Moved on into the document, the parallel import's objects are added twice.
  if (change.IsCut() && change.after == change.cutTo &&
      std::find(changes.begin(), changes.end(), change) != changes.end())
    return;
  changes.push_back(std::move(change));
}

// Runs the dialog; a dialog ended unshown by a remembered answer counts as OK.
bool RunDialog(ConflictDialog& dialog) {
  if (!dialog.OnInitDialog()) return true;
  if (installedChooser) return installedChooser->Choose(dialog);
  // Goes through the same handlers as a user would, so that an answer is stored for the caller to
  // find. OnApply covers this conflict only, so the next one with the prefix comes here again.
  dialog.OnChoice(choiceAppendNumber);
  dialog.OnApply();
  return true;
}

}  // namespace

bool ConflictRegistry::IsDropped(const VeskItem* item) const {
  return item && std::any_of(droppedItems.begin(), droppedItems.end(),
                             [item](const auto& dropped) { return dropped.get() == item; });
}

// The pointer leads into the registry: it ends with ClearObservationRegistries, and a later answer
// for the same prefix overwrites what it shows.
const ConflictChoice* ConflictRegistry::AnswerFor(const std::string& prefix) const {
  const auto found = conflictChoices.find(prefix);
  return found == conflictChoices.end() ? nullptr : &found->second;
}

ConflictRegistry& Conflicts() {
  static ConflictRegistry registry;
  return registry;
}

void SetConflictChooser(ConflictChooser* chooser) { installedChooser = chooser; }

// The replacement prefix starts as the present one, cut to the width allowed. Answers are still
// filed under the uncut prefix of the name.
ConflictDialog::ConflictDialog(const std::string& conflictingName, std::string note)
    : name_(conflictingName),
      note_(std::move(note)),
      prefix_(NamePrefix(conflictingName).substr(0, conflictPrefixWidth)) {}

// Returns false when an earlier answer applies to all conflicts of this prefix, so nothing needs
// to be shown. Otherwise it preselects the earlier answer for the prefix, or else the last choice
// made for another one.
bool ConflictDialog::OnInitDialog() {
  ConflictRegistry& registry = Conflicts();
  if (const ConflictChoice* found = registry.AnswerFor(NamePrefix(name_))) {
    if (found->applyAll) return false;
    registry.lastChoice = found->choice;
    if (registry.lastChoice == choiceChangePrefix) prefix_ = found->newPrefix;
  } else if (registry.lastChoice == choiceChangePrefix || registry.lastChoice == 0) {
    // A new prefix given for other names does not carry over, and 0 is what a cancelled dialog
    // leaves; both start again at appending a number.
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

// Giving a prefix also selects that choice. An empty one disables applying, as there would be
// nothing to put in place of the old.
void ConflictDialog::OnPrefixChange(const std::string& text) {
  prefix_ = text.substr(0, conflictPrefixWidth);
  applyEnabled_ = !prefix_.empty();
  Conflicts().lastChoice = choiceChangePrefix;
}

void ConflictDialog::OnApply() {
  // Set before StoreChoice, which copies it into the answer.
  Conflicts().lastApplyAll = 0;
  StoreChoice();
}

void ConflictDialog::OnApplyToAll() {
  Conflicts().lastApplyAll = 1;
  StoreChoice();
}

// Stores no answer for the prefix; the caller learns of the cancelling from the chooser's result.
void ConflictDialog::OnCancel() { Conflicts().lastChoice = 0; }

void ConflictDialog::StoreChoice() {
  ConflictRegistry& registry = Conflicts();
  const bool changePrefix = registry.lastChoice == choiceChangePrefix;
  const ConflictChoice answer{registry.lastChoice, registry.lastApplyAll,
                              changePrefix ? prefix_ : std::string()};
  registry.conflictChoices[NamePrefix(name_)] = answer;
}

// Returns true when the item can be added under the name it now has. A dropped item has moved to
// the registry and leaves the pointer empty; a cancelled dialog destroys the item and throws
// ConflictCancelled.
bool AddObjectsResolvingConflicts(std::unique_ptr<VeskItem>& item, const NameSet& names, bool ask) {
  // Kept from the start, as the renaming below overwrites it and the change notes need both names.
  const std::string shortName = item->GetShortName();
  // An import says so when it cuts a name; a cut name stays as given.
  const std::string cutFrom = ask && IsShortNameCut(*item) ? item->name : std::string();
  // Reads the item when called, so it must run before the item is moved away. Only a cut name
  // fills in the short name and its holder.
  const auto change = [&](std::string after, std::string heldBy) {
    if (cutFrom.empty()) return NameChange{ShownBefore(*item, shortName), std::move(after)};
    return NameChange{cutFrom, std::move(after), shortName, std::move(heldBy)};
  };
  bool free = NextFreeName(*item, names, ask) != 0;
  std::string heldBy;
  if (!free && ask) {
    const VeskItem* holder = names.Holder(shortName, item.get());
    heldBy = holder ? GivenName(*holder) : std::string();
    ConflictDialog dialog(shortName, cutFrom.empty() ? std::string()
                                                     : FormatModelString(vesk_resources::IDS_CUT_NAME_HELD,
                                                                         {cutFrom, shortName, heldBy}));
    const bool accepted = RunDialog(dialog);
    ConflictRegistry& registry = Conflicts();
    // The dialog filed its answer under the prefix of the same short name, so the item must not be
    // renamed before this lookup.
    const ConflictChoice* answer = registry.AnswerFor(PrefixOf(*item));
    if (!accepted || !answer) {
      item.reset();
      throw ConflictCancelled();
    }
    if (answer->choice == choiceDrop) {
      NoteChange(change({}, heldBy));
      // Kept rather than destroyed, so that observations arriving later can be seen to end at a
      // dropped object.
      registry.droppedItems.push_back(std::move(item));
      return false;
    }
    if (answer->choice == choiceChangePrefix) {
      ReplaceNamePrefix(*item, answer->newPrefix);
      // The name under the new prefix stays if it is free; only when this test returns 0 is
      // another number looked for.
      if (NextFreeName(*item, names, true) == 0) NextFreeName(*item, names, false);
    } else {
      NextFreeName(*item, names, false);
    }
    free = true;
  }
  // Also catches a rename made without asking by the first NextFreeName.
  if (item->GetShortName() != shortName) {
    NoteChange(change(item->GetShortName(), heldBy));
    // Shown by the long name it came with, an imported object would still
    // look like the one whose name it could not have; a long name that only
    // shares its cut with another is its own.
    if (ask && (cutFrom.empty() || EqualIgnoringCase(cutFrom, heldBy))) item->name = item->GetShortName();
  } else if (!cutFrom.empty()) {
    // The name was cut but not taken: equal `after` and `cutTo` mark this case for the texts
    // below.
    NoteChange(change(shortName, {}));
  }
  if (free && item->name.empty()) item->name = item->GetShortName();
  return free;
}

// Searches the list anew for each name tried, whereas a caller with a NameIndex can pass that
// instead.
bool AddObjectsResolvingConflicts(std::unique_ptr<VeskItem>& item,
                                  const std::vector<VeskItem*>& list, bool ask) {
  return AddObjectsResolvingConflicts(item, ListNames(list), ask);
}

// Leaves the dropped items alone, as IsDropped may still be asked about them.
void ClearObservationRegistries() {
  ConflictRegistry& registry = Conflicts();
  registry.conflictChoices.clear();
  registry.nameChanges.clear();
}

void DeletePendingObservations() { Conflicts().droppedItems.clear(); }

// A cut name has three outcomes, told apart by `after`: equal to `cutTo` it was only cut, empty it
// was left out, anything else is its new name. An uncut name has just the last two.
std::string DescribeNameChange(const NameChange& change) {
  if (change.IsCut()) {
    if (change.after == change.cutTo)
      return FormatModelString(vesk_resources::IDS_NAME_CUT, {change.before, change.cutTo});
    if (change.after.empty())
      return FormatModelString(vesk_resources::IDS_CUT_NAME_HELD_LEFT_OUT, {change.before, change.cutTo, change.heldBy});
    return FormatModelString(vesk_resources::IDS_CUT_NAME_HELD_RENAMED,
                             {change.before, change.cutTo, change.heldBy, change.after});
  }
  if (change.after.empty()) return FormatModelString(vesk_resources::IDS_NAME_TAKEN_LEFT_OUT, {change.before});
  return FormatModelString(vesk_resources::IDS_NAME_TAKEN_RENAMED, {change.before, change.after});
}

void ShowNameChanges() {
  // A status bar line has room for a few.
  constexpr std::size_t named = 4;
  const std::vector<NameChange>& changes = Conflicts().nameChanges;
  if (changes.empty()) return;
  std::string list;
  bool cut = false;
  for (std::size_t i = 0; i < std::min(changes.size(), named); ++i) {
    if (!list.empty()) list += ", ";
    const NameChange& change = changes[i];
    cut = cut || change.IsCut();
    // An empty `after` is tested first: an uncut change has no `cutTo` either, and the second test
    // would take an omission for a cut.
    list += change.after.empty()            ? FormatModelString(vesk_resources::IDS_NAME_LEFT_OUT, {change.before})
            : change.after == change.cutTo ? FormatModelString(vesk_resources::IDS_NAME_CUT_BRIEF, {change.before, change.after})
                                           : FormatModelString(vesk_resources::IDS_NAME_NOW, {change.before, change.after});
  }
  // With six changes, four are named and the rest appear as 2 more.
  if (changes.size() > named)
    list += FormatModelString(vesk_resources::IDS_NAMES_MORE, {std::to_string(changes.size() - named)});
  ShowStatusMessage(cut ? vesk_resources::IDS_NAMES_CUT_OR_TAKEN : vesk_resources::IDS_NAMES_TAKEN, list);
}

}  // namespace vesk
