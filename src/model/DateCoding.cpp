#include "model/DateCoding.h"

#include <cmath>

namespace quorvel {

double toReferenceSeconds(const QDateTime& when) {
    return static_cast<double>(when.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffsetSeconds;
}

QDateTime fromReferenceSeconds(double seconds) {
    const double unixMs = (seconds + kReferenceDateOffsetSeconds) * 1000.0;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixMs)), Qt::UTC);
}

QJsonValue encodeReferenceDate(const QDateTime& when) {
    return QJsonValue(toReferenceSeconds(when));
}

std::optional<QDateTime> decodeReferenceDate(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return fromReferenceSeconds(value.toDouble());
}

} // namespace quorvel
