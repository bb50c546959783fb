/*
 * Keeps the recently used texts of an editable combo box in a list stored under a section and a
 * numbered value format. The setters for these two just mark the parameters as changed; loading,
 * or the next save, then builds a new list under them. AddToMRU creates the list when there is
 * none yet, and the box itself shows changes once RefreshCtrl has copied the entries into it.
 */
#include "vesk/app/MRUComboBox.h"

#include <algorithm>
#include <vector>

#include "shared/util_trace.h"
#include "vesk/app/RecentFileList.h"

namespace vesk {
namespace {

void Trace(const std::string& text) { DebugOutput("CMRUComboBox -- " + text + "\n"); }

}  // namespace

CMRUComboBox::CMRUComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // The list keeps its own order; typed texts join it through AddToMRU.
  setInsertPolicy(QComboBox::NoInsert);
}

CMRUComboBox::~CMRUComboBox() {
  if (saveOnDestroy_ && !SaveMRU())
    Trace("Warning - SaveMRU() in destructor failed. MRU was not saved.");
}

void CMRUComboBox::SetMRURegKey(const std::string& section) {
  section_ = section;
  parametersChanged_ = true;
}

bool CMRUComboBox::SetMRUValueFormat(const std::string& format) {
  if (format.find("%d") == std::string::npos) {
    Trace("SetMRUValueFormat() returning FALSE - argument didn't contain \"%d\"");
    return false;
  }
  valueFormat_ = format;
  parametersChanged_ = true;
  return true;
}

int CMRUComboBox::SetMaxMRUSize(int size) {
  if (size < 1) return -1;
  // A return of 0 means there was no list before, and -1 means failure; replacing a list of 10 by
  // one of 5 returns 10.
  const int previous = list_ ? maxSize_ : 0;
  maxSize_ = size;
  if (!AllocNewMRU()) {
    Trace("SetMaxMRUSize() failed - couldn't allocate new CRecentFileList.");
    return -1;
  }
  return previous;
}

bool CMRUComboBox::VerifyMRUParams() const {
  bool valid = true;
  if (section_.empty()) {
    Trace("VerifyMRUParams() - registry key name not set.");
    valid = false;
  }
  if (valueFormat_.empty()) {
    Trace("VerifyMRUParams() - registry value format not set.");
    valid = false;
  } else if (valueFormat_.find("%d") == std::string::npos) {
    Trace("VerifyMRUParams() - registry value format doesn't contain \"%d\"");
    valid = false;
  }
  if (maxSize_ <= 0) {
    Trace("VerifyMRUParams() - max MRU size is set to <= 0");
    valid = false;
  }
  return valid;
}

bool CMRUComboBox::AllocNewMRU() {
  if (!VerifyMRUParams()) {
    Trace("AllocNewMRU() returning FALSE - MRU list params invalid or not set.");
    return false;
  }
  // The entries outlive the old list, cut to the new size: of 10 entries, the first 4 are carried
  // over when the size is now 4.
  std::vector<std::string> kept;
  if (list_) {
    const std::size_t count = std::min(static_cast<std::size_t>(maxSize_), list_->Entries().size());
    kept.assign(list_->Entries().begin(), list_->Entries().begin() + static_cast<std::ptrdiff_t>(count));
  }
  list_ = std::make_unique<RecentItemList>(section_, valueFormat_, static_cast<std::size_t>(maxSize_));
  // Oldest first, so that the order stays.
  for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry) list_->Add(*entry);
  parametersChanged_ = false;
  return true;
}

bool CMRUComboBox::AddToMRU(const std::string& text) {
  if (!list_ && !AllocNewMRU()) {
    Trace("AllocNewMRU() failed in AddToMRU().");
    return false;
  }
  list_->Add(text);
  if (refreshOnAdd_) RefreshCtrl();
  if (saveOnAdd_) SaveMRU();
  return true;
}

bool CMRUComboBox::LoadMRU() {
  // A new list is made even if one exists, so that a section or format set since then applies to
  // the reading.
  if (!AllocNewMRU()) {
    Trace("AllocNewMRU() failed in LoadMRU().");
    return false;
  }
  list_->ReadList();
  return true;
}

bool CMRUComboBox::SaveMRU() {
  if (!list_) {
    Trace("SaveMRU failed - no CRecentFileList created.");
    return false;
  }
  // An existing list shows that the parameters were valid when it was made; the section may have
  // been set to an empty text since.
  if (!VerifyMRUParams()) {
    Trace("SaveMRU() failed - params not set.");
    return false;
  }
  // The entries go under the section and value names set last.
  if (parametersChanged_ && !AllocNewMRU()) {
    Trace("SaveMRU failed - couldn't reallocate CRecentFileList with new MRU params.");
    return false;
  }
  list_->WriteList();
  return true;
}

void CMRUComboBox::RefreshCtrl() {
  if (!list_) return;
  // Clearing and refilling the items changes the edit field as well, so what the user has typed is
  // put back at the end.
  const QString text = currentText();
  clear();
  for (const std::string& entry : list_->Entries()) addItem(QString::fromStdString(entry));
  setEditText(text);
}

void CMRUComboBox::ClearMRU() {
  if (!list_) return;
  // From the back, so that a removal does not shift the indices still to come: three entries go as
  // 2, 1, 0.
  for (std::size_t i = list_->Entries().size(); i-- > 0;) list_->Remove(i);
}

}  // namespace vesk
