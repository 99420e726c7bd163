// Measures the views over a heavy user's data: the board window offscreen at 1400 × 900 over a
// generated home of 3,000 Claude sessions in 150 projects (recency "All time") and GitHub caches
// of 2,000 open issues. Prints "name value unit" lines; each area adds its figures in
// tests/bench/views/<area>_figures.cpp.
//
//   bench-views [--home DIR] [--only TEXT]
//
// With --home an existing generated folder is reused (generated there first when empty).
#include "ViewFigures.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "model/MonitoredRepo.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/GitHubTestServer.h"
#include "support/HeavyStore.h"
#include "support/PrivateSessionBus.h"
#include "views/board/BoardWindow.h"
#include "views/popover/MenuBarPopover.h"
#include "views/scenes/IssuesWiring.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QTemporaryDir>

#include <cstdio>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr auto kToken = "ghp_benchviews000000000000000000000000000";
// The client reads the newest 50 open issues of a repository: 40 repositories make 2,000.
constexpr int kRepositories = 40;
constexpr int kIssuesPerRepository = 50;

// The sizes of the refresh benchmark's store, with small files: what the views see is the
// number of sessions and projects, not the bytes behind them.
heavystore::Options storeOptions() {
    heavystore::Options options;
    options.rolloutBytes = 16 * 1024;
    options.transcriptMinKilobytes = 2;
    options.transcriptMaxKilobytes = 6;
    options.events = 20000;
    return options;
}

void waitUntil(const std::function<bool()>& done, int timeoutMs, const char* what) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            qFatal("bench-views: %s did not happen", what);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

// Notes the first signal the monitor sends while applying a refresh.
class ApplyClock : public QObject {
    Q_OBJECT
public:
    explicit ApplyClock(SessionMonitor* monitor) {
        const QMetaMethod mark = staticMetaObject.method(staticMetaObject.indexOfSlot("mark()"));
        // The signals the monitor sends while it applies a computed refresh, in any order.
        static const char* const applySignals[] = {
            "dismissedSessionIdsChanged()", "pinnedSessionIdsChanged()", "customNameOverridesChanged()",
            "dismissedSessionsChanged()",   "pinnedSessionsChanged()",   "projectsChanged()",
            "totalProjectCountChanged()",   "refreshApplied()"};
        const QMetaObject* meta = monitor->metaObject();
        for (const char* signal : applySignals) {
            const int index = meta->indexOfSignal(signal);
            if (index < 0)
                qFatal("bench-views: the monitor has no signal %s", signal);
            connect(monitor, meta->method(index), this, mark);
        }
        m_timer.start();
    }
    void reset() { m_first = -1; }
    qint64 first() const { return m_first; }
    qint64 now() const { return m_timer.nsecsElapsed(); }

public slots:
    void mark() {
        if (m_first < 0)
            m_first = m_timer.nsecsElapsed();
    }

private:
    QElapsedTimer m_timer;
    qint64 m_first = -1;
};

class Bench : public bench::ViewBench {
public:
    Bench(const QString& home, MenuBarViewModel& coordinator)
        : m_home(home)
        , m_coordinator(coordinator)
        , m_clock(coordinator.sessionMonitor())
        , m_sessions(heavystore::claudeSessions(home, storeOptions())) {
        SessionMonitor* monitor = coordinator.sessionMonitor();
        QObject::connect(monitor, &SessionMonitor::refreshApplied, monitor, [this] {
            m_applied = true;
            m_end = m_clock.now();
        });
    }

    // Made after the clock, so the board's handlers run after its first mark.
    void makeBoard() {
        m_board = std::make_unique<BoardWindow>(&m_coordinator, [](const QString&) {});
        // With its issue pane, as the app shows it: the paint figure includes the pane.
        attachIssuesArea(m_board.get());
        m_board->resize(1400, 900);
        m_board->show();
        // Open, so that the refreshes measured include its list (closed, it waits until it opens).
        m_popover = std::make_unique<MenuBarPopover>(&m_coordinator, [](const QString&) {});
        m_popover->popUp(QRect(900, 0, 24, 24), QPoint());
        // The end of the apply: after every handler the board connected to the refresh.
        QObject::connect(m_coordinator.sessionMonitor(), &SessionMonitor::refreshApplied, m_board.get(),
                         [this] { m_end = m_clock.now(); });
        settle();
    }

    MenuBarViewModel& coordinator() override { return m_coordinator; }
    BoardWindow& board() override { return *m_board; }
    MenuBarPopover& popover() override { return *m_popover; }
    QString home() const override { return m_home; }

    double applyRefresh() override {
        SessionMonitor* monitor = m_coordinator.sessionMonitor();
        m_applied = false;
        m_clock.reset();
        monitor->refreshSessions();
        waitUntil([this] { return m_applied; }, 300000, "a refresh");
        const double ms = (m_end - m_clock.first()) / 1e6;
        settle();
        return ms;
    }

    void changeOneSession() override {
        const heavystore::ClaudeSession& session = m_sessions.first();
        AgentHomeBuilder agent(m_home);
        const QString transcript = agent.transcriptPath(session.id, session.project);
        AgentHomeBuilder::appendFile(
            transcript, AgentHomeBuilder::assistantLine(QStringLiteral("more %1").arg(++m_changes)) + '\n');
        AgentHomeBuilder::setModified(transcript, QDateTime::currentDateTimeUtc());
    }

    // Lets the board paint and finish what it started, outside any measurement.
    static void settle() {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private:
    QString m_home;
    MenuBarViewModel& m_coordinator;
    ApplyClock m_clock;
    QList<heavystore::ClaudeSession> m_sessions;
    std::unique_ptr<BoardWindow> m_board;
    std::unique_ptr<MenuBarPopover> m_popover;
    bool m_applied = false;
    qint64 m_end = 0;
    int m_changes = 0;
};

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QTemporaryDir scratch;
    QString home = scratch.path() + QStringLiteral("/home");
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--home"));
        at >= 0 && at + 1 < arguments.size())
        home = QDir(arguments.at(at + 1)).absolutePath();
    QString only;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--only"));
        at >= 0 && at + 1 < arguments.size())
        only = arguments.at(at + 1);
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    QFile::remove(home + QStringLiteral("/.config/tavrik/Quorvel.json"));
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateSessionBus bus;
    QApplication app(argc, argv);
    // Timed debug lines would be measured along with the work.
    QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*.debug=false"));

    if (!QFileInfo::exists(home + QStringLiteral("/.claude/history.jsonl"))) {
        QElapsedTimer generation;
        generation.start();
        heavystore::generate(home, storeOptions());
        std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(home), generation.elapsed() / 1000.0);
    }

    GitHubTestServer server;
    server.acceptToken(QString::fromLatin1(kToken));
    QList<MonitoredRepo> repos;
    for (int r = 0; r < kRepositories; ++r) {
        MonitoredRepo repo;
        repo.owner = QStringLiteral("bench");
        repo.name = QStringLiteral("repo-%1").arg(r, 2, 10, QLatin1Char('0'));
        repo.normalizedRemote = QStringLiteral("github.com/bench/") + repo.name;
        server.addRepository(repo.fullName());
        for (int i = 0; i < kIssuesPerRepository; ++i)
            server.addIssue(repo.fullName(),
                            QStringLiteral("Issue %1 of %2: fix the flaky build step").arg(i).arg(repo.name),
                            QStringLiteral("open"),
                            i % 4 == 0 ? QStringList{QStringLiteral("bug")} : QStringList{});
        repos.append(repo);
    }

    MenuBarViewModel coordinator;
    const GitHubEndpoints endpoints{server.url(), server.url()};
    coordinator.gitHubAuthService()->setEndpoints(endpoints);
    coordinator.gitHubService()->setEndpoints(endpoints);
    coordinator.gitHubAuthService()->setCachedPAT(QString::fromLatin1(kToken));
    bool fetched = false;
    [](GitHubService* service, QList<MonitoredRepo> list, bool* done) -> QCoro::Task<void> {
        co_await service->fetchAll(list);
        *done = true;
    }(coordinator.gitHubService(), repos, &fetched);
    waitUntil([&fetched] { return fetched; }, 120000, "the GitHub fetch");
    qsizetype issues = 0;
    for (const auto& list : coordinator.gitHubService()->issues())
        issues += list.size();

    SessionMonitor* monitor = coordinator.sessionMonitor();
    monitor->setRecencyFilter(SessionRecency::all);
    Bench bench(home, coordinator);
    bench.applyRefresh(); // the cold refresh, before any view exists
    qsizetype sessions = 0;
    for (const Project& project : monitor->projects())
        sessions += project.sessions.size();
    std::fprintf(stderr, "%lld sessions in %lld projects, %lld cached issues\n", qint64(sessions),
                 qint64(monitor->projects().size()), qint64(issues));
    bench.makeBoard();
    bench.applyRefresh(); // the views' first apply

    for (const bench::Figure& figure : bench::registeredFigures()) {
        if (!only.isEmpty() && !figure.name.contains(only))
            continue;
        const double value = figure.measure(bench);
        std::printf("%s %.2f %s\n", qPrintable(figure.name), value, qPrintable(figure.unit));
        std::fflush(stdout);
    }
    return 0;
}

#include "bench_views.moc"
