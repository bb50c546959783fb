/*
 * Lets the user pick a font or a colour in Qt's standard dialogs and writes the choice back once
 * it is accepted; a cancelled dialog leaves the caller's value as it was. A font's height is kept
 * in points, so it is turned into pixels for the dialog and back again with the same dpi. The
 * object offering the dialogs comes from one replaceable slot, which a scope fills and later
 * restores.
 */
#include "vesk/ui/FontColourDialogs.h"

#include <algorithm>

#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QScreen>

#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk/model/painting/QtConversions.h"

namespace vesk {
namespace {

int ScreenDotsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
}

FontColourDialogs* installedDialogs = nullptr;

}  // namespace

QFont FontForDialog(const LogFont& font, int dpi) {
  return ToQFont(font, -ScreenHeightFromPoints(font.height, dpi));
}

LogFont FontFromDialog(const QFont& chosen, const LogFont& original, int dpi) {
  // Starting from the original keeps the fields not set below.
  LogFont font = original;
  font.faceName = chosen.family().left(31).toStdString();
  // pixelSize() is -1 for a font sized in points, so pixels are worked out: 12 points at 96 dpi
  // give 16.5, cut to 16.
  const int pixels = chosen.pixelSize() > 0
                         ? chosen.pixelSize()
                         : static_cast<int>(chosen.pointSizeF() * dpi / 72.0 + 0.5);
  font.height = PointsFromScreenHeight(-pixels, dpi);
  font.weight = std::clamp(static_cast<int>(chosen.weight()), 100, 900);
  font.italic = chosen.italic() ? 1 : 0;
  font.underline = chosen.underline() ? 1 : 0;
  font.strikeOut = chosen.strikeOut() ? 1 : 0;
  return font;
}

bool ChooseFontInPoints(LogFont& font, Colour&) {
  const int dpi = ScreenDotsPerInch();
  bool accepted = false;
  const QFont chosen = QFontDialog::getFont(&accepted, FontForDialog(font, dpi));
  if (!accepted) return false;
  font = FontFromDialog(chosen, font, dpi);
  return true;
}

bool ChooseColour(Colour& colour) {
  const QColor chosen = QColorDialog::getColor(ToQColor(colour));
  if (!chosen.isValid()) return false;
  colour = Rgb(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

FontColourDialogs& CurrentFontColourDialogs() {
  static FontColourDialogs real;
  return installedDialogs ? *installedDialogs : real;
}

FontColourDialogsScope::FontColourDialogsScope(FontColourDialogs& dialogs)
    : previous_(installedDialogs) {
  installedDialogs = &dialogs;
}

// Scopes may nest, but must end in reverse order, as each puts back what it found.
FontColourDialogsScope::~FontColourDialogsScope() { installedDialogs = previous_; }

}  // namespace vesk
