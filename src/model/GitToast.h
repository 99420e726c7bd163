#pragma once

#include <QString>
#include <QUuid>

namespace quorvel {

// A transient banner of the git toolbar. Every toast gets a fresh identifier, so a new toast never
// equals the one it replaces, even with the same text.
struct GitToast {
    enum class Style { success, failure };

    QString message;
    Style style = Style::success;
    QUuid id = QUuid::createUuid();

    GitToast(QString message, Style style)
        : message(std::move(message))
        , style(style) {}

    bool operator==(const GitToast&) const = default;
};

} // namespace quorvel
