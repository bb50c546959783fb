/*
 * Tests the page at two levels. ProjectPage drives the widget directly and finds its controls by
 * object name; RegisteredPage creates the page through the class registry, works it through
 * IPropertyPage and records what its site is told. Both fixtures take the one QApplication from
 * application() before a widget is made.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "brevic_viewer/PropertyPage.h"
#include "com/com_bstr.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "ostrel/IProject.h"
#include "ostrel/ProjectPpg.h"
#include "ui/ScriptedUiService.h"

namespace {

// QApplication keeps referring to argc and argv, so they are static like the application itself,
// which is made on the first call and shared by the tests.
QApplication& application() {
  static int argc = 1;
  static char name[] = "ostrel_ppg_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

class ProjectPage : public ::testing::Test {
protected:
  QLineEdit* edit(const char* id) const { return page.findChild<QLineEdit*>(id); }

  // Members are initialised in the order they are declared, so this must stay above `page`.
  QApplication& app = application();  // before any widget
  ostrel::ProjectPpg page;
};

TEST_F(ProjectPage, HoldsTheSettingsControls) {
  EXPECT_EQ("project", ostrel::ProjectPpg::title());
  for (const char* id : {"1000", "1007", "1008", "1009", "1010", "1011", "2006", "2107", "2208",
                         "2209", "2110", "2111"})
    EXPECT_TRUE(edit(id)) << id;
  ASSERT_TRUE(page.findChild<QGroupBox*>());
  EXPECT_EQ("Earth", page.findChild<QGroupBox*>()->title());
  auto* spin = page.findChild<QSpinBox*>("1001");
  ASSERT_TRUE(spin);
  // The value has to differ from the initial 0, or valueChanged would not fire and the edit would
  // stay empty.
  spin->setValue(7);
  EXPECT_EQ("7", edit("1000")->text());
}

TEST_F(ProjectPage, ApplyKeepsWhatWasTypedAndOnlyClearsTheDirtyMark) {
  EXPECT_FALSE(page.isDirty());
  // setText emits textChanged just as typing does, so it marks the page dirty.
  edit("1007")->setText("2");
  edit("2107")->setText("6371000");
  EXPECT_TRUE(page.isDirty());
  EXPECT_EQ(S_OK, page.Apply());
  EXPECT_FALSE(page.isDirty());
  EXPECT_EQ("2", edit("1007")->text());
  EXPECT_EQ("6371000", edit("2107")->text());
}

TEST_F(ProjectPage, OpenPutsTheChosenFileBesideItsLabel) {
  ui::ScriptedUiService service;
  ui::ServiceScope scope(service);
  edit("1011")->setText("old.inp");
  service.expectFileDialog("/data/run.inp");
  page.findChild<QPushButton*>("3016")->click();
  EXPECT_EQ("/data/run.inp", edit("1011")->text());
  ASSERT_EQ(1u, service.fileDialogs().size());
  EXPECT_EQ("old.inp", service.fileDialogs()[0].initialName);
  // No file this time: the name chosen before must survive.
  service.expectFileDialog(std::nullopt);
  page.findChild<QPushButton*>("3016")->click();
  EXPECT_EQ("/data/run.inp", edit("1011")->text());
}

// The page class as a property frame creates it: through the class registry,
// which loads the page's module.
class RegisteredPage : public ::testing::Test, public brevic_viewer::PageSite {
protected:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side from sharing a registry
    // file.
    const auto registry =
        fs::temp_directory_path() / ("ostrel-ppg-test-" + std::to_string(::getpid()) + ".reg");
    fs::remove(registry);
    com::setRegistryPath(registry.string());
    // atexit takes a plain function, so the lambda captures nothing and asks for the path again.
    std::atexit([] { std::filesystem::remove(com::registryPath()); });
    ASSERT_EQ(S_OK, com::registerModule(OSTREL_PPG_MODULE_PATH));
  }

  void pageDirtyChanged(bool dirty) override { told.push_back(dirty); }

  QApplication& app = application();
  std::vector<bool> told;
};

TEST_F(RegisteredPage, IsCreatedByClassAndShowsTheSettingsPage) {
  CLSID byName{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"Ostrel.ProjectPpg", &byName));
  EXPECT_EQ(CLSID_ProjectPpg, byName);
  com::ComPtr<brevic_viewer::IPropertyPage> page;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ProjectPpg, nullptr, CLSCTX_ALL,
                                   brevic_viewer::IPropertyPage::iid, page.putVoid()));
  ASSERT_EQ(S_OK, page->SetPageSite(this));
  // A null array is accepted because the count is 0; with a count above 0 it would give E_POINTER.
  ASSERT_EQ(S_OK, page->SetObjects(0, nullptr));
  com::ComBSTR title;
  ASSERT_EQ(S_OK, page->GetTitle(title.put()));
  EXPECT_EQ("project", title.str());

  QWidget frame;
  QWidget* shown = nullptr;
  ASSERT_EQ(S_OK, page->Activate(&frame, &shown));
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(&frame, shown->parentWidget());
  auto* dim = shown->findChild<QLineEdit*>("1007");
  ASSERT_NE(nullptr, dim);
  EXPECT_EQ(S_FALSE, page->IsPageDirty());
  dim->setText("3");
  EXPECT_EQ(S_OK, page->IsPageDirty());
  EXPECT_EQ(S_OK, page->Apply());
  EXPECT_EQ(S_FALSE, page->IsPageDirty());
  // One edit and one Apply give exactly one report each.
  EXPECT_EQ((std::vector<bool>{true, false}), told);
  EXPECT_EQ(S_OK, page->Deactivate());
  // Deactivate deletes the widget rather than hiding it, so the frame no longer has the edit as a
  // descendant.
  EXPECT_EQ(nullptr, frame.findChild<QLineEdit*>("1007"));
}

}  // namespace
