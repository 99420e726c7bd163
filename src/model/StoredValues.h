#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace quorvel {

// Reading back a value from the user defaults, where any type may have been written.

// A number, taken as an integer (a fraction is cut off); text, Booleans and nothing give none.
std::optional<qint64> storedInteger(const QVariant& value);
// Text only.
std::optional<QString> storedString(const QVariant& value);

} // namespace quorvel
