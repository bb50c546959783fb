#pragma once

#include <cstring>

#include "project/project.h"

// Word of an observation kind in messages ("distance", ...).
const char* kind_word(int kind);

// Point names are compared exactly, within the width of a name field.
inline bool same_name(const char* a, const char* b) {
  return std::strncmp(a, b, point_name_size) == 0;
}

// Factor from the input length unit to metres.
inline double unit_factor(int unit) { return unit == 1 ? 0.001 : unit == 2 ? 0.0254 : 1.0; }
