#pragma once

namespace vesk {

// A document's window as its views see it: they ask it to show the
// document's title again when the title changed.
class DocumentWindow {
public:
  virtual ~DocumentWindow() = default;
  virtual void UpdateTitle() = 0;
};

}  // namespace vesk
