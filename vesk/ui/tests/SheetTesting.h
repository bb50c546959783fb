#pragma once

#include <memory>
#include <string>

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "FakeAppHost.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ObjectDialogs.h"
#include "vesk/ui/PropSheet.h"
#include "vesk/ui/properties/VeskObjectPropPage.h"

namespace vesk::test {

// What the tests of the property sheets share: a current document whose
// 2-D view shows the given plane, scripted message boxes, objects added by
// name, typing, and a picker that answers by name.
class PropertySheetTest : public ::testing::Test {
protected:
  explicit PropertySheetTest(int viewPlane)
      : planView(view2D, &document, 0, viewPlane), current_(&document), services_(service) {
    host.views.push_back(&planView);
  }

  template <class Kind>
  Kind* AddObject(const std::string& name, double x, double y, double z) {
    auto object = std::make_unique<Kind>();
    object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
    object->position.SetXYZ(x, y, z);
    return static_cast<Kind*>(document.GetNetwork().AddObject(std::move(object), 0));
  }
  ParameterBlock& block() { return *document.GetPlayGround(); }

  // As typing does; the test's keyboard has only ASCII keys.
  static void Type(QLineEdit* edit, const char* utf8) {
    edit->setText(QString::fromUtf8(utf8));
    emit edit->textEdited(edit->text());
  }
  // Shows the sheet on its first page, whatever the last sheet showed.
  static void Open(PropSheet& sheet) {
    *sheet.LastPageIndex() = -1;
    sheet.show();
  }
  // The picker of the page answers OK on the item shown under that name.
  static void PickByName(VeskObjectPropPage& page, const QString& name) {
    page.runPicker = [name](PickObjectDialog& picker) {
      const auto found = picker.Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
      picker.Tree()->setCurrentItem(found.value(0));
      picker.accept();
      return true;
    };
  }

  CVeskDoc document;
  FakeAppHost host;
  FakeView planView;
  ui::ScriptedUiService service;

private:
  CurrentDocumentScope current_;
  ui::ServiceScope services_;
};

}  // namespace vesk::test
