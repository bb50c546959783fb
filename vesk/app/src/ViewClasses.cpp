/*
 * Maps a view code to a table entry with the class name and the function that builds such a view
 * for a document and parent.
 */
#include "vesk/app/ViewClasses.h"

#include "vesk/views/CVesk3DView.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"
#include "vesk/model/host/AppHost.h"

namespace vesk {
namespace {

QWidget* MakePlanView(CVeskDoc& document, QWidget* parent) { return new CVeskView(document, parent); }
QWidget* MakeListView(CVeskDoc& document, QWidget* parent) { return new CVeskListView(document, parent); }
QWidget* MakeTreeView(CVeskDoc& document, QWidget* parent) { return new CVeskTreeView(document, parent); }

// This constructor takes a pointer where the others take a reference; the wrapper gives it the
// signature the table needs.
QWidget* Make3DView(CVeskDoc& document, QWidget* parent) { return new CVesk3DView(&document, parent); }

// One entry per view type as its view is built.
constexpr ViewClass viewClasses[] = {
    {view2D, "CVeskView", &MakePlanView},
    {view3D, "CVesk3DView", &Make3DView},
    {viewList, "CVeskListView", &MakeListView},
    {viewTree, "CVeskTreeView", &MakeTreeView},
};

}  // namespace

// The result points into a constant table and stays valid; an unknown code gives null.
const ViewClass* GetViewClass(int code) {
  for (const ViewClass& viewClass : viewClasses)
    if (viewClass.code == code) return &viewClass;
  return nullptr;
}

}  // namespace vesk
