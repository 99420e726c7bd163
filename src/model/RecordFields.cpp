#include "model/RecordFields.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

std::optional<QDateTime> decodeIso8601(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

QJsonValue encodeIso8601(const QDateTime& when) {
    return when.toUTC().toString(Qt::ISODate);
}

} // namespace

GitHubDateCoding GitHubDateCoding::iso8601() {
    return {&decodeIso8601, &encodeIso8601};
}

std::optional<QJsonObject> RecordFields::optionalObject(const QString& key) {
    if (!has(key))
        return std::nullopt;
    return object(key);
}

std::optional<QJsonArray> RecordFields::optionalArray(const QString& key) {
    if (!has(key))
        return std::nullopt;
    return array(key);
}

QDateTime RecordFields::date(const QString& key, const GitHubDateCoding& coding) {
    if (!has(key)) {
        fail(QStringLiteral("missing \"%1\"").arg(key));
        return {};
    }
    const auto decoded = coding.decode ? coding.decode(value(key)) : std::nullopt;
    if (!decoded) {
        fail(QStringLiteral("\"%1\" is not a date in the expected form").arg(key));
        return {};
    }
    return *decoded;
}

std::optional<QDateTime> RecordFields::optionalDate(const QString& key, const GitHubDateCoding& coding) {
    if (!has(key))
        return std::nullopt;
    return date(key, coding);
}

} // namespace quorvel
