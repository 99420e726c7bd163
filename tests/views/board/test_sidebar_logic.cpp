// The sidebar's plain rules as tables: row styles and fades, the filter bar's chips and its
// exclusive choices, the row menus and their counted titles, the section filters and orders, and
// the list model's updates by key.
#include "model/SessionKey.h"
#include "support/TestMain.h"
#include "support/TestPalettes.h"
#include "views/board/sidebar/SidebarFilterState.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarMenus.h"
#include "views/board/sidebar/SidebarRowModel.h"
#include "views/board/sidebar/SidebarSections.h"
#include "views/board/sidebar/SidebarSessionFilters.h"
#include "views/common/FolderNameOrder.h"

#include <QAbstractItemModelTester>
#include <QTreeView>
#include <QtTest>

#include <cmath>

namespace sidebar_logic_test {

using namespace quorvel;

AgentSession session(const QString& id, SessionState state = SessionState::idle, int minutesAgo = 1,
                     const QString& project = QStringLiteral("/src/app"),
                     Provider provider = Provider::claude) {
    AgentSession s;
    s.id = id;
    s.state = state;
    s.provider = provider;
    s.projectPath = project;
    s.lastActive = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC).addSecs(-60 * minutesAgo);
    s.displayText = id;
    return s;
}

QStringList ids(const QList<AgentSession>& sessions) {
    QStringList list;
    for (const AgentSession& s : sessions)
        list << s.id;
    return list;
}

// Titles are the identifiers with their accents and cases as given.
QString titleOf(const AgentSession& s) {
    return s.displayText;
}

// "A:a1,a2 B*:b1,b2*": sections and their rows by key; a star gives the section or row another title.
QList<SidebarSection> sectionsOf(const QString& spec) {
    QList<SidebarSection> sections;
    for (const QString& part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString head = part.section(QLatin1Char(':'), 0, 0);
        SidebarSection section;
        section.id = QString(head).remove(QLatin1Char('*'));
        section.title =
            head.endsWith(QLatin1Char('*')) ? section.id + QStringLiteral(" renamed") : section.id;
        for (const QString& token :
             part.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            SidebarRow row;
            row.key = QString(token).remove(QLatin1Char('*'));
            row.model.title =
                token.endsWith(QLatin1Char('*')) ? row.key + QStringLiteral(" renamed") : row.key;
            section.rows.append(row);
        }
        sections.append(section);
    }
    return sections;
}

QString keyAt(const QModelIndex& index) {
    return index.data(SidebarListModel::KeyRole).toString();
}

class SidebarLogicTest : public QObject {
    Q_OBJECT

private slots:
    void rowStyles_data() {
        QTest::addColumn<SessionIndicatorStyle>("style");
        QTest::addColumn<SessionState>("state");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<bool>("autoTitle");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<int>("color");
        QTest::addColumn<double>("titleOpacity");
        QTest::addColumn<double>("timeOpacity");
        const auto rails = SessionIndicatorStyle::rails;
        const auto dots = SessionIndicatorStyle::dots;
        const int primary = int(ColorName::primary), secondary = int(ColorName::secondary),
                  tertiary = int(ColorName::tertiary);
        QTest::newRow("rails idle 70 min")
            << rails << SessionState::idle << 70.0 << false << false << primary << 0.76 << 0.34;
        QTest::newRow("rails idle for days stops at its floors")
            << rails << SessionState::idle << 6000.0 << false << false << primary << 0.6 << 0.15;
        QTest::newRow("rails running")
            << rails << SessionState::running << 500.0 << false << false << primary << 1.0 << 0.7;
        QTest::newRow("rails waiting")
            << rails << SessionState::waitingForInput << 500.0 << false << false << primary << 1.0 << 0.7;
        QTest::newRow("rails stale whatever its age") << rails << SessionState::stale << 3.0 << false << false
                                                      << primary << 0.45 << 0.7 - 0.12 * std::log2(1.3);
        QTest::newRow("rails completed")
            << rails << SessionState::completed << 0.0 << false << false << primary << 0.4 << 0.7;
        QTest::newRow("rails placeholder stays primary")
            << rails << SessionState::running << 0.0 << true << true << primary << 1.0 << 0.7;
        QTest::newRow("rails future activity counts as now")
            << rails << SessionState::idle << -30.0 << false << false << primary << 1.0 << 0.7;
        QTest::newRow("dots named") << dots << SessionState::idle << 6000.0 << false << false << primary
                                    << 1.0 << 1.0;
        QTest::newRow("dots auto title")
            << dots << SessionState::stale << 10.0 << true << false << secondary << 1.0 << 1.0;
        QTest::newRow("dots placeholder")
            << dots << SessionState::idle << 10.0 << true << true << tertiary << 1.0 << 1.0;
    }

    void rowStyles() {
        QFETCH(SessionIndicatorStyle, style);
        QFETCH(SessionState, state);
        QFETCH(double, minutes);
        QFETCH(bool, autoTitle);
        QFETCH(bool, placeholder);
        QFETCH(int, color);
        QFETCH(double, titleOpacity);
        QFETCH(double, timeOpacity);
        SidebarRowModel row;
        row.hasAutoGeneratedTitle = autoTitle;
        row.isPlaceholderTitle = placeholder;
        const RowTextStyle title = sessionTitleStyle(style, state, row, std::max(0.0, minutes));
        QCOMPARE(int(title.color), color);
        QVERIFY2(std::abs(title.opacity - titleOpacity) < 1e-9, qPrintable(QString::number(title.opacity)));
        QCOMPARE(title.italic, autoTitle);
        QCOMPARE(title.monospaced, placeholder);
        const RowTextStyle time = relativeTimeStyle(style, state, std::max(0.0, minutes));
        QVERIFY2(std::abs(time.opacity - timeOpacity) < 1e-9, qPrintable(QString::number(time.opacity)));
        QCOMPARE(time.color, ColorName::secondary);
        // However faded, titles and ages stay readable, light and dark.
        for (const QPalette& pal : {test::lightPalette(), test::darkPalette()})
            for (const RowTextStyle& text : {title, time})
                for (const QColor& surface : palette::textSurfaces(pal))
                    QVERIFY(palette::contrastRatio(palette::over(rowTextColor(text, pal), surface),
                                                   surface) >= palette::kTextContrast);
    }

    void idleMinutesNeverGoBelowZero() {
        const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
        QCOMPARE(idleMinutes(now.addSecs(-90), now), 1.5);
        QCOMPARE(idleMinutes(now.addSecs(600), now), 0.0);
    }

    void dismissedRowsAreDrawnAlikeForEveryState() {
        SidebarRowModel row;
        row.hasAutoGeneratedTitle = true;
        const RowTextStyle title = dismissedTitleStyle(row);
        QCOMPARE(title.color, ColorName::secondary);
        QCOMPARE(title.opacity, 1.0);
        QVERIFY(title.italic);
        QCOMPARE(dismissedTimeStyle().color, ColorName::tertiary);
    }

    void filterChipsAndActivity() {
        SidebarFilterValues values; // as after a start: recency "Last 24 hours"
        QCOMPARE(sessionFilterChips(values).size(), 1);
        QCOMPARE(sessionFilterChips(values).first().id, QStringLiteral("recency:Last 24 hours"));
        QCOMPARE(sessionFilterChips(values).first().prefix, QStringLiteral("TIME"));
        QVERIFY(hasActiveSessionFilters(values));

        values.recency = SessionRecency::all;
        QVERIFY(!hasActiveSessionFilters(values));
        values.query = QStringLiteral("  \n ");
        QVERIFY(!hasActiveSessionFilters(values)); // a blank query narrows nothing
        values.query = QStringLiteral("x");
        QVERIFY(hasActiveSessionFilters(values));
        QVERIFY(sessionFilterChips(values).isEmpty()); // the query makes no chip

        // States come in menu order whatever order they were chosen in.
        values = toggleSessionStateFilter(values, SessionState::stale);
        values = toggleSessionStateFilter(values, SessionState::running);
        values = toggleSessionStateFilter(values, SessionState::waitingForInput);
        QStringList chips;
        for (const SessionFilterChip& chip : sessionFilterChips(values))
            chips << chip.id + QLatin1Char('=') + chip.prefix + QLatin1Char(' ') + chip.value;
        QCOMPARE(chips, (QStringList{"status:running=STATUS Running", "status:waitingForInput=STATUS Waiting",
                                     "status:stale=STATUS Stale"}));
        // Removing a chip takes out only its own filter.
        const SidebarFilterValues withoutRunning = sessionFilterChips(values).first().removed;
        QCOMPARE(withoutRunning.statuses,
                 (QSet<SessionState>{SessionState::waitingForInput, SessionState::stale}));
        QCOMPARE(withoutRunning.query, QStringLiteral("x"));

        SidebarFilterValues week;
        week.recency = SessionRecency::lastWeek;
        QCOMPARE(sessionFilterChips(week).first().id, QStringLiteral("recency:Last week"));
        QCOMPARE(sessionFilterChips(week).first().removed.recency, SessionRecency::all);
    }

    void theDismissedViewAndTheStatesExcludeEachOther() {
        SidebarFilterValues values;
        values.recency = SessionRecency::all;
        values = toggleSessionStateFilter(values, SessionState::running);
        values = toggleSessionStateFilter(values, SessionState::idle);
        values = toggleDismissedView(values);
        QVERIFY(values.showDismissed);
        QVERIFY(values.statuses.isEmpty());
        QCOMPARE(sessionFilterChips(values).size(), 1);
        QCOMPARE(sessionFilterChips(values).first().prefix, QStringLiteral("VIEW"));

        values = toggleSessionStateFilter(values, SessionState::stale);
        QVERIFY(!values.showDismissed);
        QCOMPARE(values.statuses, QSet<SessionState>{SessionState::stale});

        // Choosing a chosen state takes it out and leaves the dismissed view alone.
        values.showDismissed = true;
        values = toggleSessionStateFilter(values, SessionState::stale);
        QVERIFY(values.statuses.isEmpty());
        QVERIFY(values.showDismissed);

        values.query = QStringLiteral("abc");
        values = clearAllSessionFilters(values);
        QCOMPARE(values.recency, SessionRecency::all);
        QVERIFY(values.query.isEmpty());
        QVERIFY(!values.showDismissed);
        QVERIFY(!hasActiveSessionFilters(values));
    }

    void rowMenus_data() {
        QTest::addColumn<SidebarRowKind>("kind");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("items");
        const QString row = QStringLiteral("claude:row");
        QTest::newRow("live, alone") << SidebarRowKind::live << QStringList{}
                                     << QStringList{"Rename…",       "Pin", "---",    "Remind Me (15m)",
                                                    "Remind Me at…", "---", "Dismiss"};
        QTest::newRow("live, outside a selection of two")
            << SidebarRowKind::live << QStringList{"claude:a", "claude:b"}
            << QStringList{"Rename…", "Pin", "---", "Remind Me (15m)", "Remind Me at…", "---", "Dismiss"};
        QTest::newRow("live, one of three")
            << SidebarRowKind::live << QStringList{"claude:a", "claude:b", row}
            << QStringList{"Pin 3 Sessions", "Dismiss 3 Sessions"};
        QTest::newRow("live, the only one chosen")
            << SidebarRowKind::live << QStringList{row}
            << QStringList{"Rename…", "Pin", "---", "Remind Me (15m)", "Remind Me at…", "---", "Dismiss"};
        QTest::newRow("pinned, alone") << SidebarRowKind::pinned << QStringList{}
                                       << QStringList{"Rename…",         "---",           "Unpin", "---",
                                                      "Remind Me (15m)", "Remind Me at…", "---",   "Dismiss"};
        QTest::newRow("pinned, one of three")
            << SidebarRowKind::pinned << QStringList{"claude:a", "claude:b", row}
            << QStringList{"Unpin 3 Sessions", "---", "Dismiss 3 Sessions"};
        QTest::newRow("dismissed, alone")
            << SidebarRowKind::dismissed << QStringList{"claude:a"} << QStringList{"Restore"};
        QTest::newRow("dismissed, one of two")
            << SidebarRowKind::dismissed << QStringList{"claude:a", row} << QStringList{"Restore 2 Sessions"};
        QTest::newRow("pending") << SidebarRowKind::pending << QStringList{row} << QStringList{};
    }

    void rowMenus() {
        QFETCH(SidebarRowKind, kind);
        QFETCH(QStringList, selection);
        QFETCH(QStringList, items);
        QStringList titles;
        for (const SidebarMenuItem& item : sessionMenuItems(kind, QStringLiteral("claude:row"),
                                                            QSet<QString>(selection.begin(), selection.end()),
                                                            SnoozeDuration::fifteenMinutes))
            titles << (item.isSeparator() ? QStringLiteral("---") : item.title);
        QCOMPARE(titles, items);
    }

    void menuSymbolsAndSnoozeLabels() {
        const QList<SidebarMenuItem> items =
            sessionMenuItems(SidebarRowKind::pinned, QStringLiteral("k"), {}, SnoozeDuration::oneHour);
        QCOMPARE(items.at(2).symbol, QStringLiteral("pin.slash"));
        QCOMPARE(items.at(4).title, QStringLiteral("Remind Me (1h)"));
        QCOMPARE(items.at(4).symbol, QStringLiteral("bell"));
        QCOMPARE(snoozeLabel(SnoozeDuration::fiveMinutes), QStringLiteral("5m"));
        QCOMPARE(snoozeLabel(SnoozeDuration::thirtyMinutes), QStringLiteral("30m"));
        QCOMPARE(projectHeaderMenuItems(false).size(), 1);
        QCOMPARE(projectHeaderMenuItems(false).first().title, QStringLiteral("Change Icon…"));
        QCOMPARE(projectHeaderMenuItems(true).last().title, QStringLiteral("Restore All Dismissed Sessions"));
    }

    void folderNameOrder_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("case does not decide")
            << QStringList{"/z/beta", "/a/Alpha"} << QStringList{"/a/Alpha", "/z/beta"};
        QTest::newRow("parent folders do not decide") << QStringList{"/a/zeta", "/z/gamma", "/m/delta"}
                                                      << QStringList{"/m/delta", "/z/gamma", "/a/zeta"};
        QTest::newRow("equal names keep their order") << QStringList{"/two/app", "/one/APP", "/three/app"}
                                                      << QStringList{"/two/app", "/one/APP", "/three/app"};
        // "É" decomposed and composed are one name; code points put it after "Z".
        QTest::newRow("NFC, code points, no locale")
            << QStringList{QStringLiteral("/x/e\u0301cole"), QStringLiteral("/x/zoo"),
                           QStringLiteral("/y/\u00e9cole"), QStringLiteral("/x/eagle")}
            << QStringList{QStringLiteral("/x/eagle"), QStringLiteral("/x/zoo"),
                           QStringLiteral("/x/e\u0301cole"), QStringLiteral("/y/\u00e9cole")};
        QTest::newRow("numbers as text")
            << QStringList{"/p10", "/p9", "/p1"} << QStringList{"/p1", "/p10", "/p9"};
        QTest::newRow("a trailing slash")
            << QStringList{"/b/beta/", "/a/alpha"} << QStringList{"/a/alpha", "/b/beta/"};
    }

    void folderNameOrder() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, ordered);
        QList<Project> projects;
        for (const QString& path : paths)
            projects.append(Project{path, path, {}, {}});
        orderProjectsByFolderName(projects);
        QStringList result;
        for (const Project& p : projects)
            result << p.path;
        QCOMPARE(result, ordered);
    }

    void sectionFilters() {
        Project project{QStringLiteral("/src/app"), QStringLiteral("/src/app"), {}, {}};
        project.sessions = {session(QStringLiteral("Café crème"), SessionState::running, 30),
                            session(QStringLiteral("plain"), SessionState::stale, 5),
                            session(QStringLiteral("CAFE noir"), SessionState::idle, 5),
                            session(QStringLiteral("older"), SessionState::completed, 90)};
        SessionSectionFilters filters;
        // Newest first; equal times keep their order.
        QCOMPARE(ids(sectionSessions(project, filters, titleOf)),
                 (QStringList{"plain", "CAFE noir", "Café crème", "older"}));
        filters.query = QStringLiteral("  cafe\n");
        QCOMPARE(ids(sectionSessions(project, filters, titleOf)), (QStringList{"CAFE noir", "Café crème"}));
        filters.query = QStringLiteral("CRÈME");
        QCOMPARE(ids(sectionSessions(project, filters, titleOf)), QStringList{"Café crème"});
        filters.query = QStringLiteral(" \n ");
        filters.statuses = {SessionState::running, SessionState::stale};
        QCOMPARE(ids(sectionSessions(project, filters, titleOf)), (QStringList{"plain", "Café crème"}));
        // The dismissed view ignores the states.
        QCOMPARE(ids(dismissedSectionSessions(project.sessions, QStringLiteral("E"), titleOf)),
                 (QStringList{"CAFE noir", "Café crème", "older"}));
    }

    void workspaceNarrowing() {
        Project project{QStringLiteral("/src/app"), QStringLiteral("/src/app"), {}, {}};
        const AgentSession onMain = session(QStringLiteral("main-claude"));
        const AgentSession onMainCodex = session(QStringLiteral("main-codex"), SessionState::idle, 1,
                                                 QStringLiteral("/src/app"), Provider::codex);
        const AgentSession onFeature = session(QStringLiteral("feature"), SessionState::idle, 2);
        project.sessions = {onMain, onFeature};
        project.workspaces = {Workspace{QStringLiteral("main"),
                                        QStringLiteral("main"),
                                        QStringLiteral("/src/app"),
                                        true,
                                        std::nullopt,
                                        {onMain, onMainCodex}},
                              Workspace{QStringLiteral("feat"),
                                        QStringLiteral("feat"),
                                        QStringLiteral("/src/app-feat"),
                                        false,
                                        std::nullopt,
                                        {onFeature}}};
        SessionSectionFilters filters;
        QCOMPARE(ids(sectionSessions(project, filters, titleOf)), (QStringList{"main-claude", "feature"}));
        filters.showExperimentalWorktrees = true;
        QCOMPARE(ids(sectionSessions(project, filters, titleOf)), QStringList{"main-claude"});
        filters.workspaceSelections.insert(project.id, QStringLiteral("feat"));
        QCOMPARE(ids(sectionSessions(project, filters, titleOf)), QStringList{"feature"});
        filters.workspaceSelections.insert(project.id, QStringLiteral("gone"));
        QCOMPARE(ids(sectionSessions(project, filters, titleOf)), (QStringList{"main-claude", "feature"}));
    }

    void sectionsOfTheLiveView() {
        SidebarInputs inputs;
        Project app{
            QStringLiteral("/src/app"),
            QStringLiteral("/src/app"),
            {session(QStringLiteral("a-running"), SessionState::running), session(QStringLiteral("a-idle"))},
            {}};
        Project web{QStringLiteral("/src/web"),
                    QStringLiteral("/src/web"),
                    {session(QStringLiteral("w-idle"), SessionState::idle, 3, QStringLiteral("/src/web"))},
                    {}};
        inputs.projects = {app, web};
        inputs.pinned = {session(QStringLiteral("p-waiting"), SessionState::waitingForInput, 8),
                         session(QStringLiteral("p-idle"), SessionState::idle, 4)};
        inputs.pending = PendingSession{QStringLiteral("LAUNCH"),
                                        QStringLiteral("/elsewhere/tool"),
                                        QStringLiteral("New Session"),
                                        {},
                                        Provider::claude};
        QHash<QString, SidebarRowModel> models;
        const RowModelLookup rowModel = [&](const AgentSession& s) -> const SidebarRowModel& {
            SidebarRowModel& m = models[sessionKey(s)];
            m.title = s.displayText;
            return m;
        };
        const ProjectIconLookup icon = [](const QString& path) {
            return path.endsWith("app") ? QStringLiteral("🚀") : QString();
        };
        const auto lines = [&](const QList<SidebarSection>& sections) {
            QStringList out;
            for (const SidebarSection& s : sections) {
                out << QStringLiteral("# ") + s.title +
                           (s.hasRunningSession ? QStringLiteral(" •") : QString()) +
                           (s.icon.isEmpty() ? QString() : QLatin1Char(' ') + s.icon);
                for (const SidebarRow& r : s.rows)
                    out << (r.pending ? r.pending->displayName : r.model.title);
            }
            return out;
        };
        QCOMPARE(lines(buildSidebarSections(inputs, rowModel, icon)),
                 (QStringList{"# Pinned", "p-idle", "p-waiting", "# APP • 🚀", "a-running", "a-idle", "# WEB",
                              "w-idle", "# TOOL", "New Session"}));

        // A state filter empties the pinned section (it goes) and a project (its header stays).
        inputs.filters.statuses = {SessionState::waitingForInput};
        QCOMPARE(lines(buildSidebarSections(inputs, rowModel, icon)),
                 (QStringList{"# Pinned", "p-waiting", "# APP • 🚀", "# WEB", "# TOOL", "New Session"}));
        inputs.filters.statuses = {SessionState::stale};
        QCOMPARE(lines(buildSidebarSections(inputs, rowModel, icon)),
                 (QStringList{"# APP • 🚀", "# WEB", "# TOOL", "New Session"}));

        // A launch in a listed folder is that section's last row; of another provider it is hidden.
        inputs.filters.statuses.clear();
        inputs.pending->projectPath = QStringLiteral("/src/web");
        QCOMPARE(lines(buildSidebarSections(inputs, rowModel, icon)).mid(6),
                 (QStringList{"# WEB", "w-idle", "New Session"}));
        inputs.pending->provider = Provider::codex;
        QCOMPARE(lines(buildSidebarSections(inputs, rowModel, icon)).mid(6),
                 (QStringList{"# WEB", "w-idle"}));

        // Launches set aside keep their rows after the pending one, in their folder's section.
        inputs.pending->provider = Provider::claude;
        inputs.setAside = {PendingSession{QStringLiteral("ASIDE-1"),
                                          QStringLiteral("/elsewhere/tool"),
                                          QStringLiteral("#7 Login"),
                                          {},
                                          Provider::claude},
                           PendingSession{QStringLiteral("ASIDE-2"),
                                          QStringLiteral("/src/web"),
                                          QStringLiteral("Worktree: spike"),
                                          {},
                                          Provider::claude},
                           PendingSession{QStringLiteral("ASIDE-3"),
                                          QStringLiteral("/elsewhere/tool"),
                                          QStringLiteral("New Session"),
                                          {},
                                          Provider::claude},
                           PendingSession{QStringLiteral("ASIDE-4"),
                                          QStringLiteral("/src/web"),
                                          QStringLiteral("Codex launch"),
                                          {},
                                          Provider::codex}};
        QCOMPARE(lines(buildSidebarSections(inputs, rowModel, icon)).mid(6),
                 (QStringList{"# WEB", "w-idle", "New Session", "Worktree: spike", "# TOOL", "#7 Login",
                              "New Session"}));
        inputs.pending.reset();
        inputs.setAside.clear();
        QCOMPARE(sessionBadgeCount(inputs.projects), 3);
    }

    void sectionsOfTheDismissedView() {
        SidebarInputs inputs;
        inputs.showDismissed = true;
        inputs.pinned = {session(QStringLiteral("pinned"))};
        inputs.pending = PendingSession{QStringLiteral("L"),
                                        QStringLiteral("/src/app"),
                                        QStringLiteral("New Session"),
                                        {},
                                        Provider::claude};
        inputs.dismissed = {
            session(QStringLiteral("old-beta"), SessionState::running, 50, QStringLiteral("/z/beta")),
            session(QStringLiteral("new-beta"), SessionState::idle, 5, QStringLiteral("/z/beta")),
            session(QStringLiteral("alpha"), SessionState::stale, 5, QStringLiteral("/a/Alpha")),
            session(QStringLiteral("codex-only"), SessionState::idle, 5, QStringLiteral("/c/codex"),
                    Provider::codex)};
        inputs.filters.statuses = {SessionState::completed}; // ignored here
        SidebarRowModel model;
        const RowModelLookup rowModel = [&](const AgentSession& s) -> const SidebarRowModel& {
            model.title = s.displayText;
            return model;
        };
        QStringList out;
        for (const SidebarSection& s :
             buildSidebarSections(inputs, rowModel, [](const QString&) { return QString(); })) {
            out << QStringLiteral("# ") + s.title;
            for (const SidebarRow& r : s.rows) {
                QCOMPARE(r.kind, SidebarRowKind::dismissed);
                out << r.model.title;
            }
        }
        QCOMPARE(out, (QStringList{"# ALPHA", "alpha", "# BETA", "new-beta", "old-beta"}));
    }

    void theListKeepsItsRowsAcrossRefreshes_data() {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("changedKeys");
        QTest::newRow("sections reordered") << "C:c1 B:b1,b2 A:a1,a2,a3" << QStringList();
        QTest::newRow("rows moved, gone and new") << "A:a3,a2,a0 B:b2,b3 C:c1" << QStringList();
        QTest::newRow("sections gone and new around") << "D:d1 B:b2 A:a2 E:e1" << QStringList();
        QTest::newRow("renamed while moving")
            << "C:c1 D:d1 B*:b2,b0 A:a3,a2*" << QStringList{QStringLiteral("B"), QStringLiteral("a2")};
    }
    void theListKeepsItsRowsAcrossRefreshes() {
        QFETCH(QString, after);
        QFETCH(QStringList, changedKeys);
        SidebarListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSections(sectionsOf(QStringLiteral("A:a1,a2,a3 B:b1,b2 C:c1")));
        QTreeView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.expand(model.sectionIndex(QStringLiteral("A")));
        view.expand(model.sectionIndex(QStringLiteral("C")));
        const QModelIndex a2 = model.rowIndexes(QStringLiteral("a2")).value(0);
        const QModelIndex b2 = model.rowIndexes(QStringLiteral("b2")).value(0);
        view.selectionModel()->setCurrentIndex(a2, QItemSelectionModel::NoUpdate);
        view.selectionModel()->select(b2, QItemSelectionModel::Select);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        const QList<SidebarSection> next = sectionsOf(after);
        model.setSections(next);

        QCOMPARE(model.sections(), next);
        for (int s = 0; s < next.size(); ++s) {
            const QModelIndex section = model.index(s, 0);
            QCOMPARE(keyAt(section), next.at(s).id);
            QCOMPARE(model.rowCount(section), next.at(s).rows.size());
            for (int r = 0; r < next.at(s).rows.size(); ++r) {
                QCOMPARE(keyAt(model.index(r, 0, section)), next.at(s).rows.at(r).key);
                QCOMPARE(model.index(r, 0, section).parent(), section);
            }
        }
        QCOMPARE(reset.size(), 0);
        QCOMPARE(layout.size(), 0);
        QStringList reported;
        for (const QList<QVariant>& args : std::as_const(changed))
            reported << keyAt(args.at(0).value<QModelIndex>());
        QCOMPARE(reported, changedKeys);
        // The view's current row, selection and expansion stayed with their rows and sections.
        QCOMPARE(keyAt(view.currentIndex()), QStringLiteral("a2"));
        QCOMPARE(keyAt(view.currentIndex().parent()), QStringLiteral("A"));
        QCOMPARE(view.selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(keyAt(view.selectionModel()->selectedIndexes().at(0)), QStringLiteral("b2"));
        QCOMPARE(keyAt(view.selectionModel()->selectedIndexes().at(0).parent()), QStringLiteral("B"));
        QVERIFY(view.isExpanded(model.sectionIndex(QStringLiteral("A"))));
        QVERIFY(!view.isExpanded(model.sectionIndex(QStringLiteral("B"))));
        const QModelIndex c = model.sectionIndex(QStringLiteral("C"));
        QVERIFY(!c.isValid() || view.isExpanded(c));
    }
};

QUORVEL_TEST_MAIN(SidebarLogicTest)

} // namespace sidebar_logic_test

#include "test_sidebar_logic.moc"
