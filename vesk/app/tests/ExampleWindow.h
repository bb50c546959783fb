#pragma once

#include <memory>

#include <QPoint>
#include <QString>

#include "AppTesting.h"

class QAction;

namespace vesk {
class CChildFrame;
class CVeskDoc;
class CVeskView;
class VeskItem;
}  // namespace vesk

namespace vesk::test {

// The example imported into a new document, as File > New and File > Import
// > Vorn File bring it, in the main window shown at 1024 x 768.
class ExampleWindowTest : public AppTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // The command where the menu of the title shows it; it must be there and
  // enabled.
  QAction* Menu(const QString& title, unsigned id);
  CChildFrame& Frame();
  CVeskDoc& Doc();
  // The window's 2-D view, wherever the focus is.
  CVeskView& View();
  // The client pixel of the model point (h, v) of the view's plane.
  QPoint At(double h, double v);
  QPoint At(const VeskItem& item);

  std::unique_ptr<CVeskApp> app;
};

}  // namespace vesk::test
