#include "app/SystemTerminal.h"

#include "model/ShellQuoting.h"
#include "system/AtomicFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::SystemTerminal {

namespace {

bool isPrivateFolder(const QString& path, QString* error) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (error)
            *error = QStringLiteral("Cannot read the folder %1.").arg(path);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        if (error)
            *error = QStringLiteral("The folder %1 is not a private folder of this user.").arg(path);
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(QFile::encodeName(path).constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("Cannot make the folder %1 private.").arg(path);
        return false;
    }
    return true;
}

std::optional<QString> makePrivateFolder(const QString& path, QString* error) {
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1.").arg(path);
        return std::nullopt;
    }
    if (!isPrivateFolder(path, error))
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> scriptFolder(QString* error) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        if (auto folder = makePrivateFolder(runtime + QStringLiteral("/quorvel"), error))
            return folder;
    }
    return makePrivateFolder(QDir::tempPath() + QStringLiteral("/quorvel-") + QString::number(::getuid()),
                             error);
}

QString scriptFileName(const QString& prefix, const QString& part) {
    QString safe;
    safe.reserve(part.size());
    for (const QChar c : part) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                           c == QLatin1Char('_') || c == QLatin1Char('-');
        safe.append(plain ? c : QLatin1Char('_'));
    }
    return prefix + safe + QStringLiteral(".command");
}

QString scriptText(const QString& directory, const QString& commandLine) {
    // The login shell keeps the window open in the folder once the command ends, so its output
    // (a failure above all) stays readable, as in a terminal the user opened.
    return QStringLiteral("#!/bin/bash\nrm -f -- \"$0\"\ncd ") + shellQuoted(directory) +
           QStringLiteral(" && ") + commandLine + QStringLiteral("\nexec \"${SHELL:-/bin/bash}\" -l\n");
}

std::optional<QString> writeScript(const QString& fileName, const QString& directory,
                                   const QString& commandLine, QString* error) {
    const auto folder = scriptFolder(error);
    if (!folder)
        return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + fileName;
    if (const auto failure =
            writeFileAtomically(path, scriptText(directory, commandLine).toUtf8(),
                                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (error)
            *error = *failure;
        return std::nullopt;
    }
    return path;
}

std::optional<Emulator> findEmulator() {
    const QString configured = qEnvironmentVariable("TERMINAL").trimmed();
    if (!configured.isEmpty()) {
        const QStringList parts = QProcess::splitCommand(configured);
        if (!parts.isEmpty()) {
            const QString program = QStandardPaths::findExecutable(parts.first());
            if (!program.isEmpty()) {
                const QString name = QFileInfo(program).fileName();
                QStringList arguments = parts.mid(1);
                if (name == QLatin1String("gnome-terminal"))
                    arguments << QStringLiteral("--");
                else if (name == QLatin1String("xfce4-terminal"))
                    arguments << QStringLiteral("-x");
                else if (name != QLatin1String("kitty") && name != QLatin1String("foot"))
                    arguments << QStringLiteral("-e");
                return Emulator{program, arguments};
            }
        }
    }
    static const QList<QPair<QString, QStringList>> known = {
        {QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}},
        {QStringLiteral("gnome-terminal"), {QStringLiteral("--")}},
        {QStringLiteral("konsole"), {QStringLiteral("-e")}},
        {QStringLiteral("xfce4-terminal"), {QStringLiteral("-x")}},
        {QStringLiteral("xterm"), {QStringLiteral("-e")}},
    };
    for (const auto& [name, arguments] : known) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return Emulator{program, arguments};
    }
    return std::nullopt;
}

std::optional<QString> openInTerminal(const QString& scriptPath) {
    const auto emulator = findEmulator();
    if (!emulator)
        return QStringLiteral("No terminal emulator was found. Set the TERMINAL environment variable to your "
                              "terminal emulator, or install one such as xterm.");
    if (!QProcess::startDetached(emulator->program, QStringList(emulator->argumentsBeforeCommand)
                                                        << scriptPath))
        return QStringLiteral("The terminal emulator %1 could not be started.").arg(emulator->program);
    return std::nullopt;
}

} // namespace quorvel::SystemTerminal
