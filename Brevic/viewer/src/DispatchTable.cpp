// Late binding of IBrevicViewer: every member by its DISPID and name.
#include "brevic_viewer/IBrevicViewer.h"
#include "com/dispatch_table.h"

const com::DispatchTable& IBrevicViewer::dispatchTable() {
  using I = IBrevicViewer;
  namespace id = brevic::dispid::viewer;
  static const com::DispatchTable table{
      com::method<&I::ShowPage>(id::ShowPage, "ShowPage"),
      com::function<&I::DisplayItems>(id::DisplayItems, "DisplayItems"),
  };
  return table;
}
