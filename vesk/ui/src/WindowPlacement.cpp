/*
 * Keeps a window's placement in the application profile as one text of ten comma-separated
 * integers. Writing formats the struct and stores the text; reading fetches the text and parses it
 * field by field from the front. A text that is absent or does not parse makes the read fail and
 * leaves the caller's placement as it was.
 */
#include "vesk/ui/WindowPlacement.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "shared/stdstring.h"
#include "vesk/ui/ApplicationProfile.h"

namespace vesk {
namespace {

constexpr const char* settingsKey = "Settings/WindowPos";

// The next comma-separated integer of `text`, consumed; none when the field
// is not a whole number in range.
template <class T>
std::optional<T> NextField(std::string_view& text) {
  const std::size_t comma = text.find(',');
  // With no comma left, `comma` is npos: the field is the whole rest and `text` becomes empty, so
  // a further call meets an empty field and gives none.
  std::string_view field = text.substr(0, comma);
  text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size()) return {};
  // Unsigned fields keep what the format's "%u" reads of a negative number.
  if constexpr (std::is_unsigned_v<T>) {
    // "-1" passes and comes out as 4294967295, its 32-bit pattern; the 64-bit parse has room for
    // both the signed and the unsigned range.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::uint32_t>::max())
      return {};
    return static_cast<T>(static_cast<std::uint32_t>(value));
  } else {
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return {};
    return static_cast<T>(value);
  }
}

}  // namespace

std::string FormatWindowPlacement(const WindowPlacement& p) {
  CStdString text;
  text.Format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCommand, p.minPosition.x,
              p.minPosition.y, p.maxPosition.x, p.maxPosition.y, p.normalPosition.left,
              p.normalPosition.top, p.normalPosition.right, p.normalPosition.bottom);
  return text;
}

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
  const auto flags = NextField<unsigned>(text);
  const auto show = NextField<unsigned>(text);
  int numbers[8] = {};
  for (int& number : numbers) {
    const auto value = NextField<int>(text);
    // One bad number rejects the whole text, so no half-filled placement gets out. Text after the
    // tenth field is not looked at.
    if (!value) return {};
    number = *value;
  }
  if (!flags || !show) return {};
  return WindowPlacement{WindowPlacement::recordLength,
                         *flags,
                         *show,
                         {numbers[0], numbers[1]},
                         {numbers[2], numbers[3]},
                         {numbers[4], numbers[5], numbers[6], numbers[7]}};
}

bool ReadWindowPlacement(WindowPlacement& placement) {
  const QString text = ApplicationProfile().value(settingsKey).toString();
  if (text.isEmpty()) return false;
  const std::optional<WindowPlacement> read = ParseWindowPlacement(text.toStdString());
  if (!read) return false;
  placement = *read;
  return true;
}

void WriteWindowPlacement(const QWidget& window, WindowPlacement placement) {
  // `placement` is a copy: the flags it came with are dropped here without touching the caller's.
  placement.flags = 0;
  if (window.isMaximized()) {
    placement.flags = WindowPlacement::restoreToMaximized;
    const int frame = QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QRect r = window.frameGeometry().translated(frame, frame);
    // The right and bottom edges are exclusive, while QRect::right() names the last pixel inside:
    // left 10 and width 200 give 210, not 209.
    placement.normalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    placement.showCommand = WindowPlacement::showNormal;
  }
  ApplicationProfile().setValue(settingsKey, QString::fromStdString(FormatWindowPlacement(placement)));
}

}  // namespace vesk
