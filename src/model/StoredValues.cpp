#include "model/StoredValues.h"

#include <QJsonDocument>

#include <cmath>

namespace quorvel {

std::optional<qint64> storedInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Out of range or not a number: nothing a caller could use.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(number));
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> storedString(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QJsonObject> storedJsonObject(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QVariantMap)
        return QJsonObject::fromVariantMap(value.toMap());
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray());
        if (document.isObject())
            return document.object();
    }
    return std::nullopt;
}

QByteArray storedJsonBytes(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap)
        return QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact);
    if (value.canConvert<QByteArray>())
        return value.toByteArray();
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
}

} // namespace quorvel
