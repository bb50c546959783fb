#include "vesk/model/Drawing.h"

#include "vesk/model/GlobalAccessors.h"
#include "vesk/model/VeskItem.h"

namespace vesk {

const RuntimeClass Drawing::classInfo{"Drawing", &VeskObject::classInfo, 14,
                                      &vesk::CreateObject<Drawing>};

Drawing::Drawing(CVeskDoc* document) : document_(document ? document : GetCurrentDocument()) {}

Drawing::~Drawing() {
  for (VeskItem* element : elements_) delete element;
}

}  // namespace vesk
