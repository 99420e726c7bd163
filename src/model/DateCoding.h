#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <optional>

namespace quorvel {

// Points in time in the app's own JSON files are seconds since 2001-01-01T00:00:00Z.
inline constexpr qint64 kReferenceDateOffsetSeconds = 978307200; // 2001-01-01 in Unix time

double toReferenceSeconds(const QDateTime& when);
QDateTime fromReferenceSeconds(double seconds);
QJsonValue encodeReferenceDate(const QDateTime& when);
// Strict: only a JSON number decodes.
std::optional<QDateTime> decodeReferenceDate(const QJsonValue& value);

} // namespace quorvel
