#include "support/RecordingGit.h"

#include <QFile>
#include <QStandardPaths>

namespace quorvel::test {

RecordingGit::RecordingGit() {
    const QString realGit = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (realGit.isEmpty())
        qFatal("RecordingGit: git is not installed");
    const QString script = m_dir.filePath(QStringLiteral("git"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("RecordingGit: cannot write %s", qPrintable(script));
    file.write(
        "#!/bin/bash\n"
        // Timeout means an open pipe nobody writes to; end of file means closed.
        "read -r -t 0.2 -n 1 _; rc=$?\n"
        "if [ $rc -eq 0 ]; then input=data; elif [ $rc -gt 128 ]; then input=open; else input=closed; fi\n"
        "echo \"$* | LC_ALL=${LC_ALL-unset} GIT_TERMINAL_PROMPT=${GIT_TERMINAL_PROMPT-unset} "
        "GIT_OPTIONAL_LOCKS=${GIT_OPTIONAL_LOCKS-unset} stdin=$input\" >> \"$(dirname \"$0\")/calls.log\"\n"
        "delay=$(cat \"$(dirname \"$0\")/delay\" 2>/dev/null)\n"
        "if [ -n \"$delay\" ]; then sleep \"$delay\"; fi\n"
        "exec " +
        realGit.toUtf8() + " \"$@\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_savedPath = qgetenv("PATH");
    qputenv("PATH", m_dir.path().toUtf8() + ':' + m_savedPath);
}

RecordingGit::~RecordingGit() {
    qputenv("PATH", m_savedPath);
}

void RecordingGit::setDelay(double seconds) {
    QFile file(m_dir.filePath(QStringLiteral("delay")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("RecordingGit: cannot write the delay");
    if (seconds > 0)
        file.write(QByteArray::number(seconds));
}

QStringList RecordingGit::calls() const {
    QFile file(m_dir.filePath(QStringLiteral("calls.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void RecordingGit::clear() {
    QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));
}

} // namespace quorvel::test
