#pragma once

#include <chrono>

#include <QDialog>
#include <QPointer>

#include "vesk/import/DataImportDialog.h"
#include "vesk/import/ImportDialogView.h"
#include "vesk/ui/ItemGridDialog.h"

class QAction;
class QGridLayout;
class QLabel;
class QListView;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

namespace vesk {

class ImportLineModel;

// The window of an import dialog: the file's lines (multiple selection), the
// messages of the passes, "&Import", "Select &All Items" and "&Done", the
// menu, and a status bar whose right quarter holds the progress bar. It hands
// every event to its importer and shows what the importer says.
//
// While the window lives it sees every key meant for it, its controls or the
// windows it owns (the progress window, message boxes) and offers it to the
// importer's key filter first. While a pass runs it holds back the user's
// input to its own window: Esc and the close box are handed on to wait for
// the pass's end, everything else is dropped.
class ImportDialogWindow : public QDialog, public ImportDialogView {
public:
  // Borrows the importer, which must outlive the window.
  explicit ImportDialogWindow(DataImportDialog& importer, QWidget* parent = nullptr);
  ~ImportDialogWindow() override;

  // Initialises the importer (which may load its file), then runs the window
  // modally unless the initialisation ended it: IDOK for "&Done", else
  // IDCANCEL.
  int DoModal();
  // The idle update of the running dialog: the menu commands enabled as the
  // importer says. The menus also update themselves as they open.
  void IdleUpdate();

  QListView* Lines() const { return lines_; }
  QListWidget* Messages() const { return messages_; }
  QPushButton* ImportButton() const { return import_; }
  QPushButton* SelectAllButton() const { return selectAll_; }
  QPushButton* DoneButton() const { return done_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLabel* StatusLabel() const { return statusText_; }
  QProgressBar* ProgressBar() const { return progress_; }
  // The menu command with the id; null for none.
  QAction* MenuCommand(int commandId) const;
  ItemGridDialog* Details() const { return details_; }

  void reject() override;

  // ImportDialogView
  void ClearLines() override;
  int AppendLine(std::string_view text, ItemData data) override;
  int LineCount() const override;
  std::string LineText(int index) const override;
  ItemData LineData(int index) const override;
  bool IsLineSelected(int index) const override;
  void SelectLine(int index, bool selected) override;
  void DeselectAllLines() override;
  std::vector<int> SelectedLines() const override;
  int CaretLine() const override;
  void SetCaretLine(int index) override;
  void FocusLines() override;
  void ClearMessages() override;
  void AppendMessage(std::string_view text, int lineIndex) override;
  int MessageCount() const override;
  int MessageLine(int index) const override;
  bool IsShown() const override { return isVisible(); }
  std::string Title() const override;
  void SetTitle(std::string_view title) override;
  void SetImportButtonText(std::string_view text) override;
  void EnableDone(bool enabled) override;
  void ApplyLayout(bool directMode) override;
  void SetStatusText(std::string_view text) override;
  void ShowProgressBar(bool shown) override;
  void SetProgressPosition(int percent) override;
  void Repaint() override;
  bool ProcessPendingEvents() override;
  void OpenDetails() override;
  void CloseDetails() override;
  LineDetailsGrid* PlaceDetails() override;
  void EndDialog(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  class SelectionByProgram;
  void BuildMenu();
  QAction* AddCommand(QMenu& menu, const QString& text, int commandId);
  void RunCommand(int commandId);
  // Runs a call into the importer; an error it throws is shown, never
  // passed into the event loop.
  template <class Call>
  void Guarded(Call&& call);
  bool IsOwnWindow(const QObject* object) const;
  bool IsOwned(const QObject* object) const;
  void UserChangedLines();

  DataImportDialog& importer_;
  ImportLineModel* lineModel_;
  QListView* lines_;
  QListWidget* messages_;
  QPushButton* import_;
  QPushButton* selectAll_;
  QPushButton* done_;
  QPushButton* cancel_;
  QStatusBar* statusBar_;
  QLabel* statusText_;
  QProgressBar* progress_;
  QMenuBar* menuBar_;
  QVBoxLayout* ends_;  // Done and Cancel
  QGridLayout* body_;
  QPointer<ItemGridDialog> details_;
  bool directLayout_ = false;
  bool shownOnce_ = false;
  // Selection changes the importer makes are not the user's.
  int selectionByProgram_ = 0;
  std::chrono::steady_clock::time_point lastEvents_;
  std::chrono::steady_clock::time_point lastRepaint_;
};

}  // namespace vesk
