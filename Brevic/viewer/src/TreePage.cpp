/*
 * Fills a two-column tree widget from the page's working object, descending through records and
 * collections. showObject starts addRows at the top level, and addRows calls itself for a value
 * that holds an object, with the new row as parent. The objects on the current path are carried
 * along to stop cycles. createWidget must run before showObject, because the rows go into the tree
 * it makes.
 */
#include "TreePage.h"

#include <QTreeWidget>

#include "RowValues.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "shared/util_trace.h"

namespace brevic_viewer {
namespace {

QTreeWidgetItem* newRow(QTreeWidget* tree, QTreeWidgetItem* parent, const std::string& key,
                        const std::string& value) {
  const QStringList texts{QString::fromStdString(key), QString::fromStdString(value)};
  return parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(tree, texts);
}

}  // namespace

TreePage::TreePage() : PageBase(TreePageState()) {}

HRESULT TreePage::Apply() {
  if (!dirty()) return S_OK;
  DebugOutput("TreePage::Apply\n");
  const HRESULT hr = applyEdits();
  // A failed apply leaves the page dirty, so the edits can be tried again.
  if (SUCCEEDED(hr)) setDirty(false);
  return hr;
}

QWidget* TreePage::createWidget(QWidget* parent) {
  tree_ = new QTreeWidget(parent);
  tree_->setObjectName("tree");
  tree_->setHeaderLabels({"Key", "Value"});
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return tree_;
}

HRESULT TreePage::showObject(IUnknown* working) {
  return com::guarded([&] {
    std::set<IUnknown*> shown;
    addRows(nullptr, working, shown);
    tree_->expandAll();
  });
}

void TreePage::addRows(QTreeWidgetItem* parent, IUnknown* object, std::set<IUnknown*>& shown) {
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  const int kind = DispatchKind(object, &record, &collection);
  // Objects are compared by their IUnknown, since one object may hand out different pointers for
  // its other interfaces.
  const com::ComPtr<IUnknown> identity = com::ComPtr<IUnknown>(object).as<IUnknown>();
  if (kind == KIND_NONE || kind == KIND_NODE || !shown.insert(identity.get()).second) return;
  const auto addValue = [&](const std::string& key, const VARIANT& value) {
    QTreeWidgetItem* row = newRow(tree_, parent, key, ValueText(value));
    if (const auto nested = ObjectOfValue(value)) addRows(row, nested.get(), shown);
  };
  if (kind == KIND_RECORD) {
    ForEachField(record.get(), [&](const com::ComBSTR& key, com::ComVariant& value) {
      addValue(key.str(), value);
    });
  } else {
    LONG count = 0;
    com::check(collection->get_Count(&count), IID_IBrevics);
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> element;
      com::check(collection->Item(i, element.put()), IID_IBrevics);
      addValue("[" + std::to_string(i) + "]", VariantFromObject(element.get()));
    }
  }
  // Removed on the way out, so an object held by two sibling fields is shown under both.
  shown.erase(identity.get());
}

}  // namespace brevic_viewer
