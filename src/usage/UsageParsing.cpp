#include "usage/UsageParsing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace quorvel {

namespace {

constexpr qint64 kSessionWindowSeconds = 18000;
constexpr qint64 kWeeklyWindowSeconds = 604800;

QDateTime isoDate(const QJsonValue& value) {
    if (!value.isString())
        return {};
    const QString text = value.toString();
    // Qt reads a date, "T", a time (fractions of a second included) and "Z" or an offset.
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return {};
    // A time without zone is not an instant.
    static const QRegularExpression zoned(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    if (!zoned.match(text).hasMatch())
        return {};
    return date;
}

struct Window {
    double utilization = 0;
    QDateTime reset;
    bool resetSent = false;
};

std::optional<Window> window(const QJsonObject& root, const char* key, const QDateTime& fallbackReset) {
    const QJsonValue value = root.value(QLatin1String(key));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue utilization = object.value(QStringLiteral("utilization"));
    if (!utilization.isDouble())
        return std::nullopt;
    const QDateTime reset = isoDate(object.value(QStringLiteral("resets_at")));
    return Window{utilization.toDouble(), reset.isValid() ? reset : fallbackReset, reset.isValid()};
}

std::optional<double> header(const RawHeaders& headers, const char* name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return strictDecimal(value);
    return std::nullopt;
}

} // namespace

std::optional<double> strictDecimal(const QByteArray& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!decimal.match(QString::fromLatin1(text)).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<ParsedUsage> parseUsageResponse(const QByteArray& body, const QDateTime& now) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const auto session = window(root, "five_hour", now.addSecs(kSessionWindowSeconds));
    const auto weekly = window(root, "seven_day", now.addSecs(kWeeklyWindowSeconds));
    if (!session || !weekly)
        return std::nullopt;
    ParsedUsage parsed;
    parsed.data.sessionUtilization = session->utilization / 100.0;
    parsed.data.sessionResetDate = session->reset;
    parsed.data.weeklyUtilization = weekly->utilization / 100.0;
    parsed.data.weeklyResetDate = weekly->reset;
    parsed.data.lastUpdated = now;
    parsed.sessionResetSent = session->resetSent;
    parsed.weeklyResetSent = weekly->resetSent;
    return parsed;
}

std::optional<ParsedUsage> parseRateLimitHeaders(int status, const RawHeaders& headers,
                                                 const QDateTime& now) {
    const auto session = header(headers, "anthropic-ratelimit-unified-5h-utilization");
    const auto weekly = header(headers, "anthropic-ratelimit-unified-7d-utilization");
    if (status >= 400 && !session && !weekly)
        return std::nullopt;
    const auto resetTime = [&](const char* name) -> std::optional<QDateTime> {
        const auto seconds = header(headers, name);
        if (!seconds || *seconds <= 0 || *seconds > 253402300799.0) // past year 9999: unusable
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*seconds * 1000.0), Qt::UTC);
    };
    const auto sessionReset = resetTime("anthropic-ratelimit-unified-5h-reset");
    const auto weeklyReset = resetTime("anthropic-ratelimit-unified-7d-reset");
    ParsedUsage parsed;
    parsed.data.sessionUtilization = session.value_or(0);
    parsed.data.sessionResetDate = sessionReset.value_or(now.addSecs(kSessionWindowSeconds));
    parsed.data.weeklyUtilization = weekly.value_or(0);
    parsed.data.weeklyResetDate = weeklyReset.value_or(now.addSecs(kWeeklyWindowSeconds));
    parsed.data.lastUpdated = now;
    parsed.sessionResetSent = sessionReset.has_value();
    parsed.weeklyResetSent = weeklyReset.has_value();
    return parsed;
}

} // namespace quorvel
