#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace quorvel::test {

// The alert showing with this title, or null.
inline QMessageBox* visibleAlertTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->windowTitle() == title)
            return box;
    return nullptr;
}

} // namespace quorvel::test
