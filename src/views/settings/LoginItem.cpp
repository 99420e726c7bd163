#include "views/settings/LoginItem.h"

#include "system/AtomicFileWrite.h"
#include "system/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace quorvel {

namespace {

QString configHome() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return config;
    return homePath(QStringLiteral(".config"));
}

// The value of `key` in the [Desktop Entry] group, or none.
std::optional<QString> entryValue(const QString& text, const QString& key) {
    bool inMainGroup = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

QString LoginItem::entryPath() {
    return configHome() + QStringLiteral("/autostart/") + QLatin1String(kFileName);
}

bool LoginItem::isEnabled() {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    if (entryValue(text, QStringLiteral("Hidden")) == QStringLiteral("true"))
        return false;
    if (entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false"))
        return false;
    return entryValue(text, QStringLiteral("Exec")).has_value();
}

std::optional<QString> LoginItem::execArgument(const QString& argument) {
    if (argument.contains(QLatin1Char('\n')) || argument.contains(QLatin1Char('\r')))
        return std::nullopt;
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        if (reserved.contains(c))
            needsQuotes = true;
    QString quoted;
    if (needsQuotes) {
        quoted.append(QLatin1Char('"'));
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted.append(QLatin1Char('\\'));
            quoted.append(c);
        }
        quoted.append(QLatin1Char('"'));
    } else {
        quoted = argument;
    }
    // The string-value escapes come on top of the quoting, and "%" starts a field code.
    QString escaped;
    for (QChar c : std::as_const(quoted)) {
        if (c == QLatin1Char('\\'))
            escaped.append(QStringLiteral("\\\\"));
        else if (c == QLatin1Char('%'))
            escaped.append(QStringLiteral("%%"));
        else if (c == QLatin1Char('\t'))
            escaped.append(QStringLiteral("\\t"));
        else
            escaped.append(c);
    }
    return escaped;
}

QString LoginItem::entryText(const QString& executable) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quorvel\n"
                          "Comment=Watch and run your coding-agent sessions\n"
                          "Exec=%1\n"
                          "Icon=com.tavrik.Quorvel\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(executable).value_or(QString()));
}

std::optional<QString> LoginItem::setEnabled(bool enabled, const QString& executable) {
    const QString path = entryPath();
    if (!enabled) {
        QFile file(path);
        if (file.exists() && !file.remove())
            return QStringLiteral("%1 could not be removed: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    if (!execArgument(executable) || executable.isEmpty())
        return QStringLiteral("The program's path cannot be written into an autostart entry.");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("The folder %1 could not be created.").arg(QFileInfo(path).absolutePath());
    if (const auto failure = writeFileAtomically(path, entryText(executable).toUtf8()))
        return QStringLiteral("%1 could not be written: %2").arg(path, *failure);
    return std::nullopt;
}

} // namespace quorvel
