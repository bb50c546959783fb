#pragma once

#include <memory>

#include <QWidget>

namespace vesk {

class PropSheet;

// The small tool window that hosts the one modeless sheet of the program.
// Its close box only hides it; the next ShowModelessSheet shows it again.
class PropSheetFrame : public QWidget {
public:
  // Takes the sheet, shows it without its buttons and fits its own size to it.
  explicit PropSheetFrame(std::unique_ptr<PropSheet> sheet);
  ~PropSheetFrame() override;

  PropSheet& Sheet() const { return *sheet_; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  PropSheet* sheet_;
};

// Shows the modeless sheet in the one frame. When a frame exists already the
// given sheet is dropped and the hosted one refreshed (null context). The
// frame keeps its size and goes with its top-left corner to the mouse
// (position 0), with its bottom-right corner on the main window's (1), or to
// (0, 0), as near as the screen allows; it is shown and raised.
void ShowModelessSheet(std::unique_ptr<PropSheet> sheet, int position, const QWidget* mainWindow);
// The hosted sheet; null when no frame exists.
PropSheet* GetOpenSheet();
// The frame, or null.
PropSheetFrame* GetSheetFrame();
// Destroys the frame, when one exists.
void ClosePropertySheet();

}  // namespace vesk
