#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk {

class NameSet;
class VeskItem;

// Answers of the conflict dialog.
inline constexpr int choiceAppendNumber = 32830;
inline constexpr int choiceChangePrefix = 32831;
inline constexpr int choiceDrop = 32832;
inline constexpr std::size_t conflictPrefixWidth = 6;

struct ConflictChoice {
  int choice = 0;
  int applyAll = 0;
  std::string newPrefix;
};

// Thrown when the user cancels the conflict dialog: the running import or
// paste ends; items added before it stay.
class ConflictCancelled : public std::runtime_error {
 public:
  ConflictCancelled() : std::runtime_error("adding objects cancelled") {}
};

// The remembered answers and the dropped items of the running import or
// paste, and the last answer of the program run. One per process.
struct ConflictRegistry {
  std::map<std::string, ConflictChoice> conflictChoices;
  std::vector<std::unique_ptr<VeskItem>> droppedItems;
  int lastChoice = 0;
  int lastApplyAll = 0;

  bool IsDropped(const VeskItem* item) const;
};
ConflictRegistry& Conflicts();

// The state of the conflict dialog behind whatever shows it: which answer is
// checked, the prefix edit, and whether the two apply buttons are enabled.
class ConflictDialog {
 public:
  explicit ConflictDialog(const std::string& conflictingName);

  // False when a remembered "apply to all" answer ends the dialog unshown.
  bool OnInitDialog();
  void OnChoice(int button);
  void OnPrefixChange(const std::string& text);
  void OnApply();
  void OnApplyToAll();
  void OnCancel();

  const std::string& Name() const { return name_; }
  const std::string& Prefix() const { return prefix_; }
  int CheckedChoice() const { return Conflicts().lastChoice; }
  bool ApplyEnabled() const { return applyEnabled_; }
  bool FocusOnApplyToAll() const { return Conflicts().lastApplyAll != 0; }

 private:
  void StoreChoice();

  std::string name_;
  std::string prefix_;
  bool applyEnabled_ = true;
};

// Shows the dialog to the user; returns false when it ended with Cancel.
class ConflictChooser {
 public:
  virtual ~ConflictChooser() = default;
  virtual bool Choose(ConflictDialog& dialog) = 0;
};
// The chooser the application installs (borrowed); null: conflicts are
// settled by appending the next free number.
void SetConflictChooser(ConflictChooser* chooser);

// Whether the item may join the list whose names are given, renaming it as
// needed. When ask is false the item always takes the next free number. A new
// prefix chosen by the user is followed by the next free number of that
// prefix when the name it gives is taken, so the name found is always free.
// A dropped item moves into the registry's dropped items; Cancel deletes it
// and throws ConflictCancelled; no free name that fits throws VeskException
// (the item stays with the caller).
bool AddObjectsResolvingConflicts(std::unique_ptr<VeskItem>& item, const NameSet& names, bool ask);
bool AddObjectsResolvingConflicts(std::unique_ptr<VeskItem>& item,
                                  const std::vector<VeskItem*>& list, bool ask);
// Forgets the remembered answers; called before an import or paste.
void ClearObservationRegistries();
// Deletes the dropped items; called after an import or paste.
void DeletePendingObservations();

}  // namespace vesk
