/*
 * Sets up what widget tests need and drives pages and frames without a user. The application and
 * the module registration are each made once per process through function statics. ListPageFixture
 * publishes an input, creates a page, gives it one record and activates it in a host widget, in
 * that order; its destructor deactivates the page while host and input still exist.
 */
#include "ViewerTesting.h"

#include <unistd.h>

#include <filesystem>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/object.h"
#include "com/registry.h"
#include "data_util/FieldAccess.h"

namespace brevic_viewer::testing {

QApplication& application() {
  // QApplication keeps references to argc and argv, so they have to live as long as it does.
  static int argc = 1;
  static char name[] = "brevic_viewer_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

void registerModules() {
  static const bool registered = [] {
    namespace fs = std::filesystem;
    // The process id keeps parallel test runs from sharing one registry file.
    const auto registry =
        fs::temp_directory_path() / ("brevic-viewer-test-" + std::to_string(::getpid()) + ".reg");
    fs::remove(registry);
    com::setRegistryPath(registry.string());
    std::atexit([] { std::filesystem::remove(com::registryPath()); });
    return com::registerModule(BREVIC_MODULE_PATH) == S_OK &&
           com::registerModule(BREVIC_VIEWER_MODULE_PATH) == S_OK;
  }();
  ASSERT_TRUE(registered);
}

void whenFrameShown(std::function<void(QDialog&)> act) {
  // The timer fires only once an event loop runs, so this has to be called before the blocking
  // call that opens the frame, whose own loop then runs `act`.
  QTimer::singleShot(0, [act] {
    auto* frame = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(nullptr, frame);
    act(*frame);
  });
}

namespace {
QPushButton* frameButton(QDialog& frame, const char* text) {
  for (QAbstractButton* button : frame.findChild<QDialogButtonBox*>("buttons")->buttons())
    if (button->text().remove('&') == text) return qobject_cast<QPushButton*>(button);
  return nullptr;
}
}  // namespace

void clickFrameButton(QDialog& frame, const char* text) {
  QPushButton* button = frameButton(frame, text);
  ASSERT_NE(nullptr, button) << text;
  button->click();
}

bool frameButtonEnabled(QDialog& frame, const char* text) {
  QPushButton* button = frameButton(frame, text);
  return button && button->isEnabled();
}

com::ComVariant field(IBrevic* record, const char* key) {
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()));
  return value;
}

void setField(IBrevic* record, const char* key, const com::ComVariant& value) {
  com::check(record->put_Field(com::ComBSTR(key), value));
}

std::vector<std::string> keysOf(IBrevic* record) {
  std::vector<std::string> keys;
  ForEachField(record, [&](const com::ComBSTR& key, com::ComVariant&) { keys.push_back(key.str()); });
  return keys;
}

// The order of the members matters: inputs_ is declared before published_, so the vector exists
// when its address is published and is destroyed after it is withdrawn.
ListPageFixture::ListPageFixture(IBrevic* record, int flags)
    : inputs_{MakePageInput(record, flags)}, published_(ListPageState(), inputs_) {
  application();
  com::check(com::createInstance<ListPage>(nullptr, IPropertyPage::iid, page_.putVoid()));
  IUnknown* objects[] = {record};
  com::check(page_->SetObjects(1, objects));
  QWidget* widget = nullptr;
  com::check(page_->Activate(&host_, &widget));
}

ListPageFixture::~ListPageFixture() { page_->Deactivate(); }

QTreeWidgetItem* ListPageFixture::row(const char* key) const {
  QTreeWidget* list = page_->list();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == key) return list->topLevelItem(i);
  return nullptr;
}

com::ComPtr<IBrevic> ListPageFixture::working() const {
  return com::ComPtr<IUnknown>(page_->workingCopy()).as<IBrevic>();
}

}  // namespace brevic_viewer::testing
