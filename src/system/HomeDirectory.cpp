#include "system/HomeDirectory.h"

#include <QDir>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace quorvel {

QString homeDirectory() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = QString::fromLocal8Bit(entry->pw_dir);
    }
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    return home;
}

QString homePath(const QString& relative) {
    if (relative.startsWith(QLatin1Char('/')))
        return homeDirectory() + relative;
    return homeDirectory() + QLatin1Char('/') + relative;
}

QString appDataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tavrik/Quorvel");
}

} // namespace quorvel
