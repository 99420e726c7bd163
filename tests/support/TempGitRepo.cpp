#include "support/TempGitRepo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace quorvel::test {

int runProgram(const QString& program, const QStringList& arguments, const QString& directory, QString* out,
               QString* err) {
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("runProgram: %s did not finish", qPrintable(program));
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TempGitRepo::TempGitRepo() {
    m_origin = m_root.path() + QStringLiteral("/origin.git");
    m_work = m_root.path() + QStringLiteral("/work");
    git({"init", "-q", "--bare", "-b", "main", m_origin}, m_root.path());
    git({"clone", "-q", m_origin, m_work}, m_root.path());
    for (const QString& dir : {m_work}) {
        git({"config", "user.name", "Test User"}, dir);
        git({"config", "user.email", "test@example.invalid"}, dir);
        git({"config", "commit.gpgsign", "false"}, dir);
    }
    git({"checkout", "-q", "-b", "main"});
    commitFile(QStringLiteral("README.md"), "# test\n", QStringLiteral("Initial commit"));
    git({"push", "-q", "-u", "origin", "main"});
    git({"remote", "set-head", "origin", "main"});
}

QString TempGitRepo::git(const QStringList& arguments, const QString& directory) const {
    QString out, err;
    const int status =
        runProgram(QStringLiteral("git"), arguments, directory.isEmpty() ? m_work : directory, &out, &err);
    if (status != 0)
        qFatal("git %s failed (%d): %s", qPrintable(arguments.join(' ')), status, qPrintable(err));
    return out;
}

void TempGitRepo::write(const QString& relative, const QByteArray& contents) const {
    const QString target = m_work + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("TempGitRepo: cannot write %s", qPrintable(target));
    file.write(contents);
}

QString TempGitRepo::commitFile(const QString& relative, const QByteArray& contents,
                                const QString& message) const {
    write(relative, contents);
    git({"add", "--", relative});
    git({"commit", "-q", "-m", message});
    return git({"rev-parse", "HEAD"}).trimmed();
}

QString TempGitRepo::cloneElsewhere(const QString& name) const {
    const QString target = m_root.path() + QLatin1Char('/') + name;
    git({"clone", "-q", m_origin, target}, m_root.path());
    git({"config", "user.name", "Other User"}, target);
    git({"config", "user.email", "other@example.invalid"}, target);
    return target;
}

void TempGitRepo::pushFromElsewhere(const QString& branch, const QString& relative,
                                    const QByteArray& contents) const {
    const QString other = cloneElsewhere(QStringLiteral("elsewhere-%1").arg(++m_clones));
    if (branch != QStringLiteral("main")) {
        // On top of origin's branch when it has one, so the push is a fast-forward.
        const bool onOrigin = runProgram(QStringLiteral("git"),
                                         {"rev-parse", "--verify", "-q", "origin/" + branch}, other) == 0;
        git({"switch", "-q", onOrigin ? QStringLiteral("--track") : QStringLiteral("-c"),
             onOrigin ? "origin/" + branch : branch},
            other);
    }
    QFile file(other + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("TempGitRepo: cannot write %s", qPrintable(file.fileName()));
    file.close();
    git({"add", "--", relative}, other);
    git({"commit", "-q", "-m", "theirs: " + relative}, other);
    git({"push", "-q", "origin", "HEAD:refs/heads/" + branch}, other);
}

} // namespace quorvel::test
