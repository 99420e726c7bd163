#pragma once

#include <QString>
#include <QWidget>

namespace quorvel::test {

// The first descendant of `root` of type T with this accessible name (shown or not), or null.
template <typename T = QWidget>
T* named(QWidget* root, const QString& name) {
    for (T* widget : root->findChildren<T*>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

} // namespace quorvel::test
