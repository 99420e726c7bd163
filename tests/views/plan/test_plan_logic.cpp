// The daily plan's logic without widgets: day keys, the store, day change, item operations and
// orders, search, linking, reconciliation and the keyboard selection.
#include "model/DateCoding.h"
#include "support/TestMain.h"
#include "system/Preferences.h"
#include "views/plan/PlanDays.h"
#include "views/plan/PlanItemLists.h"
#include "views/plan/PlanSelection.h"
#include "views/plan/PlanViewModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace plan_logic_test {

using namespace quorvel;

QDateTime at(const QString& iso) {
    return QDateTime::fromString(iso, Qt::ISODate);
}

GitHubIssue issue(qint64 number, const QString& title, std::optional<QDateTime> closedAt = std::nullopt) {
    GitHubIssue i;
    i.id = 1000 + number;
    i.number = number;
    i.title = title;
    i.closedAt = closedAt;
    return i;
}

PlanItem item(qint64 number, PlanItemStatus status, const QString& repo = QStringLiteral("octo/app"),
              const QString& title = {}) {
    PlanItem i;
    i.id = QUuid::createUuid();
    i.issueNumber = number;
    i.repoFullName = repo;
    i.issueTitle = title.isEmpty() ? QStringLiteral("Issue %1").arg(number) : title;
    i.status = status;
    i.addedAt = at(QStringLiteral("2026-12-14T08:00:00Z"));
    if (status == PlanItemStatus::achieved)
        i.achievedAt = at(QStringLiteral("2026-12-14T09:00:00Z"));
    return i;
}

QList<qint64> numbers(const QList<PlanItem>& items) {
    QList<qint64> result;
    for (const PlanItem& i : items)
        result.append(i.issueNumber);
    return result;
}

AgentSession session(const QString& id, const QString& projectPath) {
    AgentSession s;
    s.id = id;
    s.projectPath = projectPath;
    return s;
}

// Sessions as the monitor would hand them over in a single project.
Project inOneProject(const QList<AgentSession>& sessions) {
    Project project;
    project.sessions = sessions;
    return project;
}

class PlanLogicTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QDateTime m_now = at(QStringLiteral("2026-12-14T12:00:00Z"));
    int m_prefs = 0;

    std::unique_ptr<Preferences> preferences() {
        return std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs-%1.json").arg(++m_prefs)));
    }
    std::unique_ptr<PlanViewModel> plan(Preferences* prefs, QTimeZone zone = QTimeZone::utc()) {
        PlanViewModel::Options options;
        options.now = [this] { return m_now; };
        options.zone = zone;
        options.watchDayChanges = false;
        return std::make_unique<PlanViewModel>(prefs, options);
    }

private slots:
    void init() { m_now = at(QStringLiteral("2026-12-14T12:00:00Z")); }

    void dayKeysFollowTheLocalDate_data() {
        QTest::addColumn<QString>("instant");
        QTest::addColumn<int>("offsetHours");
        QTest::addColumn<QString>("key");
        // 23:30 local on the 14th, five hours west of UTC: still the 14th (UTC says the 15th).
        QTest::newRow("west, late evening") << "2026-12-15T04:30:00Z" << -5 << "2026-12-14";
        // 01:00 local on the 15th, two hours east of UTC: already the 15th (UTC says the 14th).
        QTest::newRow("east, after midnight") << "2026-12-14T23:00:00Z" << 2 << "2026-12-15";
        QTest::newRow("west, just before midnight") << "2026-12-15T04:59:59Z" << -5 << "2026-12-14";
        QTest::newRow("west, midnight") << "2026-12-15T05:00:00Z" << -5 << "2026-12-15";
        QTest::newRow("utc") << "2026-12-14T23:59:59Z" << 0 << "2026-12-14";
    }
    void dayKeysFollowTheLocalDate() {
        QFETCH(QString, instant);
        QFETCH(int, offsetHours);
        QFETCH(QString, key);
        QCOMPARE(planDateKey(at(instant), QTimeZone(offsetHours * 3600)), key);
    }

    void theSystemZoneNamesTheDayAndTheClosedToday() {
        // The process's own zone (TZ), as the app runs: a user five hours west of UTC keeps the
        // plan all afternoon and evening.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "EST5");
        tzset();
        auto prefs = preferences();
        m_now = at(QStringLiteral("2026-12-15T03:30:00Z")); // 22:30 on the 14th, local
        PlanViewModel::Options options;
        options.now = [this] { return m_now; };
        options.watchDayChanges = false;
        PlanViewModel model(prefs.get(), options);
        QCOMPARE(model.dateKey(), QStringLiteral("2026-12-14"));
        model.addIssue(issue(12, QStringLiteral("Fix")), QStringLiteral("octo/app"));
        // Closed at 15:00 local on the 14th: today, locally; the item stays.
        QHash<QString, QList<GitHubIssue>> closed{
            {QStringLiteral("octo/app"),
             {issue(12, QStringLiteral("Fix"), at(QStringLiteral("2026-12-14T20:00:00Z")))}}};
        model.syncWithClosedIssues(closed);
        QCOMPARE(model.todayItems().size(), 1);
        QCOMPARE(model.todayItems().first().status, PlanItemStatus::achieved);
        m_now = at(QStringLiteral("2026-12-15T05:30:00Z")); // 00:30 on the 15th, local
        QCOMPARE(model.dateKey(), QStringLiteral("2026-12-15"));
        QVERIFY(model.todayItems().isEmpty());
        if (saved.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
    }

    void theStoreReadsAndWritesTheSpecifiedForm() {
        auto prefs = preferences();
        // Hand-written: an upper-case id, reference-date seconds, one item without achievedAt and
        // one with a null achievedAt.
        const QByteArray stored = R"({"2026-12-14":{"date":"2026-12-14","items":[
            {"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","issueNumber":12,"repoFullName":"octo/app",
             "issueTitle":"Été","issueLabels":[{"id":0,"name":"bug","color":"d73a4a"}],"status":"focused",
             "linkedSessionIDs":[],"addedAt":787392000.5},
            {"id":"7F9619FF-8B86-D011-B42D-00C04FC964FF","issueNumber":13,"repoFullName":"octo/app",
             "issueTitle":"B","issueLabels":[],"status":"achieved","linkedSessionIDs":["abc"],
             "addedAt":787392000,"achievedAt":null}]}})";
        prefs->setValue(QLatin1String(kDailyPlansKey), QString::fromUtf8(stored));
        auto model = plan(prefs.get());
        QCOMPARE(model->todayItems().size(), 2);
        const PlanItem first = model->todayItems().first();
        QCOMPARE(first.id, QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
        QCOMPARE(first.issueTitle, QStringLiteral("Été"));
        QCOMPARE(first.addedAt, fromReferenceSeconds(787392000.5));
        QVERIFY(!model->todayItems().at(1).achievedAt);
        model->updateItemTitle(first.id, QStringLiteral("Summer"));
        const auto written = decodePlans(prefs->value(QLatin1String(kDailyPlansKey)));
        QVERIFY(written);
        const QJsonObject json = written->value(QStringLiteral("2026-12-14")).items.at(1).toJson();
        QVERIFY(!json.contains(QStringLiteral("achievedAt")));
        QCOMPARE(written->value(QStringLiteral("2026-12-14"))
                     .items.at(0)
                     .toJson()
                     .value(QStringLiteral("id"))
                     .toString(),
                 QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
        QCOMPARE(written->value(QStringLiteral("2026-12-14")).items.at(0).issueTitle,
                 QStringLiteral("Summer"));
    }

    void anUnreadableStoreIsKeptAsideNotOverwrittenUnseen() {
        auto prefs = preferences();
        const QString bad = QStringLiteral(
            R"({"2026-12-13":{"date":"2026-12-13","items":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF",)"
            R"("issueNumber":1,"repoFullName":"a/b","issueTitle":"x","issueLabels":[],"status":"done",)"
            R"("linkedSessionIDs":[],"addedAt":1}]}})");
        prefs->setValue(QLatin1String(kDailyPlansKey), bad);
        auto model = plan(prefs.get());
        QVERIFY(model->plans().isEmpty());
        QFile backup(model->unreadableBackupPath());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(backup.readAll()), bad);
        backup.close();
        // The next change writes the new plan; the old text is still in the backup.
        model->addIssue(issue(5, QStringLiteral("New")), QStringLiteral("a/b"));
        QVERIFY(decodePlans(prefs->value(QLatin1String(kDailyPlansKey))));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(backup.readAll()), bad);
    }

    void pruningKeepsThirtyDaysAndSavesOnlyWhenItRemoves() {
        auto prefs = preferences();
        PlanMap plans;
        for (const QString& key :
             {QStringLiteral("2026-11-13"), QStringLiteral("2026-11-14"), QStringLiteral("2026-12-14")})
            plans.insert(key, DailyPlan{key, {item(1, PlanItemStatus::focused)}});
        prefs->setValue(QLatin1String(kDailyPlansKey), encodePlans(plans));
        m_now = at(QStringLiteral("2026-12-14T22:00:00Z"));
        auto model = plan(prefs.get());
        QCOMPARE(model->plans().keys(),
                 (QStringList{QStringLiteral("2026-11-14"), QStringLiteral("2026-12-14")}));
        QCOMPARE(decodePlans(prefs->value(QLatin1String(kDailyPlansKey)))->keys(), model->plans().keys());
        // Nothing to prune: nothing written (a marker value stays).
        PlanMap kept{{QStringLiteral("2026-12-01"), DailyPlan{QStringLiteral("2026-12-01"), {}}}};
        auto other = preferences();
        other->setValue(QLatin1String(kDailyPlansKey),
                        QString::fromUtf8(
                            QJsonDocument(QJsonObject::fromVariantMap(encodePlans(kept).toMap())).toJson()));
        auto untouched = plan(other.get());
        QCOMPARE(other->value(QLatin1String(kDailyPlansKey)).typeId(), QMetaType::QString);
    }

    void aNewDayCarriesOverOnlyWhenSwitchedOn() {
        auto prefs = preferences();
        PlanItem focused = item(1, PlanItemStatus::focused);
        focused.linkedSessionIDs = {QStringLiteral("s1")};
        PlanItem progress = item(2, PlanItemStatus::inProgress);
        PlanItem closedLater = item(3, PlanItemStatus::focused);
        PlanItem done = item(4, PlanItemStatus::achieved);
        PlanMap plans{{QStringLiteral("2026-12-10"),
                       DailyPlan{QStringLiteral("2026-12-10"), {focused, progress, closedLater, done}}},
                      {QStringLiteral("2026-12-20"),
                       DailyPlan{QStringLiteral("2026-12-20"), {item(9, PlanItemStatus::focused)}}}};
        prefs->setValue(QLatin1String(kDailyPlansKey), encodePlans(plans));
        // Off (absent): no plan for today.
        auto off = plan(prefs.get());
        QVERIFY(!off->plans().contains(QStringLiteral("2026-12-14")));
        // On: the unfinished items of the 10th (not the 20th), without sessions; a closed one
        // becomes achieved on the 10th and stays there.
        prefs->setValue(QLatin1String(kPlanCarryOverKey), true);
        PlanMap copy = plans;
        QVERIFY(carryOverItems(copy, QStringLiteral("2026-12-14"), {closedLater.issueKey()}, m_now));
        const QList<PlanItem> today = copy.value(QStringLiteral("2026-12-14")).items;
        QCOMPARE(numbers(today), (QList<qint64>{1, 2}));
        QCOMPARE(today.first().id, focused.id);
        QVERIFY(today.first().linkedSessionIDs.isEmpty());
        QCOMPARE(today.at(1).status, PlanItemStatus::inProgress);
        QCOMPARE(copy.value(QStringLiteral("2026-12-10")).items.at(2).status, PlanItemStatus::achieved);
        QCOMPARE(*copy.value(QStringLiteral("2026-12-10")).items.at(2).achievedAt, m_now);
        // An earlier day with only achieved items makes no plan.
        PlanMap allDone{{QStringLiteral("2026-12-10"), DailyPlan{QStringLiteral("2026-12-10"), {done}}}};
        QVERIFY(!carryOverItems(allDone, QStringLiteral("2026-12-14"), {}, m_now));
        QVERIFY(!allDone.contains(QStringLiteral("2026-12-14")));
        // Through the model: the check runs once per day, whatever it is given later.
        auto on = plan(prefs.get());
        QCOMPARE(numbers(on->todayItems()), (QList<qint64>{1, 2, 3}));
        on->removeItem(on->todayItems().first().id);
        on->checkForNewDay({QStringLiteral("octo/app#2")});
        QCOMPARE(numbers(on->todayItems()), (QList<qint64>{2, 3}));
    }

    void theDayTurnsWhileTheModelRuns() {
        auto prefs = preferences();
        auto model = plan(prefs.get());
        model->addIssue(issue(1, QStringLiteral("A")), QStringLiteral("octo/app"));
        QSignalSpy changed(model.get(), &PlanViewModel::plansChanged);
        m_now = m_now.addDays(1);
        QVERIFY(model->todayItems().isEmpty());
        model->checkForNewDay({});
        QCOMPARE(model->lastCheckedDateKey(), QStringLiteral("2026-12-15"));
        QCOMPARE(changed.count(), 1);
        model->checkForNewDay({});
        QCOMPARE(changed.count(), 1);
    }

    void itemOperations() {
        auto prefs = preferences();
        auto model = plan(prefs.get());
        GitHubIssue labelled = issue(12, QStringLiteral("Fix"));
        labelled.labels = {GitHubIssue::Label{std::nullopt, QStringLiteral("bug"), QStringLiteral("d73a4a")}};
        model->addIssue(labelled, QStringLiteral("octo/app"));
        const QUuid id = model->todayItems().first().id;
        QCOMPARE(model->newlyAddedItemID(), id);
        QCOMPARE(model->todayItems().first().issueLabels.first().id, 0);
        // A duplicate changes nothing, newly added included; the same number elsewhere is added.
        model->setNewlyAddedItemID(std::nullopt);
        model->addIssue(labelled, QStringLiteral("octo/app"));
        QCOMPARE(model->todayItems().size(), 1);
        QVERIFY(!model->newlyAddedItemID());
        model->addIssue(labelled, QStringLiteral("octo/other"));
        QCOMPARE(model->todayItems().size(), 2);

        model->markAchieved(id);
        const QDateTime first = *model->todayItem(id)->achievedAt;
        m_now = m_now.addSecs(60);
        model->markInProgress(id, QStringLiteral("s1"));
        model->markInProgress(id, QStringLiteral("s1"));
        QCOMPARE(model->todayItem(id)->achievedAt, first);
        QCOMPARE(model->todayItem(id)->linkedSessionIDs, QSet<QString>{QStringLiteral("s1")});
        model->markAchieved(id);
        QCOMPARE(model->todayItem(id)->achievedAt, m_now);
        model->markFocused(id);
        QVERIFY(!model->todayItem(id)->achievedAt);
        QCOMPARE(model->todayItem(id)->linkedSessionIDs.size(), 1);
        QCOMPARE(model->focusedCount(), 2);
        model->setFilterQuery(QStringLiteral("nothing"));
        QCOMPARE(model->focusedCount(), 2);
    }

    void ordersAndMoves() {
        // In progress before focused, each in stored order.
        PlanItem nine = item(9, PlanItemStatus::inProgress);
        PlanItem ten = item(10, PlanItemStatus::inProgress);
        PlanItem eight = item(8, PlanItemStatus::focused);
        QCOMPARE(numbers(activePlanItems({eight, nine, ten})), (QList<qint64>{9, 10, 8}));
        // Achieved: latest first, none last.
        PlanItem at11 = item(11, PlanItemStatus::achieved);
        at11.achievedAt = at(QStringLiteral("2026-12-14T11:00:00Z"));
        PlanItem at15 = item(15, PlanItemStatus::achieved);
        at15.achievedAt = at(QStringLiteral("2026-12-14T15:00:00Z"));
        PlanItem never = item(1, PlanItemStatus::achieved);
        never.achievedAt.reset();
        QCOMPARE(numbers(achievedPlanItems({never, at11, at15})), (QList<qint64>{15, 11, 1}));
        // Moves act on the list as shown: A (focused), B (achieved), C (focused).
        PlanItem a = item(1, PlanItemStatus::focused), b = item(2, PlanItemStatus::achieved),
                 c = item(3, PlanItemStatus::focused);
        const QList<PlanItem> stored{a, b, c};
        QCOMPARE(numbers(*movePlanItem(stored, c.id, -1)), (QList<qint64>{3, 2, 1}));
        QVERIFY(!movePlanItem(stored, a.id, -1));
        QVERIFY(!movePlanItem(stored, c.id, 1));
        QVERIFY(!movePlanItem(stored, b.id, -1));
        // A focused item does not move above the in-progress ones it is shown under.
        PlanItem p = item(4, PlanItemStatus::inProgress);
        QVERIFY(!movePlanItem({p, a}, a.id, -1));
        QCOMPARE(numbers(activePlanItems(*movePlanItem({a, p, c}, c.id, -1))), (QList<qint64>{4, 3, 1}));
    }

    void searchFoldsCaseAndAccents_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("spaces only") << "   " << QList<qint64>{12, 112, 120, 7, 8};
        QTest::newRow("number text") << "12" << QList<qint64>{12, 112, 120, 8};
        QTest::newRow("with #") << "#12" << QList<qint64>{12, 120};
        QTest::newRow("accents and case") << "ÉTÉ" << QList<qint64>{7};
        QTest::newRow("trimmed") << "  summer " << QList<qint64>{7};
    }
    void searchFoldsCaseAndAccents() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, shown);
        const QList<PlanItem> items{
            item(12, PlanItemStatus::focused), item(112, PlanItemStatus::focused),
            item(120, PlanItemStatus::focused),
            item(7, PlanItemStatus::focused, QStringLiteral("a/b"), QStringLiteral("Summer ete")),
            item(8, PlanItemStatus::focused, QStringLiteral("a/b"), QStringLiteral("Take 12 steps"))};
        QCOMPARE(numbers(filterPlanItems(items, query)), shown);
    }

    void sessionsLinkByIssueMentions() {
        PlanItem twelve = item(12, PlanItemStatus::focused);
        PlanItem seven = item(7, PlanItemStatus::achieved);
        PlanItem elsewhere = item(12, PlanItemStatus::focused, QStringLiteral("other/repo"));
        // Linked to "a" while a's repository was not known yet: a belongs to octo/app.
        PlanItem wronglyLinked = item(7, PlanItemStatus::inProgress, QStringLiteral("other/repo"));
        wronglyLinked.linkedSessionIDs = {QStringLiteral("a"), QStringLiteral("kept")};
        const QList<PlanItem> items{twelve, seven, elsewhere, wronglyLinked};
        auto repoOf = [](const QString& path) -> std::optional<QString> {
            if (path == QLatin1String("/work/app"))
                return QStringLiteral("octo/app");
            return std::nullopt;
        };
        const QList<AgentSession> sessions{session(QStringLiteral("a"), QStringLiteral("/work/app")),
                                           session(QStringLiteral("b"), QStringLiteral("/work/app")),
                                           session(QStringLiteral("c"), QStringLiteral("/elsewhere"))};
        const auto linked =
            linkSessionsToPlanItems(items, sessions,
                                    {QStringLiteral("Fix #12 and #7"), QStringLiteral("#0 and # and #x"),
                                     QStringLiteral("Look at #12")},
                                    repoOf);
        QVERIFY(linked);
        // a: 12 and 7 of its own repository only; c (no known repository): nothing, since #12
        // names another issue in every repository.
        QCOMPARE(linked->at(0).linkedSessionIDs, QSet<QString>{QStringLiteral("a")});
        QCOMPARE(linked->at(0).status, PlanItemStatus::inProgress);
        QCOMPARE(linked->at(1).linkedSessionIDs, QSet<QString>{QStringLiteral("a")});
        QCOMPARE(linked->at(1).status, PlanItemStatus::achieved);
        QVERIFY(linked->at(2).linkedSessionIDs.isEmpty());
        QCOMPARE(linked->at(2).status, PlanItemStatus::focused);
        // The link to a session of another repository goes; the item's other link stays.
        QCOMPARE(linked->at(3).linkedSessionIDs, QSet<QString>{QStringLiteral("kept")});
        // A second run changes nothing.
        QVERIFY(!linkSessionsToPlanItems(
            *linked, sessions, {QStringLiteral("Fix #12 and #7"), QString(), QStringLiteral("Look at #12")},
            repoOf));

        // Through the model: an unchanged refresh writes nothing and asks for no repository.
        auto prefs = preferences();
        auto model = plan(prefs.get());
        model->addIssue(issue(12, QStringLiteral("Fix")), QStringLiteral("octo/app"));
        int lookups = 0;
        auto countingRepo = [&](const QString& path) {
            ++lookups;
            return repoOf(path);
        };
        int titlesMade = 0;
        auto title = [&titlesMade](const AgentSession& s) {
            ++titlesMade;
            return s.id == QLatin1String("a") ? QStringLiteral("#12 work") : QString();
        };
        QSignalSpy changed(model.get(), &PlanViewModel::plansChanged);
        model->linkSessionsToItems({inOneProject(sessions)}, title, countingRepo);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model->todayItems().first().status, PlanItemStatus::inProgress);
        const int after = lookups;
        model->linkSessionsToItems({inOneProject(sessions)}, title, countingRepo);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lookups, after + 1); // the fingerprint's one lookup for the mentioning session
        // Titles are made again only for sessions whose own title fields changed, or after the
        // title source says it changed.
        QCOMPARE(titlesMade, 3);
        QList<AgentSession> renamed = sessions;
        renamed[1].customName = QStringLiteral("Renamed");
        model->linkSessionsToItems({inOneProject(renamed)}, title, countingRepo);
        QCOMPARE(titlesMade, 4);
        model->forgetSessionTitles();
        model->linkSessionsToItems({inOneProject(renamed)}, title, countingRepo);
        QCOMPARE(titlesMade, 7);

        // Over the monitor's projects: a project handed over unchanged (the same shared list) is
        // not read again; one with a new list is, and its new mention links.
        auto prefs2 = preferences();
        auto byProject = plan(prefs2.get());
        byProject->addIssue(issue(12, QStringLiteral("Fix")), QStringLiteral("octo/app"));
        byProject->addIssue(issue(7, QStringLiteral("Other")), QStringLiteral("octo/app"));
        Project first;
        first.path = sessions.at(0).projectPath;
        first.sessions = {sessions.at(0)};
        Project second;
        second.path = QStringLiteral("/elsewhere");
        AgentSession quiet = sessions.at(1);
        quiet.projectPath = second.path;
        second.sessions = {quiet};
        titlesMade = 0;
        byProject->linkSessionsToItems({first, second}, title, countingRepo);
        QCOMPARE(titlesMade, 2);
        AgentSession mentioning = sessions.at(0);
        mentioning.id = QStringLiteral("late");
        auto lateTitle = [&titlesMade](const AgentSession& s) {
            ++titlesMade;
            return s.id == QLatin1String("late")
                       ? QStringLiteral("Fix #7 now")
                       : (s.id == QLatin1String("a") ? QStringLiteral("#12 work") : QString());
        };
        Project grown = first;
        grown.sessions.append(mentioning);
        byProject->linkSessionsToItems({grown, second}, lateTitle, countingRepo);
        QCOMPARE(titlesMade, 3); // only the new session's title; "a" is remembered, "/elsewhere" untouched
        const QList<PlanItem> planned = byProject->todayItems();
        const auto linkedSeven = std::find_if(planned.begin(), planned.end(),
                                              [](const PlanItem& i) { return i.issueNumber == 7; });
        QVERIFY(linkedSeven != planned.end());
        QCOMPARE(linkedSeven->linkedSessionIDs, QSet<QString>{QStringLiteral("late")});
    }

    void reconciliationOnAFixedClock() {
        const QDateTime now = at(QStringLiteral("2026-12-14T16:00:00Z"));
        const QDateTime today = at(QStringLiteral("2026-12-14T10:00:00Z"));
        const QDateTime yesterday = at(QStringLiteral("2026-12-13T10:00:00Z"));
        PlanItem progress = item(1, PlanItemStatus::inProgress);
        progress.linkedSessionIDs = {QStringLiteral("s")};
        PlanItem staleAchieved = item(2, PlanItemStatus::achieved);
        PlanItem linkedAchieved = item(3, PlanItemStatus::achieved);
        linkedAchieved.linkedSessionIDs = {QStringLiteral("s")};
        PlanItem notClosed = item(4, PlanItemStatus::achieved);
        const QHash<QString, QList<GitHubIssue>> closed{
            {QStringLiteral("octo/app"),
             {issue(1, QStringLiteral("one"), yesterday), issue(2, QStringLiteral("two"), yesterday),
              issue(3, QStringLiteral("three"), yesterday), issue(5, QStringLiteral("closed today"), today),
              issue(6, QStringLiteral("closed yesterday"), yesterday), issue(7, QStringLiteral("no time"))}}};
        const auto result = reconcilePlanItems({progress, staleAchieved, linkedAchieved, notClosed}, closed,
                                               now, QTimeZone::utc());
        QVERIFY(result);
        QCOMPARE(numbers(*result), (QList<qint64>{1, 3, 4, 5}));
        QCOMPARE(result->at(0).status, PlanItemStatus::achieved);
        QCOMPARE(*result->at(0).achievedAt, now);
        QCOMPARE(result->at(3).status, PlanItemStatus::achieved);
        QCOMPARE(result->at(3).addedAt, now);
        QCOMPARE(result->at(3).issueTitle, QStringLiteral("closed today"));
        // Nothing to mark, drop or add: nothing changes.
        QVERIFY(!reconcilePlanItems(*result, closed, now, QTimeZone::utc()));
        // Closed at 23:30 local (UTC+2) on the 14th is today for a user there at 23:45 local.
        const QHash<QString, QList<GitHubIssue>> late{
            {QStringLiteral("octo/app"),
             {issue(8, QStringLiteral("late"), at(QStringLiteral("2026-12-14T21:30:00Z")))}}};
        const auto east =
            reconcilePlanItems({}, late, at(QStringLiteral("2026-12-14T21:45:00Z")), QTimeZone(2 * 3600));
        QVERIFY(east && east->size() == 1);
    }

    // An achieved item goes back to today's focus once GitHub lists its issue open and no longer
    // closed; an open list that still carries an issue the closed list names predates the close.
    void reopenedIssuesReturnToFocus() {
        const QString app = QStringLiteral("octo/app");
        const QString docs = QStringLiteral("octo/docs");
        const PlanItem reopened = item(1, PlanItemStatus::achieved);
        const PlanItem stale = item(2, PlanItemStatus::achieved);
        const PlanItem stillClosed = item(3, PlanItemStatus::achieved);
        const PlanItem otherRepo = item(4, PlanItemStatus::achieved, docs);
        const PlanItem focused = item(5, PlanItemStatus::focused);
        const QList<PlanItem> items{reopened, stale, stillClosed, otherRepo, focused};
        const QHash<QString, QList<GitHubIssue>> open{
            {app,
             {issue(1, QStringLiteral("one")), issue(2, QStringLiteral("two")), issue(4, QStringLiteral("x")),
              issue(5, QStringLiteral("five"))}}};
        const QHash<QString, QList<GitHubIssue>> closed{
            {app, {issue(2, QStringLiteral("two"), m_now), issue(3, QStringLiteral("three"), m_now)}}};
        const auto result = reopenPlanItems(items, open, closed);
        QVERIFY(result);
        QCOMPARE(result->size(), items.size());
        QCOMPARE(result->at(0).status, PlanItemStatus::focused);
        QVERIFY(!result->at(0).achievedAt);
        QCOMPARE(result->at(0).id, reopened.id);
        for (int i = 1; i < items.size(); ++i)
            QCOMPARE(result->at(i), items.at(i));
        QVERIFY(!reopenPlanItems(*result, open, closed));

        // Through the model: stored and shown as focused.
        auto prefs = preferences();
        auto model = plan(prefs.get());
        model->setTodayItems(items);
        QSignalSpy changes(model.get(), &PlanViewModel::plansChanged);
        model->syncWithOpenIssues(open, closed);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(numbers(model->activeItems()), (QList<qint64>{1, 5}));
        model->syncWithOpenIssues(open, closed);
        QCOMPARE(changes.count(), 1);
    }

    void theSelectionWalksWhatIsShown() {
        const QUuid a1 = QUuid::createUuid(), a2 = QUuid::createUuid(), d1 = QUuid::createUuid();
        const PlanSelectionRows rows{{a1, a2}, {d1}, {101, 102}};
        using S = PlanSelection;
        auto item = [](QUuid id, PlanSection section) { return S{id, std::nullopt, section}; };
        auto backlog = [](qint64 id) { return S{std::nullopt, id, PlanSection::backlog}; };
        struct Case {
            const char* name;
            S from;
            int step;
            S to;
        };
        const Case cases[] = {
            {"down from nothing: first row", S{}, 1, item(a1, PlanSection::active)},
            {"up from nothing: last row", S{}, -1, backlog(102)},
            {"down from the last focus row: first achieved", item(a2, PlanSection::active), 1,
             item(d1, PlanSection::achieved)},
            {"down from the last achieved: first backlog row", item(d1, PlanSection::achieved), 1,
             backlog(101)},
            {"down on the last row stays", backlog(102), 1, backlog(102)},
            {"up on the first row stays", item(a1, PlanSection::active), -1, item(a1, PlanSection::active)},
            {"a hidden item: down takes the first row", item(QUuid::createUuid(), PlanSection::active), 1,
             item(a1, PlanSection::active)},
            {"a hidden item: up takes the last row", item(QUuid::createUuid(), PlanSection::active), -1,
             backlog(102)},
            {"a section without a row: down takes the first",
             S{std::nullopt, std::nullopt, PlanSection::backlog}, 1, item(a1, PlanSection::active)},
        };
        for (const Case& c : cases)
            QVERIFY2(movedPlanSelection(c.from, rows, c.step) == c.to, c.name);
        QVERIFY(!movedPlanSelection(S{}, {}, 1));
        // Tab: none → focus → achieved → backlog → focus, never a row.
        S tab = cycledPlanSection(item(a1, PlanSection::active));
        QCOMPARE(tab, (S{std::nullopt, std::nullopt, PlanSection::achieved}));
        QCOMPARE(cycledPlanSection(S{}).section, PlanSection::active);
        QCOMPARE(cycledPlanSection(tab).section, PlanSection::backlog);
        QCOMPARE(cycledPlanSection(cycledPlanSection(tab)).section, PlanSection::active);
    }

    void keysOfTheScreen() {
        auto prefs = preferences();
        auto model = plan(prefs.get());
        model->addIssue(issue(1, QStringLiteral("One")), QStringLiteral("octo/app"));
        model->addIssue(issue(2, QStringLiteral("Two")), QStringLiteral("octo/app"));
        const QUuid one = model->todayItems().at(0).id;
        const QUuid two = model->todayItems().at(1).id;
        model->markInProgress(two, QStringLiteral("s"));
        // Nothing selected: Backspace and Return are not used.
        QVERIFY(!model->handleDelete());
        QVERIFY(!model->handleReturn());
        model->moveSelection(1); // the in-progress item is shown first
        QCOMPARE(model->selectedItemID(), two);
        QVERIFY(!model->handleDelete());
        model->moveSelection(1);
        QVERIFY(model->handleDelete());
        QCOMPARE(model->todayItems().size(), 1);
        // The selection still names the removed item; a second Backspace finds nothing.
        QCOMPARE(model->selectedItemID(), one);
        QVERIFY(!model->handleDelete());
        QCOMPARE(model->todayItems().size(), 1);
        // Return opens the editor, an arrow then only closes it; Escape closes, then clears.
        model->selectItem(two, PlanSection::active);
        QVERIFY(model->handleReturn());
        QCOMPARE(model->expandedItemID(), two);
        model->moveSelection(1);
        QVERIFY(!model->expandedItemID());
        QCOMPARE(model->selectedItemID(), two);
        model->handleReturn();
        model->handleEscape();
        QVERIFY(!model->expandedItemID());
        QCOMPARE(model->selectedItemID(), two);
        model->handleEscape();
        QCOMPARE(model->selection(), PlanSelection{});
        // A backlog row: Return toggles its editor and closes the item's.
        model->setBacklogIssueIDs({555});
        model->toggleExpanded(two);
        model->selectBacklogIssue(555);
        QVERIFY(model->handleReturn());
        QCOMPARE(model->expandedBacklogIssueID(), 555);
        QVERIFY(!model->expandedItemID());
        QVERIFY(model->handleReturn());
        QVERIFY(!model->expandedBacklogIssueID());
        // The background closes an item's editor only.
        model->setExpandedBacklogIssueID(555);
        model->handleBackgroundTap();
        QCOMPARE(model->expandedBacklogIssueID(), 555);
        model->toggleExpanded(two);
        QVERIFY(!model->expandedBacklogIssueID());
        model->handleBackgroundTap();
        QVERIFY(!model->expandedItemID());
    }

    void theHighlightEndsAfterAMoment() {
        auto prefs = preferences();
        auto model = plan(prefs.get());
        model->addIssue(issue(1, QStringLiteral("One")), QStringLiteral("octo/app"));
        QVERIFY(model->newlyAddedItemID());
        QTRY_VERIFY_WITH_TIMEOUT(!model->newlyAddedItemID(), 3000);
    }
};

QUORVEL_TEST_GUILESS_MAIN(PlanLogicTest)

} // namespace plan_logic_test

#include "test_plan_logic.moc"
