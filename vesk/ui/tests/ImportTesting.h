#pragma once

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "ui/ScriptedUiService.h"
#include "vesk/import/ImportDialogBase.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/WaitLoop.h"

namespace vesk::test {

// An importer of point names, one per line: a line beginning with "#" is no
// record (never selected by Select All, never taken). Each pass reports
// progress per line and calls the test's hooks, through which a test acts
// while the pass runs.
class PointImporter : public ImportDialogBase {
public:
  // In the direct mode the whole file is imported as the dialog first shows.
  explicit PointImporter(const std::string& path, std::string_view filter = {},
                         bool direct = false)
      : ImportDialogBase(path, false) {
    if (!filter.empty()) AddFilter(filter, 0);
    directMode = direct;
  }

  // While the load reads line `index` (from 0).
  std::function<void(int index)> whileLoading;
  // While the Import pass takes line `index`, after its point was added.
  std::function<void(int index)> whileImporting;
  int importPasses = 0;

protected:
  int AskDirectImport() override { return directMode ? 1 : 0; }

  ItemData LineItemData() override {
    if (directMode) return ImportWholeFile();
    if (whileLoading) whileLoading(loaded_);
    ++loaded_;
    return 1;
  }

  bool BeginProgress(int kind) override {
    loaded_ = 0;
    return ImportDialogBase::BeginProgress(kind);
  }

  int ParseLines() override {
    if (!dryRun) ++importPasses;
    ResetPassCount();
    ImportDialogView& lines = *GetView();
    for (int index = 0; index < lines.LineCount(); ++index) {
      if (ReportProgress(index * 100.0 / lines.LineCount()) == 0) break;
      const std::string name = lines.LineText(index);
      if (name.starts_with('#')) {
        if (!dryRun && lines.IsLineSelected(index)) AddMessage("not a point: " + name, index);
        continue;
      }
      MarkLine(index, 1);
      if (dryRun || selectionMode < 1 || lines.IsLineSelected(index)) {
        if (!dryRun) AddPoint(name);
        MarkLine(index, 0);
        if (!dryRun && whileImporting) whileImporting(index);
      }
    }
    if (!dryRun) {
      ReportCount("Point");
      AddMessage("end of the file", -1);
    }
    return passCount;
  }

private:
  ItemData ImportWholeFile() {
    ++importPasses;
    ResetPassCount();
    int index = 0;
    do {
      AddPoint(currentLine);
      if (whileImporting) whileImporting(index++);
    } while (ReportProgress(0) != 0 && ReadRawLine());
    ReportCount("Point");
    imported = true;
    return 1;
  }

  void AddPoint(const std::string& name) {
    ++passCount;
    if (!GetDocument()) return;
    auto point = std::make_unique<Point>();
    point->SetShortName(name);
    GetDocument()->GetNetwork().AddObject(std::move(point), 1);
  }

  int loaded_ = 0;
};

// A 2-D view of a document that only knows its plane.
class PlaneView : public PlanViewObserver {
public:
  explicit PlaneView(CVeskDoc& document) : document_(document) { document.AddPlanView(this); }
  ~PlaneView() override { document_.RemovePlanView(this); }

  std::vector<VeskItem*> GetSelection() const override { return {}; }
  void SetSelection(const std::vector<VeskItem*>&) override {}
  void ReturnToSelectMode(bool) override {}
  void InvalidateView() override {}
  void SetPlane(int newPlane) override { plane = newPlane; }
  void ScrollToDevicePoint(DevicePoint) override {}
  bool IsFrameVisible() const override { return true; }
  void ShowFrame(bool) override {}
  void CloseFrame() override {}
  void UpdateFrameTitle() override {}
  void PostCalculationFinished(bool) override {}

  int plane = -1;

private:
  CVeskDoc& document_;
};

// The text of a file of the tests' data folder.
inline std::string ReadTestData(const std::string& name) {
  std::ifstream in(std::string(VESK_UI_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The texts of a list's rows (the lines or the messages), and the rows selected.
inline std::vector<std::string> Texts(const QListView& list) {
  std::vector<std::string> texts;
  for (int row = 0; row < list.model()->rowCount(); ++row)
    texts.push_back(list.model()->index(row, 0).data().toString().toStdString());
  return texts;
}

inline std::vector<int> SelectedRows(const QListView& list) {
  std::vector<int> rows;
  for (int row = 0; row < list.model()->rowCount(); ++row)
    if (list.selectionModel()->isSelected(list.model()->index(row, 0))) rows.push_back(row);
  return rows;
}

inline int RowCount(const QListView& list) { return list.model()->rowCount(); }

// The middle of a row on the list's viewport, where a click hits it.
inline QPoint RowCentre(const QListView& list, int row) {
  return list.visualRect(list.model()->index(row, 0)).center();
}

// Runs the script on the import window once it runs modally (its first load
// runs before, and handles events too).
inline void WhenModal(std::function<void(ImportDialogWindow&)> script) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, script = std::move(script)] {
    auto* window = dynamic_cast<ImportDialogWindow*>(QApplication::activeModalWidget());
    if (!window) return;
    timer->stop();
    timer->deleteLater();
    script(*window);
  });
  timer->start(5);
}

// Import dialogs with scripted questions and files in a folder of their own.
class ImportTest : public ::testing::Test {
protected:
  ImportTest() : services_(service) { SetQuitting(false); }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = folder_.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  ui::ScriptedUiService service;

private:
  ui::ServiceScope services_;
  QTemporaryDir folder_;
};

}  // namespace vesk::test
