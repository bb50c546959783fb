/*
 * Copies and clones model items by their exact class. FindCopier looks up the source's class in a
 * table, whose entries cast to that class and use its own assignment or copy constructor. Frames
 * are reported and refused. For a class without an entry, CopyItemValues changes nothing and
 * CloneItem returns null.
 */
#include "vesk/model/network/ItemCloning.h"

#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"

namespace vesk {
namespace {

// Copying and cloning of one class, found by the source's exact class.
struct ItemCopier {
  const RuntimeClass* classInfo;
  void (*assign)(VeskObject& destination, const VeskObject& source);
  std::unique_ptr<VeskObject> (*clone)(const VeskObject& source);
};

template <class T>
constexpr ItemCopier CopierOf() {
  return {&T::classInfo,
          [](VeskObject& destination, const VeskObject& source) {
            // Neither cast is checked here: CopyItemValues has already compared both classes with
            // this entry's class.
            static_cast<T&>(destination) = static_cast<const T&>(source);
          },
          [](const VeskObject& source) -> std::unique_ptr<VeskObject> {
            return std::make_unique<T>(static_cast<const T&>(source));
          }};
}

const ItemCopier* FindCopier(const VeskObject& source) {
  static const ItemCopier copiers[] = {
      CopierOf<Station>(),  CopierOf<Point>(),    CopierOf<ScaleBar>(),
      CopierOf<Direction>(), CopierOf<DirectionScaleBar>(), CopierOf<Distance>(),
      CopierOf<Relation>(), CopierOf<Triplet>(),  CopierOf<DirectionDistance>(),
      CopierOf<HeightDifference>(), CopierOf<DxfElement>()};
  // Compares the addresses of the class records, so a derived class with its own record is not
  // found under its base, which would copy only the base's part.
  for (const ItemCopier& copier : copiers)
    if (copier.classInfo == &source.GetRuntimeClass()) return &copier;
  return nullptr;
}

}  // namespace

void CopyItemValues(VeskObject& destination, const VeskObject& source) {
  if (source.IsPlayGround()) {
    ReportFailedCheck("a frame copied as an item", __FILE__, __LINE__);
    return;
  }
  const ItemCopier* copier = FindCopier(source);
  if (!copier) return;
  if (&destination.GetRuntimeClass() != copier->classInfo) {
    ReportFailedCheck("item values copied between classes", __FILE__, __LINE__);
    return;
  }
  copier->assign(destination, source);
}

std::unique_ptr<VeskObject> CloneItem(const VeskObject* source, int deep) {
  if (!source) return nullptr;
  if (source->IsPlayGround()) {
    ReportFailedCheck("a frame cloned as an item", __FILE__, __LINE__);
    return nullptr;
  }
  // A deep clone builds the pair from fresh copies of its direction and distance. If either is
  // missing, or deep is 0, the class's own copy constructor decides what the clone holds.
  if (deep > 0 && &source->GetRuntimeClass() == &DirectionDistance::classInfo) {
    const auto& bound = static_cast<const DirectionDistance&>(*source);
    if (bound.GetDirection() && bound.GetDistance())
      return std::make_unique<DirectionDistance>(std::make_unique<Direction>(*bound.GetDirection()),
                                                 std::make_unique<Distance>(*bound.GetDistance()));
  }
  const ItemCopier* copier = FindCopier(*source);
  return copier ? copier->clone(*source) : nullptr;
}

}  // namespace vesk
