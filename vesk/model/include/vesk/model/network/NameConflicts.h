#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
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

// A name the conflict handling gave an object in place of the one it came
// with: the name it was shown by before (its long name, or its short name
// without one) and the new one. An empty `after`: the user dropped it.
// Where the short name the object came with was its long name cut to the
// short name's width, `before` is the long name, `cutTo` that short name
// and `heldBy` the name (long, as its file gives it) of the item that holds
// it already, if any; an imported object cut without conflict is a change
// of its own, `after` then equal to `cutTo`.
struct NameChange {
  NameChange(std::string before, std::string after, std::string cutTo = {}, std::string heldBy = {})
      : before(std::move(before)), after(std::move(after)), cutTo(std::move(cutTo)), heldBy(std::move(heldBy)) {}

  std::string before;
  std::string after;
  std::string cutTo;
  std::string heldBy;

  bool IsCut() const { return !cutTo.empty(); }
  bool operator==(const NameChange&) const = default;
};

// Thrown when the user cancels the conflict dialog: the running import or
// paste ends, and its caller takes back what it added.
class ConflictCancelled : public std::runtime_error {
 public:
  ConflictCancelled() : std::runtime_error("adding objects cancelled") {}
};

// The remembered answers, the dropped items and the changed names of the
// running import or paste, and the last answer of the program run. One per
// process.
struct ConflictRegistry {
  std::map<std::string, ConflictChoice> conflictChoices;
  std::vector<std::unique_ptr<VeskItem>> droppedItems;
  // In the order they happened.
  std::vector<NameChange> nameChanges;
  int lastChoice = 0;
  int lastApplyAll = 0;

  bool IsDropped(const VeskItem* item) const;
  // The answer remembered for the prefix; null for none.
  const ConflictChoice* AnswerFor(const std::string& prefix) const;
};
ConflictRegistry& Conflicts();

// The state of the conflict dialog behind whatever shows it: which answer is
// checked, the prefix edit, and whether the two apply buttons are enabled.
class ConflictDialog {
 public:
  // `note`: what the dialog says beyond the name, such as the long names of
  // two objects whose names were cut to the same short name.
  explicit ConflictDialog(const std::string& conflictingName, std::string note = {});

  // False when a remembered "apply to all" answer ends the dialog unshown.
  bool OnInitDialog();
  void OnChoice(int button);
  void OnPrefixChange(const std::string& text);
  void OnApply();
  void OnApplyToAll();
  void OnCancel();

  const std::string& Name() const { return name_; }
  const std::string& Note() const { return note_; }
  const std::string& Prefix() const { return prefix_; }
  int CheckedChoice() const { return Conflicts().lastChoice; }
  bool ApplyEnabled() const { return applyEnabled_; }
  bool FocusOnApplyToAll() const { return Conflicts().lastApplyAll != 0; }

 private:
  void StoreChoice();

  std::string name_;
  std::string note_;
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
// Asked about, a renamed item's long name becomes its new short name, so the
// name it is shown by is new as well, unless its short name was cut from a
// long name that differs from the long name of the item holding it: that
// long name stays. Every change joins the registry's name changes; asked
// about (an import), so does a short name cut from the long name.
// A dropped item moves into the registry's dropped items (a name change
// without a new name); Cancel deletes it and throws ConflictCancelled; no
// free name that fits throws VeskException noFreeName (the item stays with
// the caller, unchanged).
bool AddObjectsResolvingConflicts(std::unique_ptr<VeskItem>& item, const NameSet& names, bool ask);
bool AddObjectsResolvingConflicts(std::unique_ptr<VeskItem>& item,
                                  const std::vector<VeskItem*>& list, bool ask);
// Forgets the remembered answers and the name changes; called before an
// import or paste.
void ClearObservationRegistries();
// Deletes the dropped items; called after an import or paste.
void DeletePendingObservations();

// A name change as the user reads it: "The name 'P05' is taken: added as
// 'P10'", or that the object was left out; for a cut name, to which short
// name it was cut and who holds that.
std::string DescribeNameChange(const NameChange& change);
// The name changes of the running import or paste in the status bar, in
// one line: the first few, then how many more. Nothing without any.
void ShowNameChanges();

}  // namespace vesk
