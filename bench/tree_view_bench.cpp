// The tree view of a large network: opening the point category (its leaves
// made, sorted by name and the visible ones painted) in a process that has
// just opened the document, then again; and rebuilding the tree with that
// category open, as an import's refresh does.
//
//   vesk_tree_view_bench [--points N] [--repeat R] [--table]   (default 100,000 points)

#include <QApplication>
#include <cstdlib>

#include "stages/model_document.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/views/CVeskTreeView.h"

namespace {

QTreeWidgetItem* PointCategory(const vesk::CVeskTreeView& tree) {
  QTreeWidgetItem* root = tree.NetworkRoot();
  for (int i = 0; i < root->childCount(); ++i)
    if (root->child(i)->text(0) == "Point") return root->child(i);
  std::abort();
}

int Measure(const vesk_bench::path_options& options, vesk::CVeskDoc& document) {
  vesk::CVeskTreeView tree(document, nullptr);
  tree.resize(250, 800);
  tree.show();
  QApplication::processEvents();
  QTreeWidgetItem* points = PointCategory(tree);
  const auto paint = [&tree] { tree.viewport()->repaint(); };
  vesk_bench::print_path(options, "tree: first open of the point category",
                         vesk_bench::time_path(
                             options.repeats,
                             [&] {
                               points->setExpanded(true);
                               paint();
                             },
                             [&] {
                               points->setExpanded(false);
                               paint();
                             }));
  if (options.table) return 0;
  points->setExpanded(true);
  vesk_bench::print_path(options, "tree: rebuilt with the point category open",
                         vesk_bench::time_path(options.repeats, [&] {
                           document.UpdateViews(false, vesk::CVeskDoc::hintRefresh, nullptr);
                           paint();
                         }));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return vesk_bench::run_on_model_document(argc, argv, 100000, Measure); }
