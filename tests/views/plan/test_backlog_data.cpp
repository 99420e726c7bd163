// The backlog's derivation: exclusion of planned issues and pull requests, order, the two filters,
// the pills and their labels, a vanished repository filter, and plan cards dropped on the backlog.
#include "support/TestMain.h"
#include "views/plan/backlog/BacklogData.h"

#include <QtTest>

namespace backlog_data_test {

using namespace quorvel;

const QDateTime kBase = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

GitHubIssue issue(qint64 id, qint64 number, const QString& title, int minutes) {
    GitHubIssue i;
    i.id = id;
    i.number = number;
    i.title = title;
    i.state = QStringLiteral("open");
    i.createdAt = kBase.addSecs(minutes * 60);
    return i;
}

PlanItem planned(const QString& repo, qint64 number, PlanItemStatus status) {
    PlanItem item;
    item.id = QUuid::createUuid();
    item.repoFullName = repo;
    item.issueNumber = number;
    item.status = status;
    return item;
}

// A linked repository known by its remote, whose own name differs from the remote's.
MonitoredRepo linked(const QString& remoteFullName, const QString& name) {
    MonitoredRepo repo;
    repo.name = name;
    repo.normalizedRemote = QStringLiteral("github.com/") + remoteFullName;
    return repo;
}

QList<qint64> numbers(const QList<BacklogEntry>& entries) {
    QList<qint64> result;
    for (const BacklogEntry& e : entries)
        result.append(e.issue.number);
    return result;
}

class BacklogDataTest : public QObject {
    Q_OBJECT
private slots:
    void gathersUnplannedIssuesNewestFirst() {
        QHash<QString, QList<GitHubIssue>> cache;
        GitHubIssue pr = issue(5, 5, QStringLiteral("A pull request"), 50);
        pr.pullRequest = GitHubIssue::PullRequestRef{QStringLiteral("https://example/pr/5")};
        cache[QStringLiteral("acme/widget")] = {
            issue(1, 1, QStringLiteral("one"), 10), issue(2, 2, QStringLiteral("two"), 30),
            issue(3, 3, QStringLiteral("three"), 20), pr, issue(4, 4, QStringLiteral("four"), 20)};
        cache[QStringLiteral("acme/gadget")] = {issue(11, 2, QStringLiteral("gadget two"), 5),
                                                issue(12, 3, QStringLiteral("gadget three"), 40)};
        // Planned with every status: none of them is listed; the same number elsewhere is.
        const QList<PlanItem> today{planned(QStringLiteral("acme/widget"), 1, PlanItemStatus::focused),
                                    planned(QStringLiteral("acme/widget"), 3, PlanItemStatus::achieved),
                                    planned(QStringLiteral("acme/gadget"), 3, PlanItemStatus::inProgress)};

        const BacklogData data = deriveBacklog(today, cache, {}, std::nullopt, QString());
        // #3 (gadget) is planned; equal dates (widget #4 after nothing) keep the gathered order.
        QCOMPARE(numbers(data.allEntries), (QList<qint64>{2, 4, 2}));
        QCOMPARE(data.allEntries.at(0).repoFullName, QStringLiteral("acme/widget"));
        QCOMPARE(data.allEntries.at(2).repoFullName, QStringLiteral("acme/gadget"));
        QCOMPARE(data.identifiers, (QList<qint64>{2, 4, 11}));
        QCOMPARE(data.pillEntries,
                 (QList<BacklogPillEntry>{{QStringLiteral("acme/gadget"), QStringLiteral("GADGET"), 1},
                                          {QStringLiteral("acme/widget"), QStringLiteral("WIDGET"), 2}}));
    }

    void equalDatesKeepGatheredOrder() {
        QHash<QString, QList<GitHubIssue>> cache;
        cache[QStringLiteral("o/r")] = {issue(1, 7, QStringLiteral("a"), 0),
                                        issue(2, 8, QStringLiteral("b"), 0),
                                        issue(3, 9, QStringLiteral("c"), 0)};
        QCOMPARE(numbers(deriveBacklog({}, cache, {}, std::nullopt, QString()).allEntries),
                 (QList<qint64>{7, 8, 9}));
    }

    void textFilter_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("empty") << "" << QList<qint64>{120, 112, 12, 123, 5, 6};
        QTest::newRow("spaces only") << "   " << QList<qint64>{120, 112, 12, 123, 5, 6};
        QTest::newRow("12 trimmed") << "  12  " << QList<qint64>{120, 112, 12, 123};
        QTest::newRow("#12") << "#12" << QList<qint64>{120, 12, 123};
        QTest::newRow("case") << "FIX" << QList<qint64>{5};
        QTest::newRow("diacritics, folded") << "ÉTÉ" << QList<qint64>{6};
        QTest::newRow("no match") << "zebra" << QList<qint64>{};
    }

    void textFilter() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        QHash<QString, QList<GitHubIssue>> cache;
        cache[QStringLiteral("o/r")] = {issue(1, 120, QStringLiteral("first"), 60),
                                        issue(2, 112, QStringLiteral("second"), 50),
                                        issue(3, 12, QStringLiteral("third"), 40),
                                        issue(4, 123, QStringLiteral("fourth"), 30),
                                        issue(5, 5, QStringLiteral("Fix crash"), 20),
                                        issue(6, 6, QStringLiteral("Plan for the été release"), 10)};
        const BacklogData data = deriveBacklog({}, cache, {}, std::nullopt, query);
        QCOMPARE(numbers(data.filteredEntries), expected);
        // Counts cover the whole backlog, whatever the query.
        QCOMPARE(data.pillEntries.value(0).issueCount, 6);
    }

    void repositoryFilterAndPills() {
        QHash<QString, QList<GitHubIssue>> cache;
        cache[QStringLiteral("acme/x")] = {issue(1, 1, QStringLiteral("a"), 3),
                                           issue(2, 2, QStringLiteral("b"), 1)};
        cache[QStringLiteral("Zeta/x")] = {issue(3, 1, QStringLiteral("c"), 2)};
        const QList<MonitoredRepo> repos{linked(QStringLiteral("Zeta/x"), QStringLiteral("Xylo"))};
        const BacklogData all = deriveBacklog({}, cache, {}, std::nullopt, QString());
        const BacklogData one =
            deriveBacklog({}, cache, repos, QStringLiteral("acme/x"), QStringLiteral("b"));
        QCOMPARE(one.identifiers, (QList<qint64>{2}));
        // Code-point order puts "Zeta/x" first; the linked repository names its pill.
        QCOMPARE(one.pillEntries,
                 (QList<BacklogPillEntry>{{QStringLiteral("Zeta/x"), QStringLiteral("XYLO"), 1},
                                          {QStringLiteral("acme/x"), QStringLiteral("X"), 2}}));
        QCOMPARE(all.pillEntries.at(1).issueCount, one.pillEntries.at(1).issueCount);
        // Case matters for the selected repository.
        QVERIFY(deriveBacklog({}, cache, {}, QStringLiteral("ACME/x"), QString()).filteredEntries.isEmpty());
    }

    void displayName_data() {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two pieces") << "acme/widget"
                                    << "WIDGET";
        QTest::newRow("empty piece dropped") << "acme//widget"
                                             << "WIDGET";
        QTest::newRow("linked name") << "octo/app"
                                     << "MY APP";
        QTest::newRow("one piece") << "widget"
                                   << "widget";
        QTest::newRow("three pieces") << "a/b/c"
                                      << "a/b/c";
        QTest::newRow("trailing slash") << "acme/"
                                        << "acme/";
    }

    void displayName() {
        QFETCH(QString, fullName);
        QFETCH(QString, expected);
        QCOMPARE(backlogProjectDisplayName(fullName,
                                           {linked(QStringLiteral("octo/app"), QStringLiteral("My App"))}),
                 expected);
    }

    void vanishedRepositoryFilter() {
        const QList<BacklogPillEntry> pills{{QStringLiteral("a/b"), QStringLiteral("B"), 1}};
        QCOMPARE(keptRepoSelection(QStringLiteral("a/b"), pills),
                 std::optional<QString>(QStringLiteral("a/b")));
        QCOMPARE(keptRepoSelection(QStringLiteral("a/c"), pills), std::nullopt);
        QCOMPARE(keptRepoSelection(std::nullopt, pills), std::nullopt);
    }

    void dropsTakeItemsBack() {
        const PlanItem achieved = planned(QStringLiteral("o/r"), 4, PlanItemStatus::achieved);
        const PlanItem focused = planned(QStringLiteral("o/r"), 5, PlanItemStatus::focused);
        const QList<PlanItem> today{achieved, focused};

        const auto removed = takeBackDroppedItems(today, {PlanDragItem::forPlanItem(achieved)});
        QVERIFY(removed.accepted);
        QCOMPARE(removed.remainingItems, std::optional<QList<PlanItem>>(QList<PlanItem>{focused}));
        // The issue is back in the backlog once the item has gone.
        QHash<QString, QList<GitHubIssue>> cache;
        cache[QStringLiteral("o/r")] = {issue(40, 4, QStringLiteral("four"), 0),
                                        issue(50, 5, QStringLiteral("five"), 0)};
        QCOMPARE(deriveBacklog(today, cache, {}, std::nullopt, QString()).identifiers, (QList<qint64>{}));
        QCOMPARE(deriveBacklog(*removed.remainingItems, cache, {}, std::nullopt, QString()).identifiers,
                 (QList<qint64>{40}));

        // A backlog row dropped on the backlog, or an unknown card: accepted, nothing removed.
        const auto backlogRow =
            takeBackDroppedItems(today, {PlanDragItem::forBacklogIssue(QStringLiteral("o/r"), 5)});
        QVERIFY(backlogRow.accepted);
        QVERIFY(!backlogRow.remainingItems);
        const auto unknown = takeBackDroppedItems(
            today, {PlanDragItem::forPlanItem(planned(QStringLiteral("o/r"), 9, PlanItemStatus::focused))});
        QVERIFY(unknown.accepted);
        QVERIFY(!unknown.remainingItems);
        QVERIFY(!takeBackDroppedItems(today, {}).accepted);
    }
};

QUORVEL_TEST_GUILESS_MAIN(BacklogDataTest)

} // namespace backlog_data_test

#include "test_backlog_data.moc"
