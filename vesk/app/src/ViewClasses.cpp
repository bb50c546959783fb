#include "vesk/app/ViewClasses.h"

#include "vesk/app/StandInView.h"
#include "vesk/model/AppHost.h"

namespace vesk {
namespace {

QWidget* MakeStandInView(CVeskDoc& document, QWidget* parent) {
  return new StandInView(document, parent);
}

// One entry per view type as its view is built.
constexpr ViewClass viewClasses[] = {
    {view2D, "CVeskView", &MakeStandInView},
};

}  // namespace

const ViewClass* GetViewClass(int code) {
  for (const ViewClass& viewClass : viewClasses)
    if (viewClass.code == code) return &viewClass;
  return nullptr;
}

}  // namespace vesk
