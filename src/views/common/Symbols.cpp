#include "views/common/Symbols.h"

#include <QAction>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QStandardPaths>

namespace quorvel::symbols {

namespace {

struct Entry {
    const char* symbol;
    // A freedesktop (Breeze) icon name, or ":/icons/…" for one of our own.
    const char* source;
};

// Add symbols here as views need them; keep the list sorted by symbol name.
constexpr Entry kTable[] = {
    {"arrow.clockwise", "view-refresh"},
    {"arrow.down", "go-down"},
    {"arrow.right.circle", "go-jump"},
    {"arrow.triangle.2.circlepath", "view-refresh"},
    {"arrow.triangle.branch", "vcs-branch"},
    {"arrow.triangle.merge", "vcs-merge"},
    {"arrow.trianglehead.2.counterclockwise", "view-refresh"},
    {"arrow.trianglehead.branch", "vcs-branch"},
    {"arrow.turn.left.down", "vcs-pull"},
    {"arrow.turn.right.up", "vcs-push"},
    {"arrow.up", "go-up"},
    {"arrow.up.right", ":/icons/arrow-up-right.svg"},
    {"arrow.up.right.square", ":/icons/arrow-up-right-square.svg"},
    {"arrow.uturn.backward", "edit-undo"},
    {"arrow.uturn.backward.circle", "edit-undo"},
    {"arrow.uturn.left.circle", "edit-undo"},
    {"bell", "notifications"},
    {"bell.badge", "notifications"},
    {"bolt.circle", ":/icons/bolt-circle.svg"},
    {"calendar", "view-calendar"},
    {"calendar.badge.exclamationmark", ":/icons/calendar-badge-exclamationmark.svg"},
    {"calendar.badge.plus", ":/icons/calendar-badge-plus.svg"},
    {"calendar.circle", "view-calendar"},
    {"calendar.circle.fill", "view-calendar-day"},
    {"chart.bar", "office-chart-bar"},
    {"checkmark", "dialog-ok"},
    {"checkmark.circle", ":/icons/checkmark-circle.svg"},
    {"checkmark.circle.fill", ":/icons/checkmark-circle-fill.svg"},
    {"checkmark.circle.trianglebadge.exclamationmark", "emblem-ok-symbolic"},
    {"chevron.down", "arrow-down"},
    {"chevron.right", "arrow-right"},
    {"chevron.up.chevron.down", "handle-sort"},
    {"circle", ":/icons/circle.svg"},
    {"clock", "chronometer"},
    {"clock.badge.exclamationmark", "chronometer-pause"},
    {"doc.on.doc", "edit-copy"},
    {"doc.text.magnifyingglass", "document-preview"},
    {"ellipsis", "overflow-menu"},
    {"ellipsis.circle", "overflow-menu"},
    {"exclamationmark.circle", ":/icons/exclamationmark-circle.svg"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"eye.slash", "view-hidden"},
    {"face.smiling", "face-smile"},
    {"flag", "flag"},
    {"flask", ":/icons/flask.svg"},
    {"folder", "folder"},
    {"folder.badge.plus", "folder-new"},
    {"folder.badge.questionmark", ":/icons/folder-badge-questionmark.svg"},
    {"folder.fill", "folder"},
    {"gear", ":/icons/gear.svg"},
    {"gearshape", ":/icons/gear.svg"},
    {"hammer", ":/icons/hammer.svg"},
    {"hammer.fill", ":/icons/hammer-fill.svg"},
    {"info.circle", "dialog-information"},
    {"lightbulb", "help-hint"},
    {"line.3.horizontal.decrease.circle", "view-filter"},
    {"link", ":/icons/link.svg"},
    {"link.badge.plus", ":/icons/link-badge-plus.svg"},
    {"list.bullet.clipboard", "view-task"},
    {"lock.open", "object-unlocked"},
    {"macwindow", "window"},
    {"magnifyingglass", "edit-find"},
    {"minus.circle", "list-remove"},
    {"paperplane.fill", "vcs-merge-request"},
    {"pause.circle", "media-playback-pause"},
    {"pencil", "document-edit"},
    {"person.crop.circle.badge.exclamationmark", "user-identity"},
    {"pin", "pin"},
    {"pin.fill", "pin"},
    {"pin.slash", "window-unpin"},
    {"play.circle.fill", "media-playback-start"},
    {"play.fill", "media-playback-start"},
    {"plus", "list-add"},
    {"plus.circle", "list-add"},
    {"rectangle.stack", "view-list-details"},
    {"safari", "internet-web-browser"},
    {"scope", "crosshairs"},
    {"signpost.right", "milestone"},
    {"smallcircle.filled.circle", ":/icons/smallcircle-filled-circle.svg"},
    {"speaker.fill", "audio-volume-low"},
    {"speaker.wave.3.fill", "audio-volume-high"},
    {"square.and.arrow.up", "document-share"},
    {"square.and.arrow.up.badge.checkmark.fill", "document-send"},
    {"tag", "tag"},
    {"terminal", ":/icons/terminal.svg"},
    {"terminal.fill", ":/icons/terminal.svg"},
    {"text.document", "text-x-generic"},
    {"trash", "edit-delete"},
    {"tray", "mail-folder-inbox"},
    {"tuningfork", "vcs-commit"},
    {"wrench.and.screwdriver", "tools"},
    {"xmark", "window-close"},
    {"xmark.circle", ":/icons/xmark-circle.svg"},
    {"xmark.circle.fill", ":/icons/xmark-circle-fill.svg"},
};

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const Entry& e : kTable)
            m.insert(QString::fromLatin1(e.symbol), QString::fromLatin1(e.source));
        return m;
    }();
    return map;
}

void ensureFallbackTheme() {
    static const bool done = [] {
        // Without a platform theme (offscreen, bare window managers) Qt looks only in its
        // resources: add the desktop's icon folders and use Breeze.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = dir + QStringLiteral("/icons");
            if (!paths.contains(icons) && QFileInfo(icons).isDir())
                paths.append(icons);
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("breeze"));
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QIcon icon(const QString& symbolName) {
    ensureFallbackTheme();
    const auto it = table().constFind(symbolName);
    if (it == table().constEnd()) {
        static QSet<QString> warned;
        if (!warned.contains(symbolName)) {
            warned.insert(symbolName);
            qWarning() << "no icon for symbol" << symbolName;
        }
        return {};
    }
    if (it->startsWith(QLatin1Char(':'))) {
        // One icon per file, shared: each new QIcon would read and draw its SVG again, while a
        // shared one keeps the pixmaps it has drawn. Theme icons are kept by Qt's own cache.
        // Never destroyed: its pixmaps must not outlive the application object at exit.
        static auto* bundled = new QHash<QString, QIcon>;
        auto found = bundled->constFind(*it);
        if (found == bundled->constEnd())
            found = bundled->insert(*it, QIcon(*it));
        return *found;
    }
    return QIcon::fromTheme(*it);
}

QPixmap tintedPixmap(const QString& symbolName, const QSize& size, const QColor& color,
                     qreal devicePixelRatio) {
    // Painted lists ask for the same few symbols on every repaint: keep what was made.
    const QString key = QStringLiteral("quorvel-symbol:%1:%2x%3:%4:%5")
                            .arg(symbolName)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 0, 16)
                            .arg(devicePixelRatio);
    QPixmap shape;
    if (QPixmapCache::find(key, &shape))
        return shape;
    shape = icon(symbolName).pixmap(size, devicePixelRatio);
    if (shape.isNull())
        return shape;
    QPainter painter(&shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(), shape.size()), color);
    painter.end();
    QPixmapCache::insert(key, shape);
    return shape;
}

QIcon tintedIcon(const QString& symbolName, const QColor& color) {
    QIcon tinted;
    for (const int side : {12, 16, 22, 32})
        for (const qreal ratio : {1.0, 2.0})
            tinted.addPixmap(tintedPixmap(symbolName, QSize(side, side), color, ratio));
    return tinted;
}

void enableClearButton(QLineEdit* field, const QColor& color) {
    field->setClearButtonEnabled(true);
    // Qt names the action it adds for the button.
    for (QAction* action : field->findChildren<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        action->setIcon(tintedIcon(QStringLiteral("xmark.circle.fill"), color));
}

bool isKnown(const QString& symbolName) {
    return table().contains(symbolName);
}

QStringList knownNames() {
    QStringList names = table().keys();
    names.sort();
    return names;
}

} // namespace quorvel::symbols
