#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <QIcon>
#include <QTreeWidgetItem>

#include "vesk/model/items/VeskObject.h"

class QTreeWidget;

namespace vesk {

class CVeskDoc;
class VeskItem;

// Item kinds of the tree, the list view and the picker; they are also the
// indexes of their images in the tree image strip.
enum ItemKind : int {
  kindNone = -1,
  kindStation = 2,
  kindPoint = 3,
  kindScaleBar = 4,
  kindDistance = 5,
  kindDirection = 6,
  kindHeightDifference = 7,
  kindTriplet = 8,
  kindRelation = 9,
  kindDrawingElement = 10,
};

// Images of the strip besides the kinds.
inline constexpr int imageFolderClosed = 0;
inline constexpr int imageFolderOpen = 1;
inline constexpr int imageBlank = 11;
inline constexpr int treeImageCount = 12;

// The type name of kinds 2-9; empty for every other code.
std::string ItemKindName(int kind);
// 2-9 for their type names, 10 for a DXF entity-type name, else -1.
int ItemKindFromName(std::string_view name);

// The texts of the tree's two roots ("Network", "Drawing").
std::string NetworkRootText();
std::string DrawingRootText();

// The image of the strip at the index (16 x 15 pixels, drawn here); an empty
// icon outside 0-11.
QIcon TreeImage(int index);

// The node shows image 0; with `placeholder` it also gets one empty child,
// which it returns (else null), so that the tree shows its expand button.
QTreeWidgetItem* TreeResetItem(QTreeWidgetItem& node, bool placeholder);
void TreeDeleteFirstChild(QTreeWidgetItem& node);
void TreeDeleteChildren(QTreeWidgetItem& node);

// Negative, 0 or positive as a's display name orders before, with or after
// b's (CompareItemNames); 0 when either is null.
int CompareItemsByName(const VeskItem* a, const VeskItem* b);

// What a name shown in the tree or a list does not say: the short name by
// which the engine and its listing know the station, point or observation,
// where the name shown is another (a long name shown with True Names). Empty
// where they agree.
std::string ShortNameTip(const VeskItem& item, std::string_view shown);

// Whether one of the values matches the hint: 10000 only the hint 10000
// itself, any other value the hint's remainder modulo 10000 (with the sign
// of the hint), so 10002 matches 2.
bool HintIs(int hint, std::initializer_list<int> values);

// A leaf of an item tree: its text is asked of the item each time it is
// shown (the display name, read with the document current), its tooltip is
// the ShortNameTip of that name, and its image is
// the strip's unless one was set: a category of many leaves stores no data
// per leaf. The item is borrowed; once Forget() ran the leaf keeps the last
// text it showed.
class ItemLeaf : public QTreeWidgetItem {
public:
  ItemLeaf(VeskItem* item, CVeskDoc* document, int image);
  ItemLeaf(const ItemLeaf&) = delete;
  ItemLeaf& operator=(const ItemLeaf&) = delete;
  VeskItem* Item() const { return item_; }
  void Forget() { item_ = nullptr; }
  QVariant data(int column, int role) const override;

private:
  VeskItem* item_;
  CVeskDoc* document_;
  int image_;
  mutable QString lastText_;
};

// Leaves of the items showing the image, sorted by CompareItemsByName (the
// names read once, with the document current).
QList<QTreeWidgetItem*> SortedLeaves(const std::vector<VeskItem*>& items, CVeskDoc* document,
                                     int image);

// The path of a tree node ("Network\Point\P1"), the object of the update
// hint that tells the views which node the tree selected.
class TreePath : public VeskObject {
public:
  static inline const RuntimeClass classInfo{"TreePath", &VeskObject::classInfo};
  explicit TreePath(std::string path) : path(std::move(path)) {}
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  std::string path;
};

// The path of the node: each ancestor's text followed by a backslash (unless
// it ends in one), then the node's own text.
std::string TreeNodePath(const QTreeWidgetItem& node);

// The tree's item texts and data as this program keeps them.
inline constexpr int kindRole = Qt::UserRole;

}  // namespace vesk
