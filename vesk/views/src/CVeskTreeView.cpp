// The tree view's nodes: building them lazily, keeping their states through
// rebuilds, and following the document's update hints.
#include "vesk/views/CVeskTreeView.h"

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/network/Network.h"
#include "vesk/views/VeskDataHelper.h"

namespace vesk {
namespace {

// The text of the category that lists the item.
std::string CategoryText(const VeskItem& item) {
  // The text must equal that of the category's node, since RefreshCategory and the saved states
  // look the node up by it.
  if (item.IsDxfElement())
    return std::string(DxfEntityTypeName(static_cast<const DxfElement&>(item).GetEntityType()));
  return ItemDescription(item);
}

std::string TextOf(const QTreeWidgetItem& node) { return node.text(0).toStdString(); }

// Sets the flag for the scope's life.
class BusyScope {
public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  bool& flag_;
};

}  // namespace

CVeskTreeView::CVeskTreeView(CVeskDoc& document, QWidget* parent)
    : QTreeWidget(parent), document_(document), dataHelper_(VeskDataHelper::For(document)) {
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  setMouseTracking(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  hoverTimer_.setSingleShot(true);
  hoverTimer_.setInterval(1000);
  connect(&hoverTimer_, &QTimer::timeout, this, [this] { HoverAt(false); });
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { OnExpansion(node, true); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) { OnExpansion(node, false); });
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { OnSelectionChanged(node); });
  AddCommands();
  document_.AddObserver(this);
  // Seeds the states that BuildRoots restores, so the network opens and the drawing stays closed.
  // The signals are already connected, and they must be: expanding the network root fills it
  // through OnExpansion.
  itemStates_[NetworkRootText()] = stateExpanded;
  itemStates_[DrawingRootText()] = 0;
  BuildRoots();
  itemStates_.clear();
}

CVeskTreeView::~CVeskTreeView() {
  document_.RemoveObserver(this);
  // The leaves leave the index before it goes.
  disconnect(this, nullptr, this, nullptr);
  clear();
}

// --- Building ---

void CVeskTreeView::BuildRoots() {
  networkRoot_ = new QTreeWidgetItem;
  networkRoot_->setText(0, QString::fromStdString(NetworkRootText()));
  addTopLevelItem(networkRoot_);
  // Filled as collapsed first, the root has something to expand; RestoreState may then open it,
  // and the itemExpanded signal brings its categories. networkRoot_ must be set by now, as
  // FillRoot and FillCategory compare against it.
  FillRoot(networkRoot_, true);
  RestoreState(*networkRoot_);
  drawingRoot_ = nullptr;
  if (document_.GetDrawing().IsEmpty()) return;
  drawingRoot_ = new QTreeWidgetItem;
  drawingRoot_->setText(0, QString::fromStdString(DrawingRootText()));
  addTopLevelItem(drawingRoot_);
  FillRoot(drawingRoot_, true);
  RestoreState(*drawingRoot_);
}

void CVeskTreeView::FillRoot(QTreeWidgetItem* root, bool collapsed) {
  if (!root) return;
  DropLeafIndex();
  if (collapsed) {
    TreeDeleteChildren(*root);
    TreeResetItem(*root, true);
    return;
  }
  root->setIcon(0, TreeImage(imageFolderOpen));
  const auto addCategory = [this, root](const std::string& text, int code) {
    auto* category = new QTreeWidgetItem(root);
    category->setText(0, QString::fromStdString(text));
    category->setIcon(0, TreeImage(imageFolderClosed));
    category->setData(0, kindRole, code);
    // FillCategory reads the code back from kindRole, so it must be stored first. RestoreState may
    // then expand the category and so fill it with leaves.
    FillCategory(root, category, true);
    RestoreState(*category);
  };
  if (root == networkRoot_)
    for (int kind = kindStation; kind <= kindRelation; ++kind) addCategory(ItemKindName(kind), kind);
  else
    for (int code = DxfEntityTypeCount() - 1; code >= 0; --code)
      addCategory(std::string(DxfEntityTypeName(code)), code);
}

void CVeskTreeView::FillCategory(QTreeWidgetItem* root, QTreeWidgetItem* category, bool collapsed) {
  DropLeafIndex();
  const int code = category->data(0, kindRole).toInt();
  const std::vector<VeskItem*>* list = nullptr;
  if (root == networkRoot_)
    list = document_.GetNetwork().GetListByTypeName(ItemKindName(code));
  else if (root == drawingRoot_)
    list = &document_.GetDrawing().SelectByType(code);
  else
    return;
  if (!list || list->empty()) {
    TreeDeleteChildren(*category);
    TreeResetItem(*category, false);
    return;
  }
  if (collapsed) {
    // One placeholder, however often a collapsed category is refreshed.
    TreeDeleteChildren(*category);
    TreeResetItem(*category, true);
    return;
  }
  category->setIcon(0, TreeImage(imageFolderOpen));
  // For the drawing the code is an entity type and no item kind, so the leaves get
  // kindDrawingElement. Leaves are appended: callers delete the old children first.
  category->addChildren(
      SortedLeaves(*list, &document_, root == networkRoot_ ? code : kindDrawingElement));
}

void CVeskTreeView::OnExpansion(QTreeWidgetItem* node, bool expanded) {
  // Both ways start from nothing: opening replaces the placeholder with nodes made from the
  // current lists, closing replaces the nodes with a placeholder. A reopened root shows its
  // categories closed, because itemStates_ is empty outside a build.
  TreeDeleteChildren(*node);
  if (node == networkRoot_ || node == drawingRoot_)
    FillRoot(node, !expanded);
  else if (node->parent())
    FillCategory(node->parent(), node, !expanded);
}

// --- States ---

void CVeskTreeView::SaveState(const QTreeWidgetItem& node) {
  const std::string text = TextOf(node);
  if (text.empty()) return;
  itemStates_[text] = (node.isExpanded() ? stateExpanded : 0) |
                      (currentItem() == &node ? stateSelected : 0);
}

void CVeskTreeView::MergeState(const std::string& text, int bits) { itemStates_[text] |= bits; }

int CVeskTreeView::RestoreState(QTreeWidgetItem& node) {
  int state = 0;
  if (const auto found = itemStates_.find(TextOf(node)); found != itemStates_.end()) {
    state = found->second;
    node.setIcon(0, TreeImage(state & stateExpanded ? imageFolderOpen : imageFolderClosed));
    if (state & stateSelected) setCurrentItem(&node);
  }
  // Without a saved state the node is closed and keeps its icon. Expanding runs OnExpansion, so
  // restoring a root restores its categories in turn while itemStates_ still holds them.
  node.setExpanded((state & stateExpanded) != 0);
  return state;
}

void CVeskTreeView::Rebuild(VeskItem* item) {
  // Signals arrive while the tree is rebuilt; busy_ keeps OnSelectionChanged silent and stops a
  // nested call from clearing nodes that are in use.
  if (busy_) return;
  const BusyScope busy(busy_);
  const CurrentDocumentScope current(&document_);
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const QTreeWidgetItem& root = *topLevelItem(i);
    SaveState(root);
    for (int j = 0; j < root.childCount(); ++j) SaveState(*root.child(j));
  }
  DropLeafIndex();
  clear();
  networkRoot_ = drawingRoot_ = nullptr;
  if (item) {
    const std::string name = item->GetDisplayName(0);
    // Leaves are not passed to RestoreState, so opening the category and the root is what makes
    // the item's leaf exist for OnUpdate to find. The loop then takes the selection from all other
    // texts, so that the former current node does not become current again.
    MergeState(name, stateSelected);
    MergeState(CategoryText(*item), stateExpanded);
    MergeState(item->IsDxfElement() ? DrawingRootText() : NetworkRootText(), stateExpanded);
    for (auto& [text, state] : itemStates_)
      if (text != name) state &= ~stateSelected;
  }
  BuildRoots();
  itemStates_.clear();
}

// --- Selection and updates ---

void CVeskTreeView::OnSelectionChanged(QTreeWidgetItem* node) {
  if (busy_ || !node) return;
  // The path lives only for this call, which the list view answers by filling itself. The tree's
  // own OnUpdate just repaints on this hint, so the selection does not come back as another
  // change.
  TreePath path(TreeNodePath(*node));
  document_.UpdateViews(false, CVeskDoc::hintCategory, &path);
}

QTreeWidgetItem* CVeskTreeView::RefreshCategory(const std::string& typeName, int hint) {
  if (typeName.empty()) return nullptr;
  const QString text = QString::fromStdString(typeName);
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = topLevelItem(i);
    if (!root->isExpanded()) continue;
    for (int j = 0; j < root->childCount(); ++j) {
      QTreeWidgetItem* category = root->child(j);
      if (category->text(0) != text) continue;
      // An open category gets its leaves anew. A closed one is refreshed only if something was
      // added, as an empty one may now need a placeholder, or if it has children, as its last item
      // may have gone.
      if (category->isExpanded()) {
        TreeDeleteChildren(*category);
        FillCategory(root, category, false);
      } else if (HintIs(hint, {CVeskDoc::hintAdded}) || category->childCount() > 0) {
        FillCategory(root, category, true);
      }
      return category;
    }
  }
  return nullptr;
}

void CVeskTreeView::OnUpdate(int hint, VeskObject* object) {
  if (!object || !HintIs(hint, {CVeskDoc::hintSelection, CVeskDoc::hintChanged,
                                CVeskDoc::hintAdded, CVeskDoc::hintDeleted})) {
    if (hint == CVeskDoc::hintRefresh && !object) Rebuild(nullptr);
    viewport()->update();
    return;
  }
  const CurrentDocumentScope current(&document_);
  // The 2-D view's selection list stands for no item: the tree is only rebuilt.
  VeskItem* item = object->IsVeskItem() ? static_cast<VeskItem*>(object) : nullptr;
  const QString name = item ? QString::fromStdString(item->GetDisplayName(0)) : QString();
  QTreeWidgetItem* category = RefreshCategory(item ? CategoryText(*item) : std::string(), hint);
  if (HintIs(hint, {CVeskDoc::hintChanged}) && object->IsObject())
    // Observations are named after their ends.
    for (const int kind : {kindDirection, kindDistance, kindHeightDifference, kindTriplet, kindRelation})
      RefreshCategory(ItemKindName(kind), hint);
  const bool selection = HintIs(hint, {CVeskDoc::hintSelection});
  // The refresh of an open category deleted its old leaves, the current one included, so the
  // item's new leaf is made current by its name and no rebuild is needed. A selection goes on to
  // Rebuild, which opens the item's category.
  if (category && !selection) {
    if (category->isExpanded())
      for (int i = 0; i < category->childCount(); ++i)
        if (category->child(i)->text(0) == name) setCurrentItem(category->child(i));
    return;
  }
  Rebuild(item);
  if (name.isEmpty()) return;
  // The walk visits only visible nodes, which suffices since Rebuild opened the item's root and
  // category. busy_ is clear again, so setCurrentItem sends the category hint to the views; of
  // several nodes with the name the last ends up current.
  for (QTreeWidgetItem* node = topLevelItem(0); node; node = itemBelow(node)) {
    if (node->text(0) != name) continue;
    scrollToItem(node);
    if (selection) setCurrentItem(node);
  }
}

void CVeskTreeView::OnItemsLeaving(const VeskItem* item) {
  if (!item || item == menuObject_) menuObject_ = nullptr;
  // Null stands for all items, so each leaf shown forgets its own.
  if (!item) {
    for (ItemLeaf* leaf : ShownLeaves()) leaf->Forget();
    return;
  }
  // The index is made at the first leaving item and kept until nodes are refilled, so 1000
  // deletions among 10000 leaves walk the tree once instead of 1000 times.
  if (!leafIndexMade_) {
    for (ItemLeaf* leaf : ShownLeaves())
      if (leaf->Item()) leafIndex_[leaf->Item()] = leaf;
    leafIndexMade_ = true;
  }
  if (const auto leaf = leafIndex_.find(item); leaf != leafIndex_.end()) {
    leaf->second->Forget();
    leafIndex_.erase(leaf);
  }
}

std::vector<ItemLeaf*> CVeskTreeView::ShownLeaves() const {
  std::vector<ItemLeaf*> leaves;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const QTreeWidgetItem* root = topLevelItem(i);
    for (int j = 0; j < root->childCount(); ++j) {
      const QTreeWidgetItem* category = root->child(j);
      for (int k = 0; k < category->childCount(); ++k)
        if (auto* leaf = dynamic_cast<ItemLeaf*>(category->child(k))) leaves.push_back(leaf);
    }
  }
  return leaves;
}

void CVeskTreeView::DropLeafIndex() {
  // Both go together: an empty index still marked as made would say that no item is shown, and
  // leaves would keep pointers to deleted items.
  leafIndex_.clear();
  leafIndexMade_ = false;
}

// --- Leaves and their items ---

bool CVeskTreeView::ItemOfTreeItem(const QTreeWidgetItem* node, VeskItem** item) const {
  // Only nodes at the third level qualify. The result is true for any of them under a known root,
  // even when no item is found by its name and the caller's pointer becomes null.
  if (!node || !node->parent() || !node->parent()->parent()) return false;
  const QTreeWidgetItem* root = node->parent()->parent();
  const std::string category = TextOf(*node->parent());
  const CurrentDocumentScope current(&document_);
  VeskItem* found = nullptr;
  if (root == networkRoot_)
    found = document_.GetNetwork().FindByName(category, TextOf(*node), 0);
  else if (root == drawingRoot_)
    found = document_.GetDrawing().FindElement(category, TextOf(*node), 0);
  else
    return false;
  if (item) *item = found;
  return true;
}

QTreeWidgetItem* CVeskTreeView::ItemAtCursor(QPoint client, VeskItem** item) const {
  QTreeWidgetItem* node = itemAt(client);
  VeskItem* found = nullptr;
  // Stricter than ItemOfTreeItem: a node whose item is not found counts as none.
  if (!ItemOfTreeItem(node, &found) || !found) return nullptr;
  if (item) *item = found;
  return node;
}

}  // namespace vesk
