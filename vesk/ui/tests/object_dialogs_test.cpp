// The picker and the Observation dialog on a document's network.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ObjectDialogs.h"
#include "vesk/ui/TreeHelpers.h"

namespace vesk {
namespace {

std::vector<std::string> ChildTexts(const QTreeWidgetItem* node) {
  std::vector<std::string> texts;
  for (int i = 0; i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0).toStdString());
  return texts;
}

// The stations are added out of order, so a sorted list cannot come from the order of adding, and
// S10 tells sorting by number from sorting by letter. P1 is there to stay out of a picker that
// lists stations.
class ObjectDialogsTest : public ::testing::Test {
protected:
  ObjectDialogsTest() : current(&document) {
    s10 = Add<Station>("S10");
    s2 = Add<Station>("S2");
    s1 = Add<Station>("S1");
    Add<Point>("P1");
  }
  template <class Kind>
  VeskItem* Add(const std::string& name) {
    auto object = std::make_unique<Kind>();
    object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
    // The object is moved into the network, so the returned pointer is the one the tests keep.
    return document.GetNetwork().AddObject(std::move(object), 0);
  }
  static QTreeWidgetItem* TypeNode(const PickObjectDialog& picker) { return picker.Root()->child(0); }
  // Finds items only while the type node is expanded: collapsed, it holds a single child with an
  // empty text in their place.
  static QTreeWidgetItem* LeafOf(const PickObjectDialog& picker, const VeskItem* item) {
    QTreeWidgetItem* typeNode = TypeNode(picker);
    for (int i = 0; i < typeNode->childCount(); ++i)
      if (static_cast<ItemLeaf*>(typeNode->child(i))->Item() == item) return typeNode->child(i);
    return nullptr;
  }

  CVeskDoc document;
  // Declared after the document, so it is destroyed first and ends its scope while the document
  // still exists.
  CurrentDocumentScope current;
  VeskItem* s1 = nullptr;
  VeskItem* s2 = nullptr;
  VeskItem* s10 = nullptr;
};

TEST_F(ObjectDialogsTest, ThePickerShowsTheStationsSortedWithTheGivenOneSelected) {
  PickObjectDialog picker(s2);
  EXPECT_EQ(picker.windowTitle(), "Pick an object");
  ASSERT_EQ(picker.Tree()->topLevelItemCount(), 1);
  EXPECT_EQ(picker.Root()->text(0), "Network");
  EXPECT_TRUE(picker.Root()->isExpanded());
  EXPECT_EQ(ChildTexts(picker.Root()), std::vector<std::string>{Station::ClassTypeName()});
  EXPECT_TRUE(TypeNode(picker)->isExpanded());
  EXPECT_EQ(ChildTexts(TypeNode(picker)), (std::vector<std::string>{"S1", "S2", "S10"}));
  EXPECT_EQ(picker.Tree()->currentItem(), LeafOf(picker, s2));
}

TEST_F(ObjectDialogsTest, OkPicksOnlyAnItemNodeAndADoubleClickEndsAsOk) {
  {
    PickObjectDialog picker(s2);
    picker.Tree()->setCurrentItem(TypeNode(picker));
    picker.accept();
    EXPECT_EQ(picker.Item(), s2) << "the type node leaves the given item";
  }
  {
    PickObjectDialog picker(s2);
    picker.Tree()->setCurrentItem(LeafOf(picker, s10));
    picker.accept();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.Item(), s10);
  }
  {
    PickObjectDialog picker(s2);
    // Shown first, because the mouse needs a laid-out row to hit. The click makes the type node
    // current, so the double click ends the dialog with the given s2 still picked.
    picker.show();
    QTreeWidget& tree = *picker.Tree();
    const QPoint at = tree.visualItemRect(TypeNode(picker)).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.Item(), s2);
  }
}

TEST_F(ObjectDialogsTest, ThePickerListsTheCurrentItemsEachTimeTheTypeNodeExpands) {
  PickObjectDialog picker(s1);
  TypeNode(picker)->setExpanded(false);
  // One empty child keeps the collapsed node expandable, since Qt by default marks only a node
  // with children as such. Expanding replaces it with a list read afresh, so S3 appears between S2
  // and S10 though it was added after the picker was built.
  EXPECT_EQ(ChildTexts(TypeNode(picker)), std::vector<std::string>{""});
  Add<Station>("S3");
  TypeNode(picker)->setExpanded(true);
  EXPECT_EQ(ChildTexts(TypeNode(picker)), (std::vector<std::string>{"S1", "S2", "S3", "S10"}));
}

TEST_F(ObjectDialogsTest, TheObservationDialogWithoutASourceShowsNothingAndItsCaptionById) {
  ObservationDialog distance(nullptr, 139);
  EXPECT_EQ(distance.windowTitle(), "Distance");
  EXPECT_EQ(distance.SourceEdit()->text(), "");
  EXPECT_EQ(distance.TargetEdit()->text(), "");
  EXPECT_FALSE(distance.CalculationBox()->isChecked());
  bool pickerRan = false;
  // Takes the place of the picker's modal run and records whether it was started; without a source
  // OnPick() must not get that far.
  distance.runPicker = [&](PickObjectDialog&) { return pickerRan = true; };
  distance.OnPick();
  EXPECT_FALSE(pickerRan);
  EXPECT_EQ(ObservationDialog(nullptr, 1).windowTitle(), "") << "an id without a string";
}

TEST_F(ObjectDialogsTest, PickingATargetNamesItWholeAndPickingTheSourceKeepsTheTarget) {
  const std::string longName = "a-twenty-char-target";
  ASSERT_EQ(longName.size(), 20u);
  document.GetPlayGround()->trueNames = 1;
  // Only the long name changes and the short one stays S10, so the target field shows which of the
  // two it takes and whether it cuts it.
  s10->SetName(longName, VeskItem::nameLong);
  ObservationDialog dialog(s1, 139);
  EXPECT_EQ(dialog.SourceEdit()->text().toStdString(), s1->GetName(0));
  EXPECT_TRUE(dialog.CalculationBox()->isChecked());
  const auto pick = [&dialog](VeskItem* item) {
    // Acts as the user in the picker: makes the leaf of the item current, accepts, and returns
    // true as for OK. The item is captured by value because the stored function outlives this call
    // of pick().
    dialog.runPicker = [item](PickObjectDialog& picker) {
      QTreeWidgetItem* typeNode = picker.Root()->child(0);
      for (int i = 0; i < typeNode->childCount(); ++i)
        if (static_cast<ItemLeaf*>(typeNode->child(i))->Item() == item)
          picker.Tree()->setCurrentItem(typeNode->child(i));
      picker.accept();
      return true;
    };
    dialog.OnPick();
  };
  dialog.CalculationBox()->setChecked(false);
  pick(s10);
  EXPECT_EQ(dialog.TargetEdit()->text().toStdString(), longName);
  EXPECT_TRUE(dialog.CalculationBox()->isChecked()) << "the stored switch shows again";
  // s1 is the dialog's own source, so it does not become the target and the station picked before
  // stays.
  pick(s1);
  EXPECT_EQ(dialog.TargetEdit()->text().toStdString(), longName);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.TargetName(), longName);
}

}  // namespace
}  // namespace vesk
