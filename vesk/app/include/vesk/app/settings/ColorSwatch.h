#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/LogFont.h"

namespace vesk {

// A label drawn in its colour and font on the window background; a click,
// or Space or Return while it has the focus, runs the swatch's handler (the
// page opens a colour or font dialog).
class ColorSwatch : public QWidget {
public:
  // The font starts as the global default block's text font.
  explicit ColorSwatch(std::string label, QWidget* parent = nullptr);

  Colour colour = 0;
  LogFont font;
  std::function<void()> onClick;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  std::string label_;
};

}  // namespace vesk
