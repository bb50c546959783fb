#pragma once

#include <set>

#include "PageBase.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace brevic_viewer {

// The read-only page: the whole working copy as a tree of keys and values.
class TreePage : public PageBase {
public:
  TreePage();
  HRESULT Apply() override;

protected:
  QWidget* createWidget(QWidget* parent) override;
  HRESULT showObject(IUnknown* working) override;

private:
  // `shown` holds the objects on the way down, so a tree holding itself ends.
  void addRows(QTreeWidgetItem* parent, IUnknown* object, std::set<IUnknown*>& shown);

  QTreeWidget* tree_ = nullptr;
};

}  // namespace brevic_viewer
