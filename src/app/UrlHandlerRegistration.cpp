#include "app/UrlHandlerRegistration.h"

#include "system/AtomicFileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <QCoro/QCoroProcess>

namespace quorvel {

namespace {

// Runs a fixed tool with arguments (no shell); its standard output, or none when it could not run
// or failed.
QCoro::Task<std::optional<QByteArray>> run(QString program, QStringList arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    auto wrapped = qCoro(process);
    const bool started = co_await wrapped.start();
    if (!started)
        co_return std::nullopt;
    co_await wrapped.waitForFinished(10000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return std::nullopt;
    co_return process.readAllStandardOutput();
}

} // namespace

QString UrlHandlerRegistration::quotedExecArgument(const QString& path) {
    // Desktop Entry spec: a quoted argument escapes ", `, $ and \ with a backslash; a literal
    // "%" is written "%%".
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray UrlHandlerRegistration::desktopEntry(const QString& program) {
    QString execLine = quotedExecArgument(program) + QStringLiteral(" %u");
    // The escaping rules of the string type come on top of the quoting (a backslash doubles).
    execLine.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quorvel\n"
                                        "Comment=Watch and run your coding-agent sessions\n"
                                        "Exec=%1\n"
                                        "Icon=com.tavrik.Quorvel\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n"
                                        "MimeType=x-scheme-handler/quorvel;\n")
                             .arg(execLine);
    return text.toUtf8();
}

QCoro::Task<QString> UrlHandlerRegistration::ensureRegistered() {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        co_return QStringLiteral("The browser cannot hand the sign-in back to Quorvel: xdg-mime (package "
                                 "xdg-utils) is missing to register it.");
    const QStringList query{QStringLiteral("query"), QStringLiteral("default"), QLatin1String(kMimeType)};
    const auto current = co_await run(xdgMime, query);
    if (current && !current->trimmed().isEmpty())
        co_return QString();

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/applications");
    QDir().mkpath(folder);
    const QString entryPath = folder + QLatin1Char('/') + QLatin1String(kDesktopFileName);
    if (const auto failure =
            writeFileAtomically(entryPath, desktopEntry(QCoreApplication::applicationFilePath())))
        co_return QStringLiteral("Quorvel could not register itself for the browser sign-in: ") + *failure;
    const QStringList setDefault{QStringLiteral("default"), QLatin1String(kDesktopFileName),
                                 QLatin1String(kMimeType)};
    const auto set = co_await run(xdgMime, setDefault);
    if (!set)
        co_return QStringLiteral(
            "Quorvel could not register itself for the browser sign-in (xdg-mime failed).");
    co_return QStringLiteral("Quorvel registered itself to receive the sign-in from your browser.");
}

} // namespace quorvel
