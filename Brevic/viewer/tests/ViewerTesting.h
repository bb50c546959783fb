#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>

#include "ListPage.h"
#include "PageInputs.h"
#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"

namespace brevic_viewer::testing {

// The application every widget test needs; made once, before any widget.
QApplication& application();
// Points the class registry at a registry of this test run holding the
// container's and the viewer's modules.
void registerModules();

// Runs `act` on the modal frame once it shows.
void whenFrameShown(std::function<void(QDialog&)> act);
// The frame's button with the given text ("OK", "Cancel", "Apply"), clicked.
void clickFrameButton(QDialog& frame, const char* text);
bool frameButtonEnabled(QDialog& frame, const char* text);

com::ComVariant field(IBrevic* record, const char* key);
void setField(IBrevic* record, const char* key, const com::ComVariant& value);
std::vector<std::string> keysOf(IBrevic* record);

// A list page activated on `record` the way a viewer frame does it.
class ListPageFixture {
public:
  explicit ListPageFixture(IBrevic* record, int flags = PAGE_EDITABLE);
  ~ListPageFixture();

  ListPage& page() { return *page_; }
  // The top-level row with the key (or the element row at the position).
  QTreeWidgetItem* row(const char* key) const;
  // The working copy's top record.
  com::ComPtr<IBrevic> working() const;

private:
  std::vector<PageInput> inputs_;
  PublishedInputs published_;
  QWidget host_;
  com::ComPtr<ListPage> page_;
};

}  // namespace brevic_viewer::testing
