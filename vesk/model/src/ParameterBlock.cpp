/*
 * Supplies the line width, multiplied by the image size factor only when printing, and one shared
 * default block.
 */
#include "vesk/model/ParameterBlock.h"

#include "vesk/model/DeviceContext.h"

namespace vesk {

double ParameterBlock::LineWidthFor(const DeviceContext& dc) const {
  return dc.IsPrinting() ? 3.0 * imageSizeFactor : 3.0;
}

ParameterBlock& GlobalDefaultParameterBlock() {
  static ParameterBlock block;
  return block;
}

}  // namespace vesk
