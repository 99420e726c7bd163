#include "system/AgentProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

QString baseName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isAgentName(const QString& path) {
    const QString name = baseName(path);
    return name == QLatin1String("claude") || name == QLatin1String("codex");
}

bool isScriptRunner(const QString& path) {
    const QString name = baseName(path);
    return name == QLatin1String("node") || name == QLatin1String("nodejs") || name == QLatin1String("bun") ||
           name == QLatin1String("deno");
}

} // namespace

bool isAgentProcessFor(const QStringList& arguments, const QString& sessionId) {
    if (arguments.isEmpty() || sessionId.isEmpty())
        return false;
    qsizetype first = 1;
    if (!isAgentName(arguments.first())) {
        if (!isScriptRunner(arguments.first()) || arguments.size() < 2 || !isAgentName(arguments.at(1)))
            return false;
        first = 2;
    }
    const QString resumeOption = QStringLiteral("--resume=") + sessionId;
    for (qsizetype i = first; i < arguments.size(); ++i)
        if (arguments.at(i) == sessionId || arguments.at(i) == resumeOption)
            return true;
    return false;
}

QList<QStringList> userProcessArguments(const QString& procRoot) {
    QList<QStringList> found;
    const uid_t self = ::getuid();
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString folder = procRoot + QLatin1Char('/') + entry;
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != self)
            continue;
        QFile file(folder + QStringLiteral("/cmdline"));
        // A process may end between the listing and the read; it is simply not there.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray text = file.readAll();
        if (text.isEmpty())
            continue;
        if (text.endsWith('\0'))
            text.chop(1);
        QStringList arguments;
        for (const QByteArray& argument : text.split('\0'))
            arguments.append(QFile::decodeName(argument));
        found.append(arguments);
    }
    return found;
}

bool isAgentProcessRunning(const QString& sessionId, const QString& procRoot) {
    const QList<QStringList> processes = userProcessArguments(procRoot);
    return std::any_of(processes.cbegin(), processes.cend(),
                       [&](const QStringList& arguments) { return isAgentProcessFor(arguments, sessionId); });
}

} // namespace quorvel
