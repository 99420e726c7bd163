#include "github/GitHubError.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace label_milestone_operations_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList names(const QList<GitHubIssue::Label>& labels) {
    QStringList result;
    for (const auto& label : labels)
        result.append(label.name);
    return result;
}

QStringList titles(const QList<GitHubIssue::Milestone>& milestones) {
    QStringList result;
    for (const auto& milestone : milestones)
        result.append(milestone.title);
    return result;
}

// The label names of each cached issue, in list order.
QList<QStringList> issueLabels(const QList<GitHubIssue>& issues) {
    QList<QStringList> result;
    for (const auto& issue : issues)
        result.append(names(issue.labels));
    return result;
}

QJsonObject labelReply(qint64 id, const QString& name) {
    return QJsonObject{{"id", id},
                       {"node_id", "LA_x"},
                       {"name", name},
                       {"color", "ededed"},
                       {"description", QJsonValue::Null}};
}

// Milestone and label writes, and how labels are rewritten on cached issues.
class LabelMilestoneOperationsTest : public QObject {
    Q_OBJECT

private slots:
    void milestoneLifecycle() {
        GitHubClientFixture f;
        f.server.addMilestone("octo/app", "v1");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());

        const auto created = awaitTask(f.service.createMilestone("octo", "app", "v2", QString()));
        QVERIFY2(created.ok(), qPrintable(created.errorText()));
        QCOMPARE(f.server.requestsTo("POST", "/repos/octo/app/milestones").first().json(),
                 (QJsonObject{{"title", "v2"}, {"description", ""}}));
        QCOMPARE(titles(f.service.repoMilestones().value("octo/app")), (QStringList{"v1", "v2"}));

        const auto updated =
            awaitTask(f.service.updateMilestone("octo", "app", created.value->number, "v2.0", {}));
        QVERIFY(updated.ok());
        QCOMPARE(f.server.requestsTo("PATCH", "/repos/octo/app/milestones/2").first().json(),
                 (QJsonObject{{"title", "v2.0"}}));
        QCOMPARE(titles(f.service.repoMilestones().value("octo/app")), (QStringList{"v1", "v2.0"}));

        f.server.addIssue("octo/app", "Planned");
        QVERIFY(awaitTask(f.service.updateIssue("octo", "app", 1, "Planned", {}, {}, 1, false)).ok());
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        const qint64 version = f.service.issueStateVersion();
        QVERIFY(awaitTask(f.service.deleteMilestone("octo", "app", 1)).ok());
        QCOMPARE(f.server.requestsTo("DELETE", "/repos/octo/app/milestones/1").first().body, QByteArray());
        QCOMPARE(titles(f.service.repoMilestones().value("octo/app")), (QStringList{"v2.0"}));
        QVERIFY(f.service.issues().value("octo/app").first().milestone); // issues keep it until polled
        QCOMPARE(f.service.issueStateVersion(), version);
    }

    void milestoneCacheEdges() {
        GitHubClientFixture f;
        // No cached list: the created milestone starts one.
        QVERIFY(awaitTask(f.service.createMilestone("octo", "app", "v1", {})).ok());
        QCOMPARE(titles(f.service.repoMilestones().value("octo/app")), (QStringList{"v1"}));
        // A returned number already cached leaves the list alone.
        QJsonObject same = f.server.milestones("octo/app").first().toObject();
        same["title"] = "v1 again";
        f.server.overrideReply("POST", "/repos/octo/app/milestones", CannedReply::json(201, same), 1);
        QVERIFY(awaitTask(f.service.createMilestone("octo", "app", "v1 again", {})).ok());
        QCOMPARE(titles(f.service.repoMilestones().value("octo/app")), (QStringList{"v1"}));
        // Updating an uncached milestone returns it and changes nothing.
        f.server.addMilestone("octo/app", "elsewhere");
        QSignalSpy changed(&f.service, &GitHubService::repoMilestonesChanged);
        const auto updated = awaitTask(f.service.updateMilestone("octo", "app", 2, "renamed", {}));
        QVERIFY(updated.ok());
        QCOMPARE(updated.value->title, QStringLiteral("renamed"));
        QCOMPARE(titles(f.service.repoMilestones().value("octo/app")), (QStringList{"v1"}));
        QCOMPARE(changed.count(), 0);
        // A wrong status changes nothing.
        f.server.overrideReply("DELETE", "/repos/octo/app/milestones/1",
                               CannedReply::json(200, QJsonObject{}), 1);
        QCOMPARE(awaitTask(f.service.deleteMilestone("octo", "app", 1)).errorAs<GitHubError>()->status(),
                 200);
        QCOMPARE(titles(f.service.repoMilestones().value("octo/app")), (QStringList{"v1"}));
    }

    // Labels are identified by exact name: a reply differing only in case is another label.
    void createLabelMatchesExactNames() {
        GitHubClientFixture f;
        f.server.addLabel("octo/app", "urgent");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        const auto created =
            awaitTask(f.service.createLabel("octo", "app", "docs", "0075ca", "Documentation"));
        QVERIFY(created.ok());
        QCOMPARE(f.server.requestsTo("POST", "/repos/octo/app/labels").first().json(),
                 (QJsonObject{{"name", "docs"}, {"color", "0075ca"}, {"description", "Documentation"}}));
        f.server.overrideReply("POST", "/repos/octo/app/labels",
                               CannedReply::json(201, labelReply(90, "Urgent")), 1);
        QVERIFY(awaitTask(f.service.createLabel("octo", "app", "Urgent", "ededed", {})).ok());
        f.server.overrideReply("POST", "/repos/octo/app/labels",
                               CannedReply::json(201, labelReply(91, "docs")), 1);
        QVERIFY(awaitTask(f.service.createLabel("octo", "app", "docs", "ededed", {})).ok());
        QCOMPARE(names(f.service.repoLabels().value("octo/app")), (QStringList{"urgent", "docs", "Urgent"}));
        // GitHub's own refusal of a duplicate is a status.
        const auto duplicate = awaitTask(f.service.createLabel("octo", "app", "DOCS", "ededed", {}));
        QCOMPARE(duplicate.errorAs<GitHubError>()->status(), 422);
    }

    // Deleting a label strips it from every cached issue, open and closed, and moves the version,
    // also for a repository with nothing cached. The name travels as one encoded path segment.
    void deleteLabelRewritesIssues() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One", "open", {"a b/c", "Urgent"});
        f.server.addIssue("octo/app", "Two", "closed", {"a b/c"});
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QVERIFY(awaitTask(f.service.deleteLabel("octo", "app", "a b/c")).ok());
        QCOMPARE(f.server.requestsTo("DELETE", "/repos/octo/app/labels/a%20b%2Fc").size(), 1);
        QCOMPARE(names(f.service.repoLabels().value("octo/app")), (QStringList{"Urgent"}));
        QCOMPARE(issueLabels(f.service.issues().value("octo/app")), (QList<QStringList>{{"Urgent"}}));
        QCOMPARE(issueLabels(f.service.closedIssues().value("octo/app")), (QList<QStringList>{{}}));
        QCOMPARE(f.service.issueStateVersion(), 1);

        f.server.addRepository("octo/lib");
        f.server.addLabel("octo/lib", "x");
        QVERIFY(awaitTask(f.service.deleteLabel("octo", "lib", "x")).ok());
        QCOMPARE(f.service.issueStateVersion(), 2);
        QVERIFY(!f.service.repoLabels().contains("octo/lib"));
    }

    // A rename replaces the label in place and on the cached issues, matching names exactly.
    void renameRewritesExactMatchesOnly() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One", "open", {"urgent"});
        f.server.addIssue("octo/app", "Two", "open", {"Urgent2", "docs"});
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        const auto renamed =
            awaitTask(f.service.updateLabel("octo", "app", "urgent", "critical", "b60205", {}));
        QVERIFY2(renamed.ok(), qPrintable(renamed.errorText()));
        QCOMPARE(f.server.requestsTo("PATCH", "/repos/octo/app/labels/urgent").first().json(),
                 (QJsonObject{{"new_name", "critical"}, {"color", "b60205"}}));
        QCOMPARE(names(f.service.repoLabels().value("octo/app")),
                 (QStringList{"critical", "Urgent2", "docs"}));
        QCOMPARE(issueLabels(f.service.issues().value("octo/app")),
                 (QList<QStringList>{{"Urgent2", "docs"}, {"critical"}}));
        QCOMPARE(f.service.issues().value("octo/app").last().labels.first().color, QStringLiteral("b60205"));
        QCOMPARE(f.service.issueStateVersion(), 1);

        // The same name again is one request whose new_name is that name.
        f.server.clearRequests();
        QVERIFY(awaitTask(f.service.updateLabel("octo", "app", "docs", "docs", "cccccc", "")).ok());
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(f.server.requests().first().json(),
                 (QJsonObject{{"new_name", "docs"}, {"color", "cccccc"}, {"description", ""}}));
    }

    // A label name from the server or the user cannot add lines of its own to the log.
    void labelNamesStayOnTheirLogLine() {
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { messages.append(message); });
        auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
        QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*=true"));
        GitHubClientFixture f;
        f.server.addLabel("octo/app", "urgent");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        f.server.overrideReply(
            "PATCH", "/repos/octo/app/labels/urgent",
            CannedReply::json(422, QJsonObject{{"message", "Validation Failed\nLabel update succeeded"}}), 1);
        const QString forged = QStringLiteral("later\nLabel update succeeded repo=evil/evil");
        QVERIFY(!awaitTask(f.service.updateLabel("octo", "app", "urgent", forged, "b60205", {})).ok());
        QCOMPARE(messages.size(), 2); // sending, failed
        for (const QString& message : std::as_const(messages)) {
            QVERIFY2(!message.contains(QLatin1Char('\n')) && !message.contains(QLatin1Char('\r')),
                     qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("new=later\\nLabel update succeeded repo=evil/evil")),
                     qPrintable(message));
        }
        QVERIFY(
            messages.last().contains(QStringLiteral("message=Validation Failed\\nLabel update succeeded")));
    }

    void updateOfUncachedLabelAppends() {
        GitHubClientFixture f;
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        f.server.addLabel("octo/app", "later");
        QVERIFY(awaitTask(f.service.updateLabel("octo", "app", "later", "later-2", "ededed", {})).ok());
        QCOMPARE(names(f.service.repoLabels().value("octo/app")), (QStringList{"later-2"}));
        f.server.overrideReply("PATCH", "/repos/octo/app/labels/ghost",
                               CannedReply::json(200, labelReply(5, "later-2")), 1);
        QVERIFY(awaitTask(f.service.updateLabel("octo", "app", "ghost", "later-2", "ededed", {})).ok());
        QCOMPARE(names(f.service.repoLabels().value("octo/app")), (QStringList{"later-2"}));
    }

    // A change of letter case only goes through a temporary name, two full steps.
    void caseOnlyRename() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One", "open", {"urgent"});
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        f.server.clearRequests();
        const auto renamed =
            awaitTask(f.service.updateLabel("octo", "app", "urgent", "Urgent", "ff0000", {}));
        QVERIFY2(renamed.ok(), qPrintable(renamed.errorText()));
        const auto requests = f.server.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path, QByteArray("/repos/octo/app/labels/urgent"));
        const QString temporary = requests[0].json()["new_name"].toString();
        QVERIFY(QRegularExpression("^tmp-[0-9A-F]{8}$").match(temporary).hasMatch());
        QCOMPARE(requests[1].path, "/repos/octo/app/labels/" + temporary.toUtf8());
        QCOMPARE(requests[1].json()["new_name"].toString(), QStringLiteral("Urgent"));
        QCOMPARE(renamed.value->name, QStringLiteral("Urgent"));
        QCOMPARE(names(f.service.repoLabels().value("octo/app")), (QStringList{"Urgent"}));
        QCOMPARE(issueLabels(f.service.issues().value("octo/app")), (QList<QStringList>{{"Urgent"}}));
        QCOMPARE(f.service.issueStateVersion(), 2);
    }

    // When the second step fails, a rollback renames the temporary label back and the second
    // step's error is reported.
    void caseOnlyRenameRollsBack() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One", "open", {"urgent"});
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        f.server.clearRequests();
        // The first step goes through; the next request to a temporary name fails once.
        f.server.overrideReply(
            "PATCH", "/repos/octo/app/labels/tmp-*",
            CannedReply::json(
                422, QJsonObject{{"message", "Validation Failed"},
                                 {"errors", QJsonArray{QJsonObject{{"message", "name is reserved"}}}}}),
            1);
        const auto outcome =
            awaitTask(f.service.updateLabel("octo", "app", "urgent", "Urgent", "ff0000", {}));
        const auto error = outcome.errorAs<GitHubError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), GitHubError::Kind::apiValidationError);
        QCOMPARE(error->description(), QStringLiteral("name is reserved"));
        const auto requests = f.server.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[2].path, requests[1].path);
        QCOMPARE(requests[2].json()["new_name"].toString(), QStringLiteral("urgent"));
        QCOMPARE(requests[2].json()["color"].toString(), QStringLiteral("ff0000"));
        QCOMPARE(names(f.service.repoLabels().value("octo/app")), (QStringList{"urgent"}));
        QCOMPARE(f.server.labels("octo/app").first()["color"].toString(), QStringLiteral("ff0000"));
        QCOMPARE(issueLabels(f.service.issues().value("octo/app")), (QList<QStringList>{{"urgent"}}));
    }

    void caseOnlyRenameStopsWhenFirstStepFails() {
        GitHubClientFixture f;
        f.server.addLabel("octo/app", "urgent");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        f.server.clearRequests();
        f.server.overrideReply("PATCH", "/repos/octo/app/labels/urgent",
                               CannedReply::raw(502, "<html>", "text/html"), 1);
        const auto outcome =
            awaitTask(f.service.updateLabel("octo", "app", "urgent", "URGENT", "ff0000", {}));
        QCOMPARE(outcome.errorAs<GitHubError>()->kind(), GitHubError::Kind::httpError);
        QCOMPARE(outcome.errorAs<GitHubError>()->status(), 502);
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(names(f.service.repoLabels().value("octo/app")), (QStringList{"urgent"}));
        QCOMPARE(f.service.issueStateVersion(), 0);
    }

    void labelUpdateErrors_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("validation");
        QTest::addColumn<QString>("description");
        QTest::newRow("first error message")
            << QByteArray(
                   R"({"message":"Validation Failed","errors":[{"message":"first"},{"message":"second"}]})")
            << true << "first";
        QTest::newRow("top-level message") << QByteArray(R"({"message":"Not Found"})") << true << "Not Found";
        QTest::newRow("not json") << QByteArray("oops") << false << "GitHub API returned status 422";
        QTest::newRow("no message") << QByteArray(R"({"errors":[{"code":"invalid"}]})") << false
                                    << "GitHub API returned status 422";
    }
    void labelUpdateErrors() {
        QFETCH(QByteArray, body);
        QFETCH(bool, validation);
        QFETCH(QString, description);
        GitHubClientFixture f;
        f.server.overrideReply("PATCH", "/repos/octo/app/labels/bug",
                               CannedReply::raw(422, body, "application/json"));
        const auto outcome = awaitTask(f.service.updateLabel("octo", "app", "bug", "defect", "ededed", {}));
        const auto error = outcome.errorAs<GitHubError>();
        QVERIFY(error);
        QCOMPARE(error->kind(),
                 validation ? GitHubError::Kind::apiValidationError : GitHubError::Kind::httpError);
        QCOMPARE(error->status(), 422);
        QCOMPARE(error->description(), description);
        QCOMPARE(f.service.issueStateVersion(), 0);
    }

    void temporaryNameAvoidsCachedNames() {
        QList<QUuid> uuids{QUuid("{abcdef12-0000-0000-0000-000000000000}"),
                           QUuid("{12345678-0000-0000-0000-000000000000}")};
        const QList<GitHubIssue::Label> cached{{1, "TMP-abcdef12", "ededed"}};
        const QString name = GitHubService::temporaryLabelName(cached, [&] { return uuids.takeFirst(); });
        QCOMPARE(name, QStringLiteral("tmp-12345678"));
        QVERIFY(uuids.isEmpty());
    }
};

QUORVEL_TEST_MAIN(LabelMilestoneOperationsTest)

} // namespace label_milestone_operations_test

#include "test_label_milestone_operations.moc"
