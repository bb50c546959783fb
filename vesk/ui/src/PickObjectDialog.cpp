/*
 * Lets the user pick an object of the same kind as the given item from a tree of root, type node
 * and leaves. Nodes are filled only while expanded: OnExpansion swaps a placeholder child for the
 * real children, and on collapse deletes them and puts a placeholder back. accept stores the
 * chosen leaf's object in item_, which otherwise keeps the item passed in.
 */
#include <QDialogButtonBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ObjectDialogs.h"
#include "vesk/ui/TreeHelpers.h"

namespace vesk {

PickObjectDialog::PickObjectDialog(VeskItem* item, QWidget* parent)
    : QDialog(parent),
      item_(item),
      document_(GetCurrentDocument()),
      kind_(item ? ItemKindFromName(ItemDescription(*item)) : kindNone),
      tree_(new QTreeWidget(this)),
      root_(new QTreeWidgetItem) {
  setWindowTitle("Pick an object");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setUniformRowHeights(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &PickObjectDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &PickObjectDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(buttons);

  // Connected before the root is expanded below, because that expansion runs OnExpansion and so
  // creates the type node the constructor then looks for.
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { OnExpansion(node, true); });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) { OnExpansion(node, false); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });

  root_->setText(0, QString::fromStdString(NetworkRootText()));
  root_->setIcon(0, TreeImage(imageFolderClosed));
  tree_->addTopLevelItem(root_);
  FillRoot(true);
  root_->setExpanded(true);
  if (!item_) return;
  const QString typeName = QString::fromStdString(ItemDescription(*item_));
  for (int i = 0; i < root_->childCount(); ++i) {
    QTreeWidgetItem* typeNode = root_->child(i);
    if (typeNode->text(0) != typeName) continue;
    // Expanding fills in the leaves through OnExpansion, so the loop below has something to
    // search.
    typeNode->setExpanded(true);
    for (int j = 0; j < typeNode->childCount(); ++j)
      if (auto* leaf = dynamic_cast<ItemLeaf*>(typeNode->child(j)); leaf && leaf->Item() == item_) {
        tree_->setCurrentItem(leaf);
        tree_->scrollToItem(leaf);
        break;
      }
    break;
  }
}

void PickObjectDialog::FillRoot(bool collapsed) {
  // The placeholder gives the closed root an expand arrow; a node without children would show
  // none.
  if (collapsed) {
    TreeResetItem(*root_, true);
    return;
  }
  root_->setIcon(0, TreeImage(imageFolderOpen));
  auto* typeNode = new QTreeWidgetItem(root_);
  typeNode->setText(0, QString::fromStdString(ItemKindName(kind_)));
  typeNode->setIcon(0, TreeImage(imageFolderClosed));
  typeNode->setData(0, kindRole, kind_);
  FillTypeNode(typeNode, true);
}

void PickObjectDialog::FillTypeNode(QTreeWidgetItem* node, bool collapsed) {
  const ItemList* list =
      document_ ? document_->GetNetwork().GetListByTypeName(ItemKindName(kind_)) : nullptr;
  // Without a document or any items the node is left childless, so it offers no arrow to expand.
  if (!list || list->empty()) {
    TreeDeleteChildren(*node);
    TreeResetItem(*node, false);
    return;
  }
  if (collapsed) {
    TreeResetItem(*node, true);
    return;
  }
  node->setIcon(0, TreeImage(imageFolderOpen));
  node->addChildren(SortedLeaves(*list, document_, kind_));
}

void PickObjectDialog::OnExpansion(QTreeWidgetItem* node, bool expanded) {
  // On expansion the first child is the placeholder, removed before the real children arrive. On
  // collapse all children go, and with them pointers to the old nodes become invalid.
  if (expanded)
    TreeDeleteFirstChild(*node);
  else
    TreeDeleteChildren(*node);
  if (node == root_)
    FillRoot(!expanded);
  else
    FillTypeNode(node, !expanded);
}

void PickObjectDialog::accept() {
  // Only nodes on the third level are objects: the root has no parent and a type node no
  // grandparent. With any other node current, item_ stays unchanged.
  if (QTreeWidgetItem* node = tree_->currentItem(); node && node->parent() && node->parent()->parent())
    if (auto* leaf = dynamic_cast<ItemLeaf*>(node); leaf && leaf->Item()) item_ = leaf->Item();
  QDialog::accept();
}

}  // namespace vesk
