#include "model/JsonCoding.h"

#include <cmath>

namespace quorvel {

bool JsonFields::require(const QString& key) {
    if (m_object.contains(key) && !m_object.value(key).isNull())
        return true;
    fail(QStringLiteral("missing \"%1\"").arg(key));
    return false;
}

QString JsonFields::string(const QString& key) {
    if (!require(key))
        return {};
    const QJsonValue v = m_object.value(key);
    if (!v.isString())
        fail(QStringLiteral("\"%1\" must be a string").arg(key));
    return v.toString();
}

std::optional<QString> JsonFields::optionalString(const QString& key) {
    if (!has(key))
        return std::nullopt;
    return string(key);
}

qint64 JsonFields::integer(const QString& key) {
    if (!require(key))
        return 0;
    const QJsonValue v = m_object.value(key);
    if (!isInt64(v)) {
        fail(QStringLiteral("\"%1\" must be a 64-bit integer").arg(key));
        return 0;
    }
    return v.toInteger();
}

std::optional<qint64> JsonFields::optionalInteger(const QString& key) {
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

double JsonFields::number(const QString& key) {
    if (!require(key))
        return 0;
    const QJsonValue v = m_object.value(key);
    if (!v.isDouble())
        fail(QStringLiteral("\"%1\" must be a number").arg(key));
    return v.toDouble();
}

bool JsonFields::boolean(const QString& key) {
    if (!require(key))
        return false;
    const QJsonValue v = m_object.value(key);
    if (!v.isBool())
        fail(QStringLiteral("\"%1\" must be a Boolean").arg(key));
    return v.toBool();
}

std::optional<bool> JsonFields::optionalBoolean(const QString& key) {
    if (!has(key))
        return std::nullopt;
    return boolean(key);
}

QDateTime JsonFields::referenceDate(const QString& key) {
    if (!require(key))
        return {};
    auto date = decodeReferenceDate(m_object.value(key));
    if (!date) {
        fail(QStringLiteral("\"%1\" must be a date (seconds since 2001)").arg(key));
        return {};
    }
    return *date;
}

std::optional<QDateTime> JsonFields::optionalReferenceDate(const QString& key) {
    if (!has(key))
        return std::nullopt;
    return referenceDate(key);
}

QUuid JsonFields::uuid(const QString& key) {
    const QString text = string(key);
    if (!ok())
        return {};
    // Only the canonical 36-character form, without braces.
    const QUuid parsed = text.size() == 36 ? QUuid::fromString(text) : QUuid();
    if (parsed.isNull())
        fail(QStringLiteral("\"%1\" must be a UUID").arg(key));
    return parsed;
}

QJsonArray JsonFields::array(const QString& key) {
    if (!require(key))
        return {};
    const QJsonValue v = m_object.value(key);
    if (!v.isArray())
        fail(QStringLiteral("\"%1\" must be an array").arg(key));
    return v.toArray();
}

QJsonObject JsonFields::object(const QString& key) {
    if (!require(key))
        return {};
    const QJsonValue v = m_object.value(key);
    if (!v.isObject())
        fail(QStringLiteral("\"%1\" must be an object").arg(key));
    return v.toObject();
}

bool isInt64(const QJsonValue& value) {
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d)
        return false;
    // toInteger() falls back to its default when the number does not fit: two different
    // defaults agreeing means the value is real.
    return value.toInteger(0) == value.toInteger(1);
}

QString uuidText(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

void insertOptional(QJsonObject& object, const QString& key, const std::optional<QString>& value) {
    if (value)
        object.insert(key, *value);
}

} // namespace quorvel
