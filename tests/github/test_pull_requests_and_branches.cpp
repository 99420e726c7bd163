#include "github/GitHubError.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QtTest>

namespace pull_requests_and_branches_test {

using namespace quorvel;
using namespace quorvel::test;

// Opening pull requests, looking up commits and creating branches linked to issues.
class PullRequestsAndBranchesTest : public QObject {
    Q_OBJECT

private slots:
    void createPullRequestPutsItInFront() {
        GitHubClientFixture f;
        f.server.addPullRequest("octo/app", "Existing", "feat/old");
        f.server.setBranch("octo/app", "feat/new", QString(40, 'b'));
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        const auto created =
            awaitTask(f.service.createPullRequest("octo", "app", "New", "", "feat/new", "main"));
        QVERIFY2(created.ok(), qPrintable(created.errorText()));
        QCOMPARE(created.value->head.ref, QStringLiteral("feat/new"));
        const RecordedRequest request = f.server.requestsTo("POST", "/repos/octo/app/pulls").first();
        QCOMPARE(request.json(),
                 (QJsonObject{{"title", "New"}, {"body", ""}, {"head", "feat/new"}, {"base", "main"}}));
        QCOMPARE(request.header("Accept"), QByteArray("application/vnd.github+json"));
        QCOMPARE(request.header("X-GitHub-Api-Version"), QByteArray("2022-11-28"));
        // Qt's HTTP client always labels a body; it is labelled for what it is.
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(numbers(f.service.pullRequests().value("octo/app")),
                 (QList<qint64>{created.value->number, 1}));
        QCOMPARE(f.service.issueStateVersion(), 0);

        // A pull request a poll already stored stays a single entry.
        f.server.overrideReply("POST", "/repos/octo/app/pulls",
                               CannedReply::json(201, f.server.pulls("octo/app").last()), 1);
        const auto again =
            awaitTask(f.service.createPullRequest("octo", "app", "Old", "b", "feat/old", "main"));
        QVERIFY(again.ok());
        QCOMPARE(again.value->number, 1);
        QCOMPARE(numbers(f.service.pullRequests().value("octo/app")),
                 (QList<qint64>{created.value->number, 1}));
    }

    void createPullRequestErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("validation");
        QTest::addColumn<QString>("description");
        QTest::newRow("422 first message only")
            << 422
            << QByteArray(
                   R"({"message":"Validation Failed","errors":[{"message":"No commits between main and x"},{"message":"other"}]})")
            << true << "No commits between main and x";
        QTest::newRow("422 first entry without message")
            << 422
            << QByteArray(
                   R"({"message":"Validation Failed","errors":[{"code":"invalid"},{"message":"later"}]})")
            << true << "Validation Failed";
        QTest::newRow("404 with message")
            << 404 << QByteArray(R"({"message":"Not Found"})") << true << "Not Found";
        QTest::newRow("502 html") << 502 << QByteArray("<html>Bad gateway</html>") << false
                                  << "GitHub API returned status 502";
        QTest::newRow("200 instead of 201")
            << 200 << QByteArray(R"({"number":3})") << false << "GitHub API returned status 200";
    }
    void createPullRequestErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, validation);
        QFETCH(QString, description);
        GitHubClientFixture f;
        f.server.overrideReply("POST", "/repos/octo/app/pulls",
                               CannedReply::raw(status, body, "application/json"));
        const auto outcome = awaitTask(f.service.createPullRequest("octo", "app", "T", "B", "x", "main"));
        const auto error = outcome.errorAs<GitHubError>();
        QVERIFY(error);
        QCOMPARE(error->kind(),
                 validation ? GitHubError::Kind::apiValidationError : GitHubError::Kind::httpError);
        QCOMPARE(error->status(), status);
        QCOMPARE(error->description(), description);
        QVERIFY(!f.service.pullRequests().contains("octo/app"));
    }

    // GitHub's own refusals come through with GitHub's words.
    void createPullRequestRealRefusal() {
        GitHubClientFixture f;
        f.server.setBranch("octo/app", "feat/a", QString(40, 'a'));
        QVERIFY(awaitTask(f.service.createPullRequest("octo", "app", "A", "", "feat/a", "main")).ok());
        const auto duplicate =
            awaitTask(f.service.createPullRequest("octo", "app", "A", "", "feat/a", "main"));
        QCOMPARE(duplicate.errorText(), QStringLiteral("A pull request already exists for octo:feat/a."));
    }

    void fetchCommitSHA() {
        GitHubClientFixture f;
        f.server.setBranch("octo/app", "feature/x", QString(40, 'c'));
        f.server.setRateLimitRemaining(77);
        const auto sha = awaitTask(f.service.fetchCommitSHA("octo", "app", "feature/x"));
        QVERIFY2(sha.ok(), qPrintable(sha.errorText()));
        QCOMPARE(*sha.value, QString(40, 'c'));
        const RecordedRequest request = f.server.requests().last();
        QCOMPARE(request.path, QByteArray("/repos/octo/app/commits/feature/x"));
        QCOMPARE(request.header("Accept"), QByteArray("application/vnd.github+json"));
        QVERIFY(!request.hasHeader("Content-Type"));
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>()); // this reply's header is not read
    }

    void fetchCommitSHAFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::newRow("404 body unread")
            << 404 << QByteArray(R"({"message":"Not Found"})") << "GitHub API returned status 404";
        QTest::newRow("no sha") << 200 << QByteArray(R"({"commit":{}})")
                                << "GitHub API parse error: Could not parse commit SHA";
        QTest::newRow("number sha") << 200 << QByteArray(R"({"sha":5})")
                                    << "GitHub API parse error: Could not parse commit SHA";
    }
    void fetchCommitSHAFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        GitHubClientFixture f;
        f.server.overrideReply("GET", "/repos/octo/app/commits/main",
                               CannedReply::raw(status, body, "application/json"));
        const auto outcome = awaitTask(f.service.fetchCommitSHA("octo", "app", "main"));
        QVERIFY(outcome.errorAs<GitHubError>());
        QCOMPARE(outcome.errorText(), description);
    }

    void createLinkedBranch() {
        GitHubClientFixture f;
        const QJsonObject issue = f.server.addIssue("octo/app", "Fix the thing");
        const QString sha = f.server.branchSha("octo/app", "main");
        const auto created =
            awaitTask(f.service.createLinkedBranch(issue["node_id"].toString(), "feat/1-fix-the-thing", sha));
        QVERIFY2(created.ok(), qPrintable(created.errorText()));
        QCOMPARE(*created.value, QStringLiteral("feat/1-fix-the-thing"));
        QCOMPARE(f.server.branchSha("octo/app", "feat/1-fix-the-thing"), sha);

        const RecordedRequest request = f.server.requestsTo("POST", "/graphql").first();
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer ghp_testtoken123"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("Accept"));
        QVERIFY(!request.hasHeader("X-GitHub-Api-Version"));
        const QJsonObject body = request.json();
        QCOMPARE(body["query"].toString(), GitHubService::createLinkedBranchMutation());
        QCOMPARE(GitHubService::createLinkedBranchMutation().size(), 132);
        QCOMPARE(
            body["variables"].toObject()["input"].toObject(),
            (QJsonObject{{"issueId", issue["node_id"]}, {"oid", sha}, {"name", "feat/1-fix-the-thing"}}));
        QCOMPARE(f.service.issueStateVersion(), 0);
    }

    void createLinkedBranchFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::newRow("data null with errors")
            << 200
            << QByteArray(
                   R"({"data":null,"errors":[{"type":"NOT_FOUND","message":"Could not resolve to a node"}]})")
            << "GitHub GraphQL error: Could not resolve to a node";
        QTest::newRow("mutation null without errors")
            << 200 << QByteArray(R"({"data":{"createLinkedBranch":null}})")
            << "GitHub GraphQL error: createLinkedBranch returned no branch ref";
        QTest::newRow("name not a string")
            << 200 << QByteArray(R"({"data":{"createLinkedBranch":{"linkedBranch":{"ref":{"name":7}}}}})")
            << "GitHub GraphQL error: createLinkedBranch returned no branch ref";
        QTest::newRow("401 body unread")
            << 401 << QByteArray(R"({"data":{"createLinkedBranch":{"linkedBranch":{"ref":{"name":"x"}}}}})")
            << "GitHub API returned status 401";
    }
    void createLinkedBranchFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        GitHubClientFixture f;
        f.server.overrideReply("POST", "/graphql", CannedReply::raw(status, body, "application/json"));
        const auto outcome = awaitTask(f.service.createLinkedBranch("I_x", "feat/1-x", "abc"));
        QVERIFY(outcome.errorAs<GitHubError>());
        QCOMPARE(outcome.errorText(), description);
    }

    // Any 2xx reply is read like a 200 one; GitHub's real refusal arrives as a GraphQL error.
    void createLinkedBranchOtherSuccessAndRealRefusal() {
        GitHubClientFixture f;
        f.server.overrideReply(
            "POST", "/graphql",
            CannedReply::raw(202,
                             R"({"data":{"createLinkedBranch":{"linkedBranch":{"ref":{"name":"feat/2"}}}}})",
                             "application/json"),
            1);
        const auto accepted = awaitTask(f.service.createLinkedBranch("I_x", "feat/2", "abc"));
        QVERIFY(accepted.ok());
        QCOMPARE(*accepted.value, QStringLiteral("feat/2"));
        const auto unknown = awaitTask(f.service.createLinkedBranch("I_missing", "feat/3", "abc"));
        QCOMPARE(unknown.errorAs<GitHubError>()->kind(), GitHubError::Kind::graphqlError);
        QVERIFY(unknown.errorText().startsWith("GitHub GraphQL error: Could not resolve to a node"));
        f.server.overrideReply("POST", "/graphql", CannedReply::raw(200, "not json", "text/plain"), 1);
        QVERIFY(awaitTask(f.service.createLinkedBranch("I_x", "feat/4", "abc")).errorAs<DecodingError>());
    }
};

QUORVEL_TEST_MAIN(PullRequestsAndBranchesTest)

} // namespace pull_requests_and_branches_test

#include "test_pull_requests_and_branches.moc"
