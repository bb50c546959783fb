#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vesk/model/items/Geometry.h"

class QWidget;

namespace vesk {

// The placement of a main window, field for field as the profile stores it.
struct WindowPlacement {
  static constexpr unsigned recordLength = 44;
  static constexpr unsigned restoreToMaximized = 2;
  static constexpr unsigned showNormal = 1;

  unsigned length = 0;
  unsigned flags = 0;
  unsigned showCommand = 0;
  DevicePoint minPosition;
  DevicePoint maxPosition;
  Rect normalPosition;

  bool operator==(const WindowPlacement&) const = default;
};

// The ten numbers "flags,show,minX,minY,maxX,maxY,left,top,right,bottom".
std::string FormatWindowPlacement(const WindowPlacement& placement);
// The placement of such a text, with length 44; none when it does not hold
// ten numbers.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);

// Reads "Settings"/"WindowPos" of the application's profile. False, leaving
// the placement as it was, when the entry is absent, empty or short.
bool ReadWindowPlacement(WindowPlacement& placement);
// Stores the caller's placement of the window: flags 0, or for a maximised
// window flags 2, show command 1 and its current screen rectangle moved by
// the frame width as the normal rectangle.
void WriteWindowPlacement(const QWidget& window, WindowPlacement placement);

}  // namespace vesk
