#pragma once

#include <QString>
#include <QWidget>

#include "vesk/ui/DataExchange.h"

namespace vesk {

class PropSheet;

// A page of a property sheet. Its "window" exists from the first time the
// sheet shows it: only then are its controls initialised from its members,
// and only a page that exists and was changed applies. A page applies in
// three steps: OnApply reads the controls, the derived page writes its
// members into the model, and EndApply reports to the main frame.
class PropPage : public QWidget {
public:
  explicit PropPage(const QString& title, QWidget* parent = nullptr);

  const QString& Title() const { return title_; }
  // Set by the sheet that holds the page.
  void SetSheet(PropSheet* sheet) { sheet_ = sheet; }
  PropSheet* Sheet() const { return sheet_; }

  bool IsCreated() const { return created_; }
  bool IsModified() const { return modified_; }

  // The handler for the controls' change notifications: Apply becomes
  // available and the page counts as modified.
  void OnChange();
  // False when the page was never shown or is unchanged; else the controls
  // are read into the members and the result is true. Derived pages call it
  // first, write their members when it answered true, then call EndApply. A
  // page still modified after its OnApply refused to apply.
  virtual bool OnApply();
  // Tells the main frame to refresh the views (with the rescale mode and
  // whether the page was modified), clears `modified` and the page's
  // changed state in the sheet; true.
  bool EndApply(int refreshMode);
  // The sheet was cancelled: the page forgets its changes.
  virtual void OnCancel();
  // The page counts as unchanged again, in the sheet too, without applying.
  void ClearModified();
  // Fills the controls from the members when the page exists; true.
  bool LoadControls();
  // The sheet makes the page current; the first time the page comes into
  // being (OnInitDialog).
  virtual bool OnSetActive();

protected:
  // The page's first showing: the controls take the members.
  virtual void OnInitDialog();
  // Moves the members into the controls or back.
  virtual void DoDataExchange(Exchange /*direction*/) {}

private:
  QString title_;
  PropSheet* sheet_ = nullptr;
  bool created_ = false;
  bool modified_ = false;
};

}  // namespace vesk
