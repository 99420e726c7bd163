#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QScreen;
class QWidget;

namespace quorvel {

// Where windows were: each window's size, place and maximised state (QWidget::saveGeometry) for
// each screen it was on, and the screen it was on last, in the app's own state file
// ("$XDG_STATE_HOME/tavrik/Quorvel/windows.json"), not in the user's settings.
class WindowGeometryStore {
public:
    static QString defaultPath();
    explicit WindowGeometryStore(QString path = defaultPath());

    // A screen is known by its connector name and size: the same monitor on another port, or at
    // another resolution, is another place.
    static QString screenKey(const QScreen* screen);

    std::optional<QByteArray> geometry(const QString& window, const QString& screenKey) const;
    std::optional<QString> lastScreen(const QString& window) const;
    // Records and writes the file at once (atomically); false when it could not be written.
    bool record(const QString& window, const QString& screenKey, const QByteArray& geometry);

    // Puts `window` (not shown yet) where it last was on the screen it was on, when that screen is
    // still there, else where it was on the screen under the pointer; within the screen's
    // available area. False when nothing is known for either.
    bool restore(QWidget* window, const QString& name) const;

private:
    QString m_path;
};

// Records a window's geometry whenever it settles after a move, a resize or a change between
// maximised and normal, and when it hides (a closing window).
class WindowGeometryKeeper : public QObject {
    Q_OBJECT
public:
    WindowGeometryKeeper(QWidget* window, QString name, WindowGeometryStore store);
    // Records it now (while the window is shown).
    void recordNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_name;
    WindowGeometryStore m_store;
    QTimer m_settle;
};

} // namespace quorvel
