#include "vesk/ui/TabOrder.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace vesk {
namespace {

// A widget whose focus goes to one of its own: Tab stops on it and goes on
// into it, so its place is before what it holds.
bool LeadsInto(const QWidget& widget) {
  const QWidget* proxy = widget.focusProxy();
  while (proxy && proxy->focusProxy()) proxy = proxy->focusProxy();
  return proxy && widget.isAncestorOf(proxy);
}

class ReadingOrder {
public:
  std::vector<QWidget*> Of(QWidget& window) {
    AddChildren(window);
    return fields_;
  }

private:
  // A widget and what it holds. A field that takes the focus itself (a
  // spin box, a combo box, a table) holds no fields of its own; a group
  // whose focus goes to one of its own (a button box) keeps its order.
  void Add(QWidget& widget) {
    if (widget.isWindow() || !visited_.insert(&widget).second) return;
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget); tabs && LeadsInto(*tabs)) {
      fields_.push_back(tabs);
      Add(*tabs->tabBar());
      for (int i = 0; i < tabs->count(); ++i) Add(*tabs->widget(i));
      AddChildren(widget);
      return;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(&widget)) {
      for (int i = 0; i < stack->count(); ++i) Add(*stack->widget(i));
      return;
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(&widget); scroll && scroll->widget()) {
      Add(*scroll->widget());
      return;
    }
    if (LeadsInto(widget)) {
      fields_.push_back(&widget);
      return;
    }
    if ((widget.focusPolicy() & Qt::TabFocus) != 0) {
      // A field whose focus goes to another widget is reached through it.
      if (!widget.focusProxy()) fields_.push_back(&widget);
      return;
    }
    AddChildren(widget);
  }

  // The layout's widgets in its order, then the children it does not place.
  void AddChildren(QWidget& widget) {
    if (QLayout* layout = widget.layout()) AddLayout(*layout);
    for (QObject* child : widget.children())
      if (auto* childWidget = qobject_cast<QWidget*>(child)) Add(*childWidget);
  }

  void AddLayout(QLayout& layout) {
    std::vector<std::tuple<int, int, int>> places;  // row, column, index
    for (int i = 0; i < layout.count(); ++i) {
      int row = 0;
      int column = i;
      if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
      } else if (auto* form = qobject_cast<QFormLayout*>(&layout)) {
        QFormLayout::ItemRole role = QFormLayout::SpanningRole;
        form->getItemPosition(i, &row, &role);
        column = role == QFormLayout::LabelRole ? 0 : 1;
      } else if (auto* box = qobject_cast<QBoxLayout*>(&layout)) {
        const bool reversed =
            box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop;
        column = reversed ? layout.count() - 1 - i : i;
      }
      places.emplace_back(row, column, i);
    }
    std::sort(places.begin(), places.end());
    for (const auto& [row, column, index] : places) {
      QLayoutItem* item = layout.itemAt(index);
      if (QWidget* widget = item->widget())
        Add(*widget);
      else if (QLayout* inner = item->layout())
        AddLayout(*inner);
    }
  }

  std::vector<QWidget*> fields_;
  std::set<const QWidget*> visited_;
};

}  // namespace

void SetTabOrderByLayout(QWidget& window) {
  const std::vector<QWidget*> fields = ReadingOrder().Of(window);
  // Qt places only widgets that take the focus; a group that leads into
  // one of its own takes it for the moment, and moves with what it holds.
  // A policy given to a group passes on to its proxy, whose own comes back.
  struct Group {
    QWidget* widget;
    QWidget* proxy;
    Qt::FocusPolicy proxyPolicy;
  };
  std::vector<Group> groups;
  for (QWidget* field : fields)
    if (field->focusPolicy() == Qt::NoFocus) {
      groups.push_back({field, field->focusProxy(), field->focusProxy()->focusPolicy()});
      field->setFocusPolicy(Qt::TabFocus);
    }
  for (std::size_t i = 1; i < fields.size(); ++i) QWidget::setTabOrder(fields[i - 1], fields[i]);
  for (const Group& group : groups) {
    group.widget->setFocusPolicy(Qt::NoFocus);
    group.proxy->setFocusPolicy(group.proxyPolicy);
  }
}

}  // namespace vesk
