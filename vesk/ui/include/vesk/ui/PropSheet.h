#pragma once

#include <vector>

#include <QDialog>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace vesk {

class PropPage;

// The base of the application's property sheets: a dialog of tabbed pages
// with OK, Cancel and Apply, captioned with the application's title. It
// opens with its bottom-right corner on its parent window's (as near as the
// screen allows, and large enough for its page), refills itself
// from its context (Refresh) when it first shows, and can remember per sheet
// class which page was active last (LastPageIndex). After an Apply that
// wrote anything, "Cancel" reads "Close". The pages belong to the sheet.
// Opened while the current document is locked, it only shows: its pages
// take no input, it says why, and only "Close" remains.
class PropSheet : public QDialog {
public:
  explicit PropSheet(QWidget* parent = nullptr);

  // The page is added as the last tab and owned by the sheet.
  void AddPage(PropPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  PropPage* GetPage(int index) const;
  int GetActiveIndex() const;
  void SetActivePage(int index);
  // The text of the page's tab.
  void SetPageTitle(const PropPage& page, const QString& text);

  // What the sheet works on, given by the derived sheet; opaque to the base.
  void* Context() const { return context_; }
  // Refills the title and the pages from a context; the base does nothing.
  virtual void Refresh(void* /*context*/) {}
  // The class's variable holding the page active when a sheet of the class
  // was last deactivated: -1 none yet, below -1 no memory (the base's).
  virtual int* LastPageIndex();

  // The Apply button: every page that exists applies; when one refuses it
  // becomes current and the rest do not apply. Apply is greyed when all
  // applied; "Cancel" reads "Close" once anything was applied. Whether all
  // pages applied.
  virtual bool OnApply();
  // True once a page wrote into the model in this sheet's life: the changes
  // stay even if the sheet is cancelled afterwards.
  bool AppliedAny() const { return appliedAny_; }
  // A page's changed state: Apply is available while any page is changed.
  void SetPageChanged(const PropPage& page, bool changed);
  // Called by a page's EndApply.
  void PageApplied(const PropPage& page);
  // Without OK, Cancel and Apply, as a sheet hosted in a frame shows.
  void HideButtons();

  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;
  QPushButton* ApplyButton() const;

  // OK applies and closes only when every page applied; Cancel tells every
  // page that exists.
  void accept() override;
  void reject() override;

protected:
  void SetContext(void* context) { context_ = context; }
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // First showing: refreshed, and once its page is shown placed on the
  // parent's corner.
  void OnInitDialog();
  void PlaceOnParentCorner();
  // The pages for reading only, the reason above the buttons.
  void ShowReadOnly(const QString& reason);
  void RememberActivePage();
  void RestoreRememberedPage();
  void ActivateCurrentPage();
  bool ApplyPages();
  void UpdateApplyButton();

  QTabWidget* tabs_;
  QDialogButtonBox* buttons_;
  std::vector<PropPage*> pages_;
  std::vector<const PropPage*> changedPages_;
  void* context_ = nullptr;
  bool initialised_ = false;
  // Activated once: the window system has framed it.
  bool framed_ = false;
  bool appliedAny_ = false;
  bool readOnly_ = false;
};

}  // namespace vesk
