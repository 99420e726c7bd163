#include "app/ApplicationQuit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace quorvel {

namespace {

// Closes the visible windows, child windows (sheets, dialogs) before the windows they belong to,
// and stops at the first that refuses, so a busy sheet is not hidden with its parent meanwhile.
bool closeAllWindows() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return true;
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            windows.append(window);
    std::stable_partition(windows.begin(), windows.end(),
                          [](const QPointer<QWidget>& window) { return window->parentWidget() != nullptr; });
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible() && !window->close())
            return false;
    }
    return true;
}

class PendingQuit : public QObject {
public:
    explicit PendingQuit(std::chrono::milliseconds grace)
        : m_deadline(grace) {
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, &PendingQuit::attempt);
    }

    void attempt() {
        if (!closeAllWindows() && !m_deadline.hasExpired()) {
            m_timer.start();
            return;
        }
        m_timer.stop();
        deleteLater();
        QCoreApplication::exit(0);
    }

    static QPointer<PendingQuit> current;

private:
    QDeadlineTimer m_deadline;
    QTimer m_timer;
};

QPointer<PendingQuit> PendingQuit::current;

} // namespace

void quitApplication(std::chrono::milliseconds grace) {
    if (PendingQuit::current)
        return;
    PendingQuit::current = new PendingQuit(grace);
    PendingQuit::current->attempt();
}

} // namespace quorvel
