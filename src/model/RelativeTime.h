#pragma once

#include <QDateTime>
#include <QString>

namespace quorvel {

// How long ago `date` was, as the lists show it: "now" under a minute, else whole minutes ("5m"),
// hours ("3h") or days ("2d").
QString relativeTimeString(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace quorvel
