#pragma once

#include <memory>
#include <string>
#include <utility>

#include <QComboBox>

namespace vesk {

class RecentItemList;

// An editable combo box whose list holds the texts used most recently, kept
// in the application's profile: the box is given its section, the format of
// its value names (with one "%d" for the entry's number) and its maximum
// size, then loads its list and shows it. A confirmed text is added at the
// top; the list is saved when the box goes, and after each addition when
// asked to. Failures show only in trace lines and in the results.
class CMRUComboBox : public QComboBox {
public:
  explicit CMRUComboBox(QWidget* parent = nullptr);
  // Saves the list when asked to save on destroy (the default).
  ~CMRUComboBox() override;
  CMRUComboBox(const CMRUComboBox&) = delete;
  CMRUComboBox& operator=(const CMRUComboBox&) = delete;

  void SetMRURegKey(const std::string& section);
  // False, with the format kept, when the text holds no "%d".
  bool SetMRUValueFormat(const std::string& format);
  // A size below 1 changes nothing and gives -1; otherwise a new list keeps
  // the newest entries that fit, and the result is the previous maximum (0
  // when there was no list yet, -1 when no list could be made).
  int SetMaxMRUSize(int size);
  const std::string& GetMRURegKey() const { return section_; }
  const std::string& GetMRUValueFormat() const { return valueFormat_; }
  int GetMaxMRUSize() const { return maxSize_; }
  // Each returns the option's previous value.
  bool SetSaveOnDestroy(bool on) { return std::exchange(saveOnDestroy_, on); }
  bool SetSaveOnAdd(bool on) { return std::exchange(saveOnAdd_, on); }
  bool SetRefreshOnAdd(bool on) { return std::exchange(refreshOnAdd_, on); }

  // Puts the text at the top of the list (making the list first when there
  // is none); false when no list can be made.
  bool AddToMRU(const std::string& text);
  // A new list, then the profile's entries in it.
  bool LoadMRU();
  // Writes the list to the profile, under the section and value names set
  // last; false without a list or without valid settings.
  bool SaveMRU();
  // The box's list shows the entries, newest first; its edit text stays.
  void RefreshCtrl();
  // Drops every entry; the profile is untouched until the next save.
  void ClearMRU();
  // Whether section, value format and maximum size are set and valid; each
  // fault is traced.
  bool VerifyMRUParams() const;
  // A new list with the present settings that keeps the newest entries of
  // the old one; false, with the old list kept, when the settings are not
  // valid.
  bool AllocNewMRU();

private:
  std::unique_ptr<RecentItemList> list_;
  std::string section_;
  std::string valueFormat_;
  int maxSize_ = 10;
  bool saveOnDestroy_ = true;
  bool saveOnAdd_ = false;
  bool refreshOnAdd_ = false;
  bool parametersChanged_ = false;
};

}  // namespace vesk
