/*
 * Reads the date of a header field and returns local midnight of that day in seconds since 1970.
 * All-number forms are tried first, then dates with month names in the system's language, then in
 * English. A text that fits none of them, or a day outside the unsigned 32-bit range, gives no
 * date.
 */
#include "vesk/import/HeaderDate.h"

#include <limits>

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "shared/Tokenizer.h"
#include "shared/util_text.h"

namespace vesk {
namespace {

QDate NumericDate(std::string_view text) {
  int year = 0;
  int month = 0;
  int day = 0;
  if (CTokenizer::ParseDate(text, year, month, day) >= 0) return QDate(year, month, day);
  return QLocale::c().toDate(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                             "d.M.yyyy");
}

QDate WordDate(const QString& text) {
  for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat})
    if (const QDate date = QLocale::system().toDate(text, format); date.isValid()) return date;
  // Catches a text like "5 March 2024" on a system set to another language.
  const QLocale english(QLocale::English);
  for (const char* format : {"MMMM d, yyyy", "MMM d, yyyy", "d MMMM yyyy", "d MMM yyyy"})
    if (const QDate date = english.toDate(text, format); date.isValid()) return date;
  return {};
}

}  // namespace

std::optional<std::uint32_t> ReadHeaderDate(std::string_view value) {
  // Drops everything up to the first comma, such as a weekday: "Tuesday, 5 March 2024" leaves "5
  // March 2024".
  if (const std::size_t comma = value.find(','); comma != std::string_view::npos)
    value.remove_prefix(comma + 1);
  const CStdString text = Trim(value);
  QDate date = NumericDate(text);
  if (!date.isValid())
    date = WordDate(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (!date.isValid()) return std::nullopt;
  const qint64 seconds = QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
  // East of Greenwich, local midnight of 1 January 1970 is negative and is refused; the upper end
  // is reached in February 2106.
  if (seconds < 0 || seconds > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(seconds);
}

}  // namespace vesk
