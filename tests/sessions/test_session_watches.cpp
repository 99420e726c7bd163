// The inotify watches the session monitor takes on a generated home: only the folders it reads,
// however many sessions there are, and when the user's watch limit is reached, one word in the
// log and the periodic refresh for the rest.
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/HeavyStore.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/InotifyHub.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <sys/inotify.h>

namespace session_watches_test {

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;
using quorvel::test::TempHome;
namespace heavystore = quorvel::test::heavystore;

int foldersUnder(const QString& path, int maxDepth) {
    int count = 0;
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        const int depth = int(folder.mid(path.size()).count(QLatin1Char('/'))) - 1; // direct entries: 0
        if (maxDepth < 0 || depth <= maxDepth)
            ++count;
    }
    return count;
}

QStringList warningsSeen;

void keepWatchLimitWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains(QLatin1String("watch limit")))
        warningsSeen.append(message);
}

const AgentSession* findSession(const SessionMonitor& monitor, const QString& id) {
    for (const Project& project : monitor.projects()) {
        for (const AgentSession& session : project.sessions) {
            if (session.id == id)
                return &session;
        }
    }
    return nullptr;
}

class SessionWatchesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { InotifyHub::setAddWatchCallForTesting({}); }
    void watchesStayAtTheDepthTheMonitorReads();
    void theWatchLimitFallsBackToThePeriodicRefresh();
};

void SessionWatchesTest::watchesStayAtTheDepthTheMonitorReads() {
    TempHome home;
    heavystore::Options options;
    options.projects = 30;
    options.claudeSessions = 600;
    options.prompts = 3000;
    options.rollouts = 120;
    options.rolloutBytes = 8 * 1024;
    options.worktreeProjects = 0;
    options.events = 200;
    options.transcriptMinKilobytes = 1;
    options.transcriptMaxKilobytes = 2;
    heavystore::generate(home.path(), options);

    const int projectFolders = foldersUnder(home.filePath(".claude/projects"), 0);
    const int claudeFolders = foldersUnder(home.filePath(".claude"), -1);
    const int codexFolders = 1 + foldersUnder(home.filePath(".codex/sessions"), 2);
    QVERIFY(projectFolders >= 25);
    // The session folders (summaries) make the tree many times deeper than what is read.
    QVERIFY(claudeFolders > 10 * projectFolders);

    InotifyHub* hub = InotifyHub::instance();
    QVERIFY(hub);
    const int before = hub->watchCount();
    SessionMonitor monitor;
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.startMonitoring();
    QVERIFY(applied.wait(20000));
    // "~/.claude", its projects folder and the project folders; the Codex day folders; the
    // events file and its folder.
    const int expected = 2 + projectFolders + codexFolders + 2;
    QTRY_COMPARE_WITH_TIMEOUT(hub->watchCount() - before, expected, 10000);
    // More refreshes take no more.
    applied.clear();
    monitor.refreshSessions();
    QVERIFY(applied.wait(20000));
    QCOMPARE(hub->watchCount() - before, expected);
}

void SessionWatchesTest::theWatchLimitFallsBackToThePeriodicRefresh() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-600);
    for (int p = 0; p < 6; ++p) {
        const QString project = QStringLiteral("/home/ana/project%1").arg(p);
        agent.addPrompt(QStringLiteral("s%1").arg(p), project, "prompt", earlier);
        agent.writeTranscript(QStringLiteral("s%1").arg(p), project, {AgentHomeBuilder::userLine("hello")},
                              earlier);
    }
    // A kernel that grants this process four watches and no more.
    QSet<int> granted;
    InotifyHub::setAddWatchCallForTesting([&](int fd, const char* path, uint32_t mask) {
        const int wd = ::inotify_add_watch(fd, path, mask);
        if (wd >= 0 && !granted.contains(wd) && granted.size() >= 4) {
            ::inotify_rm_watch(fd, wd);
            errno = ENOSPC;
            return -1;
        }
        if (wd >= 0)
            granted.insert(wd);
        return wd;
    });
    warningsSeen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWatchLimitWarnings);

    SessionMonitor monitor;
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.startMonitoring();
    QVERIFY(applied.wait(10000));
    for (int i = 0; i < 3; ++i) {
        applied.clear();
        monitor.refreshSessions();
        QVERIFY(applied.wait(10000));
    }
    qInstallMessageHandler(previous);
    QCOMPARE(warningsSeen.size(), 1);
    QVERIFY(InotifyHub::instance()->watchLimitReached());

    // A transcript changed in a folder nobody watches is seen at the next timed refresh.
    for (int p = 0; p < 6; ++p) {
        agent.writeTranscript(QStringLiteral("s%1").arg(p), QStringLiteral("/home/ana/project%1").arg(p),
                              {AgentHomeBuilder::userLine("hello")}, QDateTime::currentDateTimeUtc());
    }
    // A refresh the watched folders' changes started may still be under way, read before the
    // last writes: the one asked for here follows it.
    monitor.refreshSessions(); // what the 30-second timer does
    const auto allFresh = [&] {
        for (int p = 0; p < 6; ++p) {
            const AgentSession* session = findSession(monitor, QStringLiteral("s%1").arg(p));
            if (!session || session->lastActive.secsTo(QDateTime::currentDateTimeUtc()) >= 60)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allFresh(), 10000);
}

QUORVEL_TEST_GUILESS_MAIN(SessionWatchesTest)

} // namespace session_watches_test

#include "test_session_watches.moc"
