#include "github/GitHubError.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace issue_operations_test {

using namespace quorvel;
using namespace quorvel::test;

// Creating, editing, closing and reopening issues, and what that does to the caches.
class IssueOperationsTest : public QObject {
    Q_OBJECT

private slots:
    void createBody_data() {
        QTest::addColumn<std::optional<QString>>("body");
        QTest::addColumn<std::optional<QStringList>>("labels");
        QTest::addColumn<std::optional<qint64>>("milestone");
        QTest::addColumn<QJsonObject>("sent");
        QTest::newRow("title only") << std::optional<QString>() << std::optional<QStringList>()
                                    << std::optional<qint64>() << QJsonObject{{"title", "T"}};
        QTest::newRow("empty label list")
            << std::optional<QString>() << std::optional<QStringList>(QStringList())
            << std::optional<qint64>() << QJsonObject{{"title", "T"}, {"labels", QJsonArray()}};
        QTest::newRow("everything") << std::optional<QString>("Details")
                                    << std::optional<QStringList>(QStringList{"bug"})
                                    << std::optional<qint64>(1)
                                    << QJsonObject{{"title", "T"},
                                                   {"body", "Details"},
                                                   {"labels", QJsonArray{"bug"}},
                                                   {"milestone", 1}};
    }
    void createBody() {
        QFETCH(std::optional<QString>, body);
        QFETCH(std::optional<QStringList>, labels);
        QFETCH(std::optional<qint64>, milestone);
        QFETCH(QJsonObject, sent);
        GitHubClientFixture f;
        f.server.addMilestone("octo/app", "v1");
        const auto outcome = awaitTask(f.service.createIssue("octo", "app", "T", body, labels, milestone));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const auto requests = f.server.requestsTo("POST", "/repos/octo/app/issues");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().json(), sent);
        QCOMPARE(requests.first().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(outcome.value->title, QStringLiteral("T"));
        QCOMPARE(outcome.value->body, body);
    }

    void updateBody_data() {
        QTest::addColumn<std::optional<QString>>("body");
        QTest::addColumn<std::optional<QStringList>>("labels");
        QTest::addColumn<std::optional<qint64>>("milestone");
        QTest::addColumn<bool>("clearMilestone");
        QTest::addColumn<QJsonObject>("sent");
        // An unknown body is left out, never sent as null (that would erase the description).
        QTest::newRow("no body") << std::optional<QString>() << std::optional<QStringList>()
                                 << std::optional<qint64>() << false << QJsonObject{{"title", "T"}};
        QTest::newRow("empty body clears")
            << std::optional<QString>("") << std::optional<QStringList>() << std::optional<qint64>() << false
            << QJsonObject{{"title", "T"}, {"body", ""}};
        QTest::newRow("clear wins over number")
            << std::optional<QString>("B") << std::optional<QStringList>() << std::optional<qint64>(1) << true
            << QJsonObject{{"title", "T"}, {"body", "B"}, {"milestone", QJsonValue::Null}};
        QTest::newRow("labels emptied and milestone set")
            << std::optional<QString>("B") << std::optional<QStringList>(QStringList())
            << std::optional<qint64>(1) << false
            << QJsonObject{{"title", "T"}, {"body", "B"}, {"labels", QJsonArray()}, {"milestone", 1}};
    }
    void updateBody() {
        QFETCH(std::optional<QString>, body);
        QFETCH(std::optional<QStringList>, labels);
        QFETCH(std::optional<qint64>, milestone);
        QFETCH(bool, clearMilestone);
        QFETCH(QJsonObject, sent);
        GitHubClientFixture f;
        f.server.addMilestone("octo/app", "v1");
        f.server.addIssue("octo/app", "Old title", "open", {"bug"});
        const auto outcome = awaitTask(f.service.updateIssue("octo", "app", 1, QStringLiteral("T"), body,
                                                             labels, milestone, clearMilestone));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const auto requests = f.server.requestsTo("PATCH", "/repos/octo/app/issues/1");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().json(), sent);
        // The server kept the description unless one was sent.
        QCOMPARE(outcome.value->body, body ? body : std::optional<QString>("Body of Old title"));
    }

    // An edit that leaves the title out sends no title, and GitHub keeps the one it has (a
    // teammate's rename is not overwritten by the text the editor opened with).
    void updateWithoutTitleKeepsGitHubsTitle() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "Renamed on GitHub");
        const std::optional<QString> noTitle;
        const std::optional<QString> body = QStringLiteral("");
        const auto outcome = awaitTask(f.service.updateIssue("octo", "app", 1, noTitle, body, {}, {}, false));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(f.server.requestsTo("PATCH", "/repos/octo/app/issues/1").first().json(),
                 (QJsonObject{{"body", ""}}));
        QCOMPARE(outcome.value->title, QStringLiteral("Renamed on GitHub"));
        QCOMPARE(outcome.value->body.value_or("absent"), QString());
    }

    // Create puts the issue in front of the open list and takes it out of the closed list;
    // it does not move the version.
    void createUpdatesCaches() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QSignalSpy version(&f.service, &GitHubService::issueStateVersionChanged);
        const auto created = awaitTask(f.service.createIssue("octo", "app", "Two", {}, {}, {}));
        QVERIFY(created.ok());
        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{2, 1}));
        QCOMPARE(f.service.issueStateVersion(), 0);
        QCOMPARE(version.count(), 0);

        // A reply whose number is already cached (a poll got there first) leaves one entry.
        f.server.overrideReply("POST", "/repos/octo/app/issues",
                               CannedReply::json(201, f.server.issues("octo/app").first()), 1);
        QVERIFY(awaitTask(f.service.createIssue("octo", "app", "Again", {}, {}, {})).ok());
        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{2, 1}));
    }

    void createAnsweredWithWrongStatusChangesNothing() {
        GitHubClientFixture f;
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        f.server.overrideReply("POST", "/repos/octo/app/issues",
                               CannedReply::json(200, f.server.addIssue("octo/app", "Sneaky")), 1);
        const auto outcome = awaitTask(f.service.createIssue("octo", "app", "T", {}, {}, {}));
        const auto error = outcome.errorAs<GitHubError>();
        QVERIFY(error);
        QCOMPARE(error->status(), 200);
        QCOMPARE(error->description(), QStringLiteral("GitHub API returned status 200"));
        QVERIFY(f.service.issues().value("octo/app").isEmpty());
    }

    void closeAndReopenMoveBetweenLists() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        f.server.addIssue("octo/app", "Two");
        f.server.addIssue("octo/app", "Done", "closed");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());

        const auto closed = awaitTask(f.service.closeIssue("octo", "app", 1));
        QVERIFY(closed.ok());
        QCOMPARE(closed.value->state, QStringLiteral("closed"));
        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{2}));
        QCOMPARE(numbers(f.service.closedIssues().value("octo/app")), (QList<qint64>{1, 3}));
        QCOMPARE(f.service.issueStateVersion(), 1);

        const auto reopened = awaitTask(f.service.reopenIssue("octo", "app", 3));
        QVERIFY(reopened.ok());
        QCOMPARE(f.server.requestsTo("PATCH", "/repos/octo/app/issues/3").first().json(),
                 (QJsonObject{{"state", "open"}}));
        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{3, 2}));
        QCOMPARE(numbers(f.service.closedIssues().value("octo/app")), (QList<qint64>{1}));
        QCOMPARE(f.service.issueStateVersion(), 2);
    }

    // Closing an issue already in the closed list keeps the cached entry and adds no second one;
    // the version still moves.
    void closeKeepsAnExistingClosedEntry() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "Done", "closed");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        const QString cachedTitle = f.service.closedIssues().value("octo/app").first().title;
        QJsonObject renamed = f.server.issues("octo/app").first().toObject();
        renamed["title"] = "Renamed meanwhile";
        f.server.overrideReply("PATCH", "/repos/octo/app/issues/1", CannedReply::json(200, renamed), 1);
        QVERIFY(awaitTask(f.service.closeIssue("octo", "app", 1)).ok());
        QCOMPARE(f.service.closedIssues().value("octo/app").size(), 1);
        QCOMPARE(f.service.closedIssues().value("octo/app").first().title, cachedTitle);
        QCOMPARE(f.service.issueStateVersion(), 1);
    }

    // Without cached lists, closing creates the closed list only.
    void closeWithoutCachedLists() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        QVERIFY(awaitTask(f.service.closeIssue("octo", "app", 1)).ok());
        QVERIFY(!f.service.issues().contains("octo/app"));
        QCOMPARE(numbers(f.service.closedIssues().value("octo/app")), (QList<qint64>{1}));
        QCOMPARE(f.service.issueStateVersion(), 1);
    }

    void updateReplacesInPlaceAndInsertsNothing() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        f.server.addIssue("octo/app", "Two");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QVERIFY(awaitTask(f.service.updateIssue("octo", "app", 1, "One, edited", {}, {}, {}, false)).ok());
        const auto open = f.service.issues().value("octo/app");
        QCOMPARE(numbers(open), (QList<qint64>{2, 1}));
        QCOMPARE(open.last().title, QStringLiteral("One, edited"));
        QCOMPARE(f.service.issueStateVersion(), 1);

        f.server.addIssue("octo/app", "Not cached");
        QVERIFY(awaitTask(f.service.updateIssue("octo", "app", 3, "Edited", {}, {}, {}, false)).ok());
        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{2, 1}));
        QVERIFY(f.service.closedIssues().value("octo/app").isEmpty());
        QCOMPARE(f.service.issueStateVersion(), 2);
    }

    // A write's failure goes to its caller: the caches, the version and the polling error stay.
    void failedWriteReachesOnlyTheCaller() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QSignalSpy lastError(&f.service, &GitHubService::lastErrorChanged);
        f.server.overrideReply("PATCH", "/repos/octo/app/issues/1",
                               CannedReply::json(422, QJsonObject{{"message", "Validation Failed"}}), 1);
        const auto outcome = awaitTask(f.service.closeIssue("octo", "app", 1));
        QCOMPARE(outcome.errorAs<GitHubError>()->status(), 422);
        // The error body is not read for issue writes.
        QCOMPARE(outcome.errorText(), QStringLiteral("GitHub API returned status 422"));
        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{1}));
        QCOMPARE(f.service.issueStateVersion(), 0);
        QCOMPARE(lastError.count(), 0);

        f.server.overrideReply("PATCH", "/repos/octo/app/issues/1",
                               CannedReply::json(200, QJsonObject{{"id", 1}}), 1);
        const auto undecodable = awaitTask(f.service.closeIssue("octo", "app", 1));
        QVERIFY(undecodable.errorAs<DecodingError>());
        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{1}));
        QCOMPARE(f.service.lastError(), std::optional<QString>());
    }
};

QUORVEL_TEST_MAIN(IssueOperationsTest)

} // namespace issue_operations_test

#include "test_issue_operations.moc"
