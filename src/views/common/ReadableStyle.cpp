#include "views/common/ReadableStyle.h"

#include "views/common/Palette.h"

#include <QApplication>

namespace quorvel {

ReadableStyle::ReadableStyle(const QString& baseStyle)
    : QProxyStyle(baseStyle) {}

void ReadableStyle::polish(QPalette& palette) {
    QProxyStyle::polish(palette);
    // The theme's palette stays the theme's (not one the application set), so that the next
    // theme replaces it.
    const auto resolved = palette.resolveMask();
    palette = palette::readable(palette);
    palette.setResolveMask(resolved);
}

void makeApplicationReadable() {
    if (qobject_cast<ReadableStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new ReadableStyle(QApplication::style()->name()));
}

} // namespace quorvel
