// Commit & Push with a pre-commit hook that takes its time: each step is told as it starts, a
// cancellation stops git and the hook it runs (their whole process group) and leaves the working
// copy usable, and quitting the application ends them too.
#include "git/GitService.h"
#include "support/AwaitTask.h"
#include "support/RunTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace commit_hooks_test {

using namespace quorvel;
using test::runTask;
using test::TempGitRepo;

// A pre-commit hook that writes its process id to `pidFile`, then sleeps (as itself) for a minute.
void installSleepingHook(const TempGitRepo& repo, const QString& pidFile) {
    QFile hook(repo.path() + "/.git/hooks/pre-commit");
    QVERIFY(hook.open(QIODevice::WriteOnly));
    hook.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
    hook.close();
    hook.setPermissions(hook.permissions() | QFileDevice::ExeOwner);
}

qint64 hookPid(const QString& pidFile) {
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

// Alive and not a zombie waiting to be reaped (a container's first process may never reap it).
bool processAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

// The child role of endedWhenTheApplicationQuits: starts a commit whose hook sleeps, and quits
// the application once the hook runs.
int quitWhileHookRunsMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString directory = qEnvironmentVariable("QUORVEL_HOOK_REPO");
    const QString pidFile = qEnvironmentVariable("QUORVEL_HOOK_PID");
    auto running = GitService::commitAndPush(QStringLiteral("Slow"), directory);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (hookPid(pidFile) > 0)
            app.quit();
    });
    poll.start(20);
    return app.exec();
}

class CommitHooksTest : public QObject {
    Q_OBJECT

private slots:
    void aCancelledCommitStopsItsHook() {
        TempGitRepo repo;
        QTemporaryDir scratch;
        const QString pidFile = scratch.filePath("hook.pid");
        installSleepingHook(repo, pidFile);
        repo.write("change.txt", "change\n");
        const QString head = repo.git({"rev-parse", "HEAD"});

        QStringList steps;
        auto cancellation = std::make_shared<ProcessCancellation>();
        const GitService::StepReporter onStep = [&steps](const QString& step) { steps << step; };
        auto outcome = std::make_shared<test::TaskOutcome<void>>();
        QEventLoop loop;
        [](auto task, auto outcome, QEventLoop* loop) -> QCoro::Task<void> {
            try {
                co_await task;
            } catch (...) {
                outcome->error = std::current_exception();
            }
            outcome->finished = true;
            loop->quit();
        }(GitService::commitAndPush("Slow", repo.path(), onStep, cancellation), outcome, &loop);

        QTRY_VERIFY_WITH_TIMEOUT(hookPid(pidFile) > 0, 20000);
        const qint64 pid = hookPid(pidFile);
        QVERIFY(processAlive(pid));
        QCOMPARE(steps, (QStringList{"Staging changes…", "Running the pre-commit hook…"}));
        cancellation->cancel();
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!outcome->finished)
            loop.exec();
        QVERIFY(outcome->finished);
        const auto error = outcome->errorAs<ShellError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::cancelled);
        QCOMPARE(error->description(), QStringLiteral("git was stopped."));
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);

        // Nothing committed; git left no lock behind, so the next try goes through.
        QCOMPARE(repo.git({"rev-parse", "HEAD"}), head);
        QVERIFY(!QFile::exists(repo.path() + "/.git/index.lock"));
        QFile::remove(repo.path() + "/.git/hooks/pre-commit");
        steps.clear();
        const GitService::StepReporter again = [&steps](const QString& step) { steps << step; };
        const CancellationHandle fresh = std::make_shared<ProcessCancellation>();
        runTask(GitService::commitAndPush("Quick", repo.path(), again, fresh));
        QCOMPARE(steps, (QStringList{"Staging changes…", "Committing…", "Pushing…"}));
        QCOMPARE(repo.git({"rev-parse", "main"}, repo.originPath()), repo.git({"rev-parse", "HEAD"}));

        // A cancelled handle starts nothing more.
        repo.write("later.txt", "later\n");
        const QString pushed = repo.git({"rev-parse", "HEAD"});
        const GitService::StepReporter none;
        const auto refused = test::runTaskExpecting<ShellError>(
            GitService::commitAndPush("Never", repo.path(), none, cancellation));
        QVERIFY(refused);
        QCOMPARE(refused->kind(), ShellError::Kind::cancelled);
        QCOMPARE(repo.git({"rev-parse", "HEAD"}), pushed);
    }

    void aHookInTheConfiguredHooksFolderIsNamed() {
        TempGitRepo repo;
        QTemporaryDir scratch;
        const QString hooks = scratch.filePath("hooks");
        QVERIFY(QDir().mkpath(hooks));
        QFile hook(hooks + "/pre-commit");
        QVERIFY(hook.open(QIODevice::WriteOnly));
        hook.write("#!/bin/sh\nexit 0\n");
        hook.close();
        hook.setPermissions(hook.permissions() | QFileDevice::ExeOwner);
        repo.git({"config", "core.hooksPath", hooks});
        repo.write("change.txt", "change\n");
        QStringList steps;
        const GitService::StepReporter onStep = [&steps](const QString& step) { steps << step; };
        const CancellationHandle cancellation = std::make_shared<ProcessCancellation>();
        runTask(GitService::commitAndPush("Hooked", repo.path(), onStep, cancellation));
        QCOMPARE(steps, (QStringList{"Staging changes…", "Running the pre-commit hook…", "Pushing…"}));
    }

    void endedWhenTheApplicationQuits() {
        TempGitRepo repo;
        QTemporaryDir scratch;
        const QString pidFile = scratch.filePath("hook.pid");
        installSleepingHook(repo, pidFile);
        repo.write("change.txt", "change\n");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVEL_HOOK_REPO", repo.path());
        environment.insert("QUORVEL_HOOK_PID", pidFile);
        child.setProcessEnvironment(environment);
        const test::TestCommand command = test::thisTest();
        child.start(command.program, command.arguments);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const qint64 pid = hookPid(pidFile);
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
        QVERIFY(!QFile::exists(repo.path() + "/.git/index.lock"));
    }
};

int commitHooksMain(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QUORVEL_HOOK_REPO"))
        return quitWhileHookRunsMain(argc, argv);
    QCoreApplication app(argc, argv);
    CommitHooksTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(commitHooksMain)

} // namespace commit_hooks_test

#include "test_commit_hooks.moc"
