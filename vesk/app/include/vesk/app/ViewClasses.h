#pragma once

class QWidget;

namespace vesk {

class CVeskDoc;

// Makes a view of the document as a child of `parent`; the widget is also the
// view's AppView and registers with its document itself.
using ViewFactory = QWidget* (*)(CVeskDoc& document, QWidget* parent);

// A class of views: its view type code, its class name and what makes one.
struct ViewClass {
  int code;
  const char* name;
  ViewFactory make;
};

// The view class of a view type code (0 plan, 10 3-D, 20 list, 30 tree);
// null for a code that has no view class yet.
const ViewClass* GetViewClass(int code);

}  // namespace vesk
