#pragma once

#include <map>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "PageInputs.h"
#include "brevic_viewer/PropertyPage.h"
#include "com/object.h"
#include "com/ptr.h"

namespace brevic_viewer {

// What both pages share: the page's object among the frame's objects, a
// private working copy of it that the page shows and edits, the text edits
// waiting for Apply (by key path), and the dirty state.
class PageBase : public com::Object<IPropertyPage> {
public:
  HRESULT SetPageSite(PageSite* site) override;
  HRESULT SetObjects(ULONG count, IUnknown** objects) override;
  HRESULT Activate(QWidget* parent, QWidget** page) override;
  HRESULT Deactivate() override;
  HRESULT GetTitle(BSTR* title) override;
  HRESULT IsPageDirty() override;

  int sequence() const { return sequence_; }
  IUnknown* workingCopy() const { return working_.get(); }
  const std::map<std::string, std::string>& pendingEdits() const { return pending_; }

protected:
  explicit PageBase(PageClassState& state);
  ~PageBase() override;

  virtual QWidget* createWidget(QWidget* parent) = 0;
  // Shows the working copy once the widget exists.
  virtual HRESULT showObject(IUnknown* working) = 0;

  const PageInput* input() const { return state_.input(sequence_); }
  bool editable() const;
  bool showsMetaKeys() const;
  bool dirty() const { return dirty_; }
  // Only an editable page becomes dirty.
  void setDirty(bool dirty);
  void recordEdit(const std::string& path, const std::string& text);
  // Writes the edits into the working copy (asking about text that does not
  // convert) and then replaces the page's object's own fields with the
  // working copy's. The object stays as it was when any step fails.
  HRESULT applyEdits();

private:
  void applyPendingToWorkingCopy();
  void replaceObjectContents();

  PageClassState& state_;
  int sequence_;
  PageSite* site_ = nullptr;
  std::vector<com::ComPtr<IUnknown>> objects_;
  com::ComPtr<IUnknown> working_;
  std::map<std::string, std::string> pending_;
  bool dirty_ = false;
  QPointer<QWidget> widget_;
};

}  // namespace brevic_viewer
