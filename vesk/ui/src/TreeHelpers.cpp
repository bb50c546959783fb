/*
 * Supplies the object trees with kind names, icons, placeholder handling and sorted leaves. Icons
 * are drawn in code, cached, and looked up by an index shared between item kinds and folder
 * images. An ItemLeaf stores a pointer to its item and asks for the name whenever the view wants
 * it, so a renamed item shows its new name without the tree being rebuilt. Names are read inside a
 * CurrentDocumentScope for the leaf's document.
 */
#include "vesk/ui/TreeHelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cmath>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/ItemNames.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr int imageWidth = 16;
constexpr int imageHeight = 15;

void DrawFolder(QPainter& painter, bool open) {
  painter.setPen(QColor(128, 96, 0));
  painter.setBrush(QColor(255, 210, 80));
  painter.drawRect(1, 3, 5, 2);
  if (open) {
    painter.drawRect(1, 5, 12, 8);
    painter.setBrush(QColor(255, 235, 150));
    painter.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
  } else {
    painter.drawRect(1, 5, 13, 8);
  }
}

// The head is two strokes running 4 pixels back along the shaft and 3 to either side. For an arrow
// from (8,14) to (8,1), unit is (0,1) and normal (-1,0), so the strokes end at (5,5) and (11,5).
void DrawArrow(QPainter& painter, QPoint from, QPoint to) {
  painter.drawLine(from, to);
  const QPoint back = from - to;
  // At least 1, so that equal end points do not divide by zero.
  const double length = std::max(1.0, std::hypot(back.x(), back.y()));
  const QPointF unit(back.x() / length, back.y() / length);
  const QPointF normal(-unit.y(), unit.x());
  const QPointF tip(to);
  painter.drawLine(tip, tip + 4 * unit + 3 * normal);
  painter.drawLine(tip, tip + 4 * unit - 3 * normal);
}

QPixmap DrawImage(int index) {
  QPixmap image(imageWidth, imageHeight);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Kinds and folder images share one range of numbers, so a new kind needs its own case here or
  // it shows as blank.
  switch (index) {
    case imageFolderClosed: DrawFolder(painter, false); break;
    case imageFolderOpen: DrawFolder(painter, true); break;
    case kindStation:
      painter.setPen(Qt::darkBlue);
      painter.setBrush(QColor(80, 120, 255));
      painter.drawPolygon(QPolygon({{8, 1}, {14, 13}, {2, 13}}));
      break;
    case kindPoint:
      painter.setPen(Qt::darkRed);
      painter.setBrush(QColor(230, 40, 40));
      painter.drawEllipse(QPoint(8, 7), 5, 5);
      break;
    case kindScaleBar:
      painter.setPen(QPen(Qt::black, 2));
      painter.drawLine(2, 8, 14, 8);
      painter.drawLine(2, 5, 2, 11);
      painter.drawLine(14, 5, 14, 11);
      break;
    case kindDistance:
      painter.setPen(QPen(QColor(0, 140, 0), 1.5));
      painter.drawLine(2, 12, 14, 2);
      painter.setBrush(QColor(0, 140, 0));
      painter.drawEllipse(QPoint(2, 12), 2, 2);
      painter.drawEllipse(QPoint(14, 2), 2, 2);
      break;
    case kindDirection:
      painter.setPen(QPen(Qt::blue, 1.5));
      DrawArrow(painter, {2, 12}, {14, 3});
      break;
    case kindHeightDifference:
      painter.setPen(QPen(Qt::magenta, 1.5));
      DrawArrow(painter, {8, 14}, {8, 1});
      break;
    case kindTriplet:
      painter.setPen(QPen(Qt::darkCyan, 1.5));
      DrawArrow(painter, {2, 12}, {14, 3});
      painter.drawLine(2, 14, 14, 14);
      break;
    case kindRelation:
      painter.setPen(QPen(QColor(230, 120, 0), 1.5));
      painter.drawEllipse(QRectF(1.5, 3.5, 13, 8));
      break;
    case kindDrawingElement:
      painter.setPen(QPen(Qt::darkGray, 1.5));
      painter.drawPolyline(QPolygon({{1, 13}, {5, 3}, {10, 11}, {15, 2}}));
      break;
    default: break;  // the blank image
  }
  return image;
}

}  // namespace

// Kinds not listed, kindDrawingElement among them, give an empty string.
std::string ItemKindName(int kind) {
  switch (kind) {
    case kindStation: return Station::ClassTypeName();
    case kindPoint: return Point::ClassTypeName();
    case kindScaleBar: return ScaleBar::ClassTypeName();
    case kindDistance: return Distance::ClassTypeName();
    case kindDirection: return Direction::ClassTypeName();
    case kindHeightDifference: return HeightDifference::ClassTypeName();
    case kindTriplet: return Triplet::ClassTypeName();
    case kindRelation: return Relation::ClassTypeName();
    default: return {};
  }
}

// Inverse of ItemKindName for the kinds listed. Other names are tried as DXF entity types, which
// all map to kindDrawingElement, so their exact type is lost.
int ItemKindFromName(std::string_view name) {
  for (const int kind : {kindPoint, kindStation, kindDistance, kindScaleBar, kindDirection,
                         kindHeightDifference, kindTriplet, kindRelation})
    if (name == ItemKindName(kind)) return kind;
  return DxfEntityTypeFromName(name) >= 1 ? kindDrawingElement : kindNone;
}

std::string NetworkRootText() { return ModelString(vesk_resources::IDS_NETWORK_ROOT); }
std::string DrawingRootText() { return ModelString(vesk_resources::IDS_DRAWING_ROOT); }

QIcon TreeImage(int index) {
  // Drawn once, on the first call. A QPixmap needs a running GUI application, so this must stay a
  // local static rather than a global one.
  static const std::array<QIcon, treeImageCount> images = [] {
    std::array<QIcon, treeImageCount> made;
    for (int i = 0; i < treeImageCount; ++i) made[static_cast<std::size_t>(i)] = QIcon(DrawImage(i));
    return made;
  }();
  if (index < 0 || index >= treeImageCount) return {};
  return images[static_cast<std::size_t>(index)];
}

// Adds to the children and removes none, so callers delete the old ones first. The placeholder
// makes the node expandable before its real children exist; the result is that child, or null if
// none was asked for.
QTreeWidgetItem* TreeResetItem(QTreeWidgetItem& node, bool placeholder) {
  node.setIcon(0, TreeImage(imageFolderClosed));
  if (!placeholder) return nullptr;
  auto* child = new QTreeWidgetItem(&node);
  child->setIcon(0, TreeImage(imageFolderClosed));
  return child;
}

void TreeDeleteFirstChild(QTreeWidgetItem& node) {
  if (node.childCount() > 0) delete node.takeChild(0);
}

void TreeDeleteChildren(QTreeWidgetItem& node) {
  // takeChildren detaches them all first, so the deletions do not change the list being walked.
  for (QTreeWidgetItem* child : node.takeChildren()) delete child;
}

int CompareItemsByName(const VeskItem* a, const VeskItem* b) {
  // A null on either side counts as equal.
  if (!a || !b) return 0;
  return CompareItemNames(a->GetDisplayName(0), b->GetDisplayName(0));
}

// An empty result means no tip: the item is neither an object nor an observation, or its short
// name is already what is shown.
std::string ShortNameTip(const VeskItem& item, std::string_view shown) {
  if (!item.IsObject() && !item.IsObservation()) return {};
  const std::string shortName = item.GetDisplayName(VeskItem::nameShort);
  if (shortName == shown) return {};
  return FormatModelString(vesk_resources::IDS_SHORT_NAME_TIP, {shortName});
}

bool HintIs(int hint, std::initializer_list<int> values) {
  constexpr int refresh = 10000;
  // A hint may carry 10000 on top of a smaller code: 10003 matches the value 3 but not 10000,
  // which only a hint of exactly 10000 matches. That bare hint also matches the value 0, its
  // remainder.
  for (const int value : values)
    if (value == refresh ? hint == refresh : hint % refresh == value) return true;
  return false;
}

ItemLeaf::ItemLeaf(VeskItem* item, CVeskDoc* document, int image)
    : item_(item), document_(document), image_(image) {}

// Called by the view on each repaint and dereferences item_, so the item must stay alive while the
// leaf points to it.
QVariant ItemLeaf::data(int column, int role) const {
  if (column == 0 && role == Qt::DecorationRole) {
    // An icon set on the node itself takes precedence over the image of its kind.
    QVariant icon = QTreeWidgetItem::data(column, role);
    return icon.isValid() ? icon : QVariant(TreeImage(image_));
  }
  if (column == 0 && role == Qt::ToolTipRole && item_) {
    const CurrentDocumentScope current(document_);
    return QString::fromStdString(ShortNameTip(*item_, item_->GetDisplayName(0)));
  }
  if (column != 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QTreeWidgetItem::data(column, role);
  if (item_) {
    const CurrentDocumentScope current(document_);
    // Kept so that a leaf with a null item_ can still return the text it last showed.
    lastText_ = QString::fromStdString(item_->GetDisplayName(0));
  }
  return lastText_;
}

QList<QTreeWidgetItem*> SortedLeaves(const std::vector<VeskItem*>& items, CVeskDoc* document,
                                     int image) {
  // Opened before the sort and held until the leaves are made, since ordering by name reads names
  // too.
  const CurrentDocumentScope current(document);
  // Sorts a copy; the caller's list keeps its order.
  std::vector<VeskItem*> sorted = items;
  SortByName(sorted);
  QList<QTreeWidgetItem*> leaves;
  leaves.reserve(static_cast<qsizetype>(sorted.size()));
  // The leaves have no parent yet: the caller takes them over, as PickObjectDialog does by passing
  // them to addChildren.
  for (VeskItem* item : sorted) leaves.append(new ItemLeaf(item, document, image));
  return leaves;
}

// Walks from the node up to the root, putting each ancestor's text in front: C under B under A
// gives A\B\C.
std::string TreeNodePath(const QTreeWidgetItem& node) {
  std::string path = node.text(0).toStdString();
  for (const QTreeWidgetItem* ancestor = node.parent(); ancestor; ancestor = ancestor->parent()) {
    std::string prefix = ancestor->text(0).toStdString();
    // An ancestor already ending in a backslash gets no second one; an empty text adds a lone
    // backslash.
    if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
    path = prefix + path;
  }
  return path;
}

}  // namespace vesk
