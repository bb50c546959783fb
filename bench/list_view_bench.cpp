// The list view of a large network: the point list shown as the tree asks for
// it (rows made, sorted by name, the visible ones painted) in a process that
// has just opened the document, then again; and the network summary sorted by
// a column, as a click on its heading does.
//
//   vesk_list_view_bench [--points N] [--repeat R] [--table]   (default 100,000 points)

#include <QApplication>
#include <string>

#include "stages/model_document.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/views/CVeskListView.h"

namespace {

int Measure(const vesk_bench::path_options& options, vesk::CVeskDoc& document) {
  vesk::CVeskListView list(document, nullptr);
  list.resize(900, 400);
  list.show();
  QApplication::processEvents();
  const auto show = [&](const std::string& path) {
    vesk::TreePath object(path);
    document.UpdateViews(false, vesk::CVeskDoc::hintCategory, &object);
    list.viewport()->repaint();
  };
  vesk_bench::print_path(options, "list: first show of the point list",
                         vesk_bench::time_path(
                             options.repeats, [&] { show("Network\\Point"); },
                             [&] { show("Network\\Station"); }));
  if (options.table) return 0;
  show("Network");
  vesk_bench::print_path(options, "list: the network summary sorted by X",
                         vesk_bench::time_path(options.repeats, [&] {
                           list.OnColumnClick(1);
                           list.viewport()->repaint();
                         }));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return vesk_bench::run_on_model_document(argc, argv, 100000, Measure); }
