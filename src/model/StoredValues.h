#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace quorvel {

// Reading back a value from the user defaults, where any type may have been written.

// A number, taken as an integer (a fraction is cut off); text, Booleans and nothing give none.
std::optional<qint64> storedInteger(const QVariant& value);
// Text only.
std::optional<QString> storedString(const QVariant& value);
// A JSON object stored as an object, or as its JSON text (string or bytes); none otherwise.
std::optional<QJsonObject> storedJsonObject(const QVariant& value);
// The stored value as compact JSON text, for keeping a value that could not be read aside.
QByteArray storedJsonBytes(const QVariant& value);

} // namespace quorvel
