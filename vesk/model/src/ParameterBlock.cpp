#include "vesk/model/ParameterBlock.h"

namespace vesk {

ParameterBlock& GlobalDefaultParameterBlock() {
  static ParameterBlock block;
  return block;
}

}  // namespace vesk
