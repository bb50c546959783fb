/*
 * Builds a modal tabbed dialog from page objects and runs it until the user closes it.
 * RunPropertyFrame creates each page and hands it to the frame, which gives it the site and the
 * objects before activating it, and keeps only pages that produced a widget. Pages report changes
 * back through the site, which drives the Apply button; OK and Apply share one pass over the dirty
 * pages.
 */
#include "PropertyFrame.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "PageClasses.h"
#include "brevic_viewer/PropertyPage.h"
#include "com/com_bstr.h"
#include "com/ptr.h"

namespace brevic_viewer {
namespace {

class PropertyFrame : public QDialog, private PageSite {
public:
  explicit PropertyFrame(std::string_view caption) {
    setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    tabs_->setObjectName("pages");
    buttons_->setObjectName("buttons");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons_);
    applyButton()->setEnabled(false);
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
      if (applyDirtyPages()) accept();
    });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(applyButton(), &QPushButton::clicked, this, [this] { applyDirtyPages(); });
  }

  ~PropertyFrame() override {
    // Runs before the base class deletes the child widgets, so pages are deactivated while the tab
    // widget still exists.
    for (const auto& page : pages_) page->Deactivate();
  }

  HRESULT addPage(com::ComPtr<IPropertyPage> page, const std::vector<IUnknown*>& objects) {
    page->SetPageSite(this);
    std::vector<IUnknown*> list(objects);
    const HRESULT set = page->SetObjects(static_cast<ULONG>(list.size()), list.data());
    if (FAILED(set)) return set;
    QWidget* widget = nullptr;
    // S_FALSE passes the caller's FAILED test, so a page without a widget is dropped and the next
    // class is still tried.
    if (FAILED(page->Activate(tabs_, &widget)) || !widget) return S_FALSE;
    com::ComBSTR title;
    page->GetTitle(title.put());
    tabs_->addTab(widget, QString::fromStdString(title.str()));
    pages_.push_back(std::move(page));
    return S_OK;
  }

private:
  QPushButton* applyButton() const { return buttons_->button(QDialogButtonBox::Apply); }

  void pageDirtyChanged(bool dirty) override {
    // One page turning clean must not disable the button while another is still dirty.
    applyButton()->setEnabled(dirty || anyDirty());
  }

  bool anyDirty() const {
    for (const auto& page : pages_)
      if (page->IsPageDirty() == S_OK) return true;
    return false;
  }

  // False when a page failed to apply; the frame then stays open.
  bool applyDirtyPages() {
    // There is no early exit: if the first of two dirty pages fails, the second is still applied,
    // and the result is false.
    bool applied = true;
    for (const auto& page : pages_)
      if (page->IsPageDirty() == S_OK && FAILED(page->Apply())) applied = false;
    applyButton()->setEnabled(anyDirty());
    return applied;
  }

  QTabWidget* tabs_ = new QTabWidget(this);
  QDialogButtonBox* buttons_ = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  std::vector<com::ComPtr<IPropertyPage>> pages_;
};

}  // namespace

HRESULT RunPropertyFrame(std::string_view caption, const std::vector<IUnknown*>& objects,
                         const std::vector<CLSID>& pageClasses) {
  if (!QApplication::instance()) return E_UNEXPECTED;
  PropertyFrame frame(caption);
  for (const CLSID& pageClass : pageClasses) {
    com::ComPtr<IPropertyPage> page;
    HRESULT hr = CreatePropertyPage(pageClass, page);
    if (SUCCEEDED(hr)) hr = frame.addPage(std::move(page), objects);
    if (FAILED(hr)) return hr;
  }
  frame.exec();
  return S_OK;
}

}  // namespace brevic_viewer
