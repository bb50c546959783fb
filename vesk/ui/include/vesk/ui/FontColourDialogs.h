#pragma once

#include <QFont>

#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/LogFont.h"

namespace vesk {

// The stored font (negated points) as the font dialog shows it on a screen of
// `dpi` dots per inch, and the stored font of the dialog's choice.
QFont FontForDialog(const LogFont& font, int dpi);
LogFont FontFromDialog(const QFont& chosen, const LogFont& original, int dpi);

// The font dialog on the stored font; on OK font (and colour, which the
// dialog keeps as it is) take the choice and the result is true; on cancel
// nothing changes.
bool ChooseFontInPoints(LogFont& font, Colour& colour);
// The colour dialog opened on the colour; on OK the choice is written back.
bool ChooseColour(Colour& colour);

// The colour and font dialogs as pages open them; tests install scripted
// ones with FontColourDialogsScope.
class FontColourDialogs {
public:
  virtual ~FontColourDialogs() = default;
  virtual bool PickColour(Colour& colour) { return ChooseColour(colour); }
  virtual bool PickFont(LogFont& font, Colour& colour) { return ChooseFontInPoints(font, colour); }
};

// The installed dialogs, else the real ones.
FontColourDialogs& CurrentFontColourDialogs();

// Installs the dialogs for its lifetime (not owned).
class FontColourDialogsScope {
public:
  explicit FontColourDialogsScope(FontColourDialogs& dialogs);
  ~FontColourDialogsScope();
  FontColourDialogsScope(const FontColourDialogsScope&) = delete;
  FontColourDialogsScope& operator=(const FontColourDialogsScope&) = delete;

private:
  FontColourDialogs* previous_;
};

}  // namespace vesk
