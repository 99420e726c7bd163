#include "views/scenes/WindowGeometryStore.h"

#include "system/HomeDirectory.h"
#include "views/scenes/WindowPlacement.h"

#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

namespace quorvel {

namespace windowgeometry {

QJsonObject readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that does not parse is treated as empty: the next record writes it anew.
    return QJsonDocument::fromJson(file.readAll()).object();
}

QScreen* screenWithKey(const QString& key) {
    for (QScreen* screen : QGuiApplication::screens())
        if (WindowGeometryStore::screenKey(screen) == key)
            return screen;
    return nullptr;
}

} // namespace windowgeometry

QString WindowGeometryStore::defaultPath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = homePath(QStringLiteral(".local/state"));
    return state + QStringLiteral("/tavrik/Quorvel/windows.json");
}

WindowGeometryStore::WindowGeometryStore(QString path)
    : m_path(std::move(path)) {}

QString WindowGeometryStore::screenKey(const QScreen* screen) {
    if (!screen)
        return {};
    const QSize size = screen->geometry().size();
    return QStringLiteral("%1 %2x%3").arg(screen->name()).arg(size.width()).arg(size.height());
}

std::optional<QByteArray> WindowGeometryStore::geometry(const QString& window,
                                                        const QString& screenKey) const {
    const QJsonObject screens =
        windowgeometry::readAll(m_path).value(window).toObject().value(QStringLiteral("screens")).toObject();
    const QJsonValue value = screens.value(screenKey);
    if (!value.isString())
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
    return bytes.isEmpty() ? std::nullopt : std::optional(bytes);
}

std::optional<QString> WindowGeometryStore::lastScreen(const QString& window) const {
    const QJsonValue value =
        windowgeometry::readAll(m_path).value(window).toObject().value(QStringLiteral("lastScreen"));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

bool WindowGeometryStore::record(const QString& window, const QString& screenKey,
                                 const QByteArray& geometry) {
    if (screenKey.isEmpty() || geometry.isEmpty())
        return false;
    QJsonObject all = windowgeometry::readAll(m_path);
    QJsonObject entry = all.value(window).toObject();
    QJsonObject screens = entry.value(QStringLiteral("screens")).toObject();
    screens.insert(screenKey, QString::fromLatin1(geometry.toBase64()));
    entry.insert(QStringLiteral("screens"), screens);
    entry.insert(QStringLiteral("lastScreen"), screenKey);
    all.insert(window, entry);
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(all).toJson());
    return file.commit();
}

bool WindowGeometryStore::restore(QWidget* window, const QString& name) const {
    QScreen* screen = nullptr;
    std::optional<QByteArray> saved;
    if (const std::optional<QString> last = lastScreen(name)) {
        screen = windowgeometry::screenWithKey(*last);
        if (screen)
            saved = geometry(name, *last);
    }
    if (!saved) {
        screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        saved = geometry(name, screenKey(screen));
    }
    if (!saved || !screen || !window->restoreGeometry(*saved))
        return false;
    // Qt keeps a restored window on a screen; within the available area (panels, docks) is ours.
    const QRect available = screen->availableGeometry();
    if (!window->isMaximized() && !available.contains(window->geometry())) {
        const QSize size = window->size().boundedTo(available.size());
        window->resize(size);
        window->move(centredWithin(size, window->geometry(), available));
    }
    return true;
}

WindowGeometryKeeper::WindowGeometryKeeper(QWidget* window, QString name, WindowGeometryStore store)
    : QObject(window)
    , m_window(window)
    , m_name(std::move(name))
    , m_store(std::move(store)) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(400);
    connect(&m_settle, &QTimer::timeout, this, &WindowGeometryKeeper::recordNow);
    window->installEventFilter(this);
}

void WindowGeometryKeeper::recordNow() {
    m_settle.stop();
    if (m_window->isVisible() && !m_window->isMinimized())
        m_store.record(m_name, WindowGeometryStore::screenKey(m_window->screen()), m_window->saveGeometry());
}

bool WindowGeometryKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (m_window->isVisible())
                m_settle.start();
            break;
        case QEvent::Hide:
            // Closing (a minimised window is hidden spontaneously, and stays where it was).
            if (!event->spontaneous())
                m_store.record(m_name, WindowGeometryStore::screenKey(m_window->screen()),
                               m_window->saveGeometry());
            m_settle.stop();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
