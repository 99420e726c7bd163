#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quorvel {

// Dates and times in the user's own form. A skeleton names the fields and their length in ICU's
// letters ("EEEEdMMMM": weekday, day and month, written out; "jm": hour and minute with the
// locale's own 12- or 24-hour clock); ICU's pattern generator orders them, adds the locale's
// punctuation and words, and the result is given in Qt's format syntax, for QLocale::toString and
// QDateTimeEdit alike.
namespace dateSkeleton {
inline constexpr auto weekdayDayMonth = "EEEEdMMMM";
inline constexpr auto hourMinute = "jm";
inline constexpr auto abbreviatedDateHourMinute = "yMMMdjm";
} // namespace dateSkeleton

// The Qt format for `skeleton` in `locale` (remembered per locale and skeleton).
QString localeDateFormat(const QString& skeleton, const QLocale& locale = QLocale());
// An ICU date pattern in Qt's format syntax; fields Qt cannot write are left out.
QString qtFormatFromIcuPattern(const QString& pattern);
// `moment` in local time, written with `skeleton`'s format.
QString formatLocaleDate(const QDateTime& moment, const QString& skeleton, const QLocale& locale = QLocale());
QString formatLocaleDate(const QDate& date, const QString& skeleton, const QLocale& locale = QLocale());
QString formatLocaleTime(const QTime& time, const QString& skeleton, const QLocale& locale = QLocale());

} // namespace quorvel
