#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel::test {

namespace temp_home {
const QByteArray kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME"};
} // namespace temp_home

TempHome::TempHome() {
    for (const QByteArray& name : temp_home::kVariables)
        m_saved.insert(name, qgetenv(name.constData()));
    const QString root = m_root.path();
    m_home = root + QStringLiteral("/home");
    QDir().mkpath(m_home);
    const QPair<const char*, QString> folders[] = {{"HOME", m_home},
                                                   {"XDG_CONFIG_HOME", root + "/config"},
                                                   {"XDG_DATA_HOME", root + "/data"},
                                                   {"XDG_CACHE_HOME", root + "/cache"},
                                                   {"XDG_STATE_HOME", root + "/state"}};
    for (const auto& [name, folder] : folders) {
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
}

TempHome::~TempHome() {
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value().isEmpty())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

QString TempHome::filePath(const QString& relative) const {
    return m_home + QLatin1Char('/') + relative;
}

QString TempHome::write(const QString& relative, const QByteArray& contents) const {
    const QString target = filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("TempHome: cannot write %s", qPrintable(target));
    file.write(contents);
    return target;
}

QByteArray TempHome::read(const QString& relative) const {
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace quorvel::test
