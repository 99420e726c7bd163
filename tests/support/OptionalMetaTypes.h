#pragma once

// Optional values as QtTest data columns.
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QStringList>)
