#pragma once

#include "model/DateCoding.h"
#include "model/EnumCoding.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// Strict reading of one JSON object for the app's own records: a missing required key or a
// value of the wrong type marks the reader failed (with the first error kept) and the caller
// discards the whole value. A key that is absent or null reads as "no value" for optional fields.
class JsonFields {
public:
    explicit JsonFields(const QJsonObject& object)
        : m_object(object) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // The value read, or none (with the error in `error` when given) if any read failed.
    template <typename T>
    std::optional<T> result(T value, QString* error = nullptr) const {
        if (!ok()) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return value;
    }
    void fail(const QString& message) {
        if (m_error.isEmpty())
            m_error = message;
    }
    bool has(const QString& key) const { return m_object.contains(key) && !m_object.value(key).isNull(); }
    QJsonValue value(const QString& key) const { return m_object.value(key); }

    QString string(const QString& key);
    std::optional<QString> optionalString(const QString& key);
    qint64 integer(const QString& key);
    std::optional<qint64> optionalInteger(const QString& key);
    double number(const QString& key);
    bool boolean(const QString& key);
    std::optional<bool> optionalBoolean(const QString& key);
    // Seconds since 2001-01-01T00:00:00Z.
    QDateTime referenceDate(const QString& key);
    std::optional<QDateTime> optionalReferenceDate(const QString& key);
    QUuid uuid(const QString& key);
    QJsonArray array(const QString& key);
    QJsonObject object(const QString& key);

    template <typename E>
    E enumeration(const QString& key) {
        const QJsonValue v = m_object.value(key);
        if (!v.isString()) {
            fail(QStringLiteral("\"%1\" must be a string").arg(key));
            return E{};
        }
        if (auto parsed = enumFromRaw<E>(v.toString()))
            return *parsed;
        fail(QStringLiteral("\"%1\" holds an unknown value \"%2\"").arg(key, v.toString()));
        return E{};
    }

private:
    bool require(const QString& key);

    QJsonObject m_object;
    QString m_error;
};

// True for a JSON number that is a whole number representable as a signed 64-bit integer.
bool isInt64(const QJsonValue& value);

// Canonical upper-case text of a UUID, without braces.
QString uuidText(const QUuid& uuid);
// Writes `value` under `key` only when present.
void insertOptional(QJsonObject& object, const QString& key, const std::optional<QString>& value);

} // namespace quorvel
