#include "github/GitHubError.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace polling_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList labelNames(const QList<GitHubIssue::Label>& labels) {
    QStringList result;
    for (const auto& label : labels)
        result.append(label.name);
    return result;
}

QCoro::Task<void> runPass(GitHubService* service, QList<MonitoredRepo> repos, bool* done) {
    co_await service->fetchAll(repos);
    *done = true;
}

QCoro::Task<void> collect(QCoro::Task<GitHubIssue> task, TaskOutcome<GitHubIssue>* out) {
    try {
        out->value = co_await task;
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
}

// Fetch passes over linked repositories and the caches they fill.
class PollingTest : public QObject {
    Q_OBJECT

private slots:
    // One pass reads the first page of the five lists, in order, and keeps pull requests out of
    // the issue lists while keeping GitHub's order.
    void passFillsTheFiveCaches() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One", "open", {"bug"});
        f.server.addPullRequest("octo/app", "PR A", "feat/a");
        f.server.addIssue("octo/app", "Three");
        f.server.addPullRequest("octo/app", "PR B", "feat/b");
        f.server.addIssue("octo/app", "Five");
        f.server.addIssue("octo/app", "Old", "closed");
        f.server.addMilestone("octo/app", "v1");
        f.server.addLabel("octo/app", "urgent", "ff0000");

        QSignalSpy loading(&f.service, &GitHubService::isLoadingChanged);
        QVERIFY(awaitTask(f.service.fetchAll({GitHubClientFixture::repo("octo", "app")})).ok());

        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{5, 3, 1}));
        QCOMPARE(numbers(f.service.closedIssues().value("octo/app")), (QList<qint64>{6}));
        QCOMPARE(f.service.pullRequests().value("octo/app").size(), 2);
        QCOMPARE(f.service.pullRequests().value("octo/app").first().number, 4);
        QCOMPARE(f.service.repoMilestones().value("octo/app").first().title, QStringLiteral("v1"));
        QCOMPARE(labelNames(f.service.repoLabels().value("octo/app")), (QStringList{"bug", "urgent"}));
        QCOMPARE(f.service.issues().value("octo/app").last().labels.first().name, QStringLiteral("bug"));
        QCOMPARE(loading.count(), 2);
        QVERIFY(!f.service.isLoading());
        QCOMPARE(f.service.lastError(), std::optional<QString>());
        QCOMPARE(f.service.issueStateVersion(), 0);
        QVERIFY(f.service.rateLimitRemaining().has_value());

        QStringList sent;
        for (const RecordedRequest& r : f.server.requests())
            sent << QString::fromUtf8(r.method + ' ' + r.path + '?' + r.query);
        QCOMPARE(sent, (QStringList{"GET /repos/octo/app/issues?state=open&per_page=50",
                                    "GET /repos/octo/app/issues?state=closed&per_page=30&sort=updated",
                                    "GET /repos/octo/app/pulls?state=open&per_page=50",
                                    "GET /repos/octo/app/milestones?state=open&per_page=100",
                                    "GET /repos/octo/app/labels?per_page=100"}));
        for (const RecordedRequest& r : f.server.requests())
            QVERIFY(!r.hasHeader("Content-Type"));
    }

    void closedIssuesAreMostRecentlyUpdatedFirst() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "A", "closed");
        f.server.addIssue("octo/app", "B", "closed");
        f.server.addIssue("octo/app", "C");
        QVERIFY(awaitTask(f.service.closeIssue("octo", "app", 3)).ok()); // updated last
        QVERIFY(awaitTask(f.service.fetchAll({GitHubClientFixture::repo("octo", "app")})).ok());
        QCOMPARE(numbers(f.service.closedIssues().value("octo/app")), (QList<qint64>{3, 2, 1}));
    }

    // Without a token the pass changes nothing but lastError, sends nothing, and leaves a running
    // pass's loading flag alone.
    void noTokenReportsAndKeepsCaches() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        QVERIFY(awaitTask(f.service.fetchAll({GitHubClientFixture::repo("octo", "app")})).ok());
        const QList<qint64> before = numbers(f.service.issues().value("octo/app"));
        f.server.clearRequests();
        f.server.holdReplies("GET", "/repos/octo/app/issues");
        f.service.fetchAll({GitHubClientFixture::repo("octo", "app")});
        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(f.service.isLoading());

        f.auth.setCachedPAT(std::nullopt);
        QVERIFY(awaitTask(f.service.fetchAll({GitHubClientFixture::repo("octo", "app")})).ok());
        QCOMPARE(f.service.lastError(), std::optional<QString>("No GitHub token configured"));
        QVERIFY(f.service.isLoading());
        QCOMPARE(numbers(f.service.issues().value("octo/app")), before);
        QCOMPARE(f.server.requests().size(), 1);
        f.server.releaseHeld();
    }

    // A token GitHub refuses leaves the account not connected, saying why; the remaining-requests
    // figure belongs to the token it was read with. A refusal that comes back after the user
    // changed the token leaves the new one alone.
    void refusedTokenAndTheRateLimitFigure() {
        GitHubClientFixture f;
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QVERIFY(f.service.rateLimitRemaining());

        f.auth.setCachedPAT(QStringLiteral("ghp_wrong"));
        QCOMPARE(f.service.rateLimitRemaining(), std::nullopt);
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QVERIFY(!f.auth.isAuthenticated());
        QCOMPARE(f.auth.authMethodDescription(), QStringLiteral("Not connected"));
        QCOMPARE(f.auth.authError(),
                 std::optional<QString>("GitHub did not accept the personal access token "
                                        "(HTTP 401, Bad credentials). Save a valid token."));
        // The refusal's figure is GitHub's latest word, as any answer's.
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>(f.server.rateLimitRemaining()));
        f.server.overrideReply("GET", "/repos/octo/app/issues",
                               CannedReply::json(401, QJsonObject{{"message", "Bad credentials"}},
                                                 {{"X-RateLimit-Remaining", "59"}}),
                               1);
        f.auth.setCachedPAT(QStringLiteral("ghp_wrong"));
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>(59));

        // The right token again; the wrong one's late refusal changes nothing.
        f.auth.setCachedPAT(QStringLiteral("ghp_wrong"));
        f.server.holdReplies("GET", "/repos/octo/app/issues");
        f.service.fetchAll(kAppRepos);
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.auth.setCachedPAT(QString::fromLatin1(GitHubClientFixture::kToken));
        f.auth.setAuthError(std::nullopt);
        f.server.releaseHeld();
        QTRY_VERIFY(!f.service.isLoading());
        QCOMPARE(f.auth.cachedPAT(), std::optional<QString>(GitHubClientFixture::kToken));
        QCOMPARE(f.auth.authError(), std::nullopt);

        // A refused OAuth token goes; the personal access token under it is used from then on.
        f.auth.setCachedOAuthToken(QStringLiteral("gho_revoked"));
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QCOMPARE(f.auth.cachedOAuthToken(), std::nullopt);
        QCOMPARE(f.auth.token(), std::optional<QString>(GitHubClientFixture::kToken));
        QVERIFY(f.auth.authError()->startsWith("GitHub did not accept the token of the browser sign-in"));
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QVERIFY(f.service.rateLimitRemaining());

        // Signing out takes the figure with it.
        f.auth.setCachedPAT(std::nullopt);
        QCOMPARE(f.service.rateLimitRemaining(), std::nullopt);
    }

    void emptyListTogglesLoadingAndClearsError() {
        GitHubClientFixture f;
        f.auth.setCachedPAT(std::nullopt);
        QVERIFY(awaitTask(f.service.fetchAll({})).ok());
        QVERIFY(f.service.lastError());
        f.auth.setCachedPAT(QString::fromLatin1(GitHubClientFixture::kToken));
        QSignalSpy loading(&f.service, &GitHubService::isLoadingChanged);
        QVERIFY(awaitTask(f.service.fetchAll({})).ok());
        QCOMPARE(loading.count(), 2);
        QVERIFY(!f.service.isLoading());
        QCOMPARE(f.service.lastError(), std::optional<QString>());
        QVERIFY(f.service.issues().isEmpty());
        QCOMPARE(f.server.requests().size(), 0);
    }

    // A failure stops that repository's pass at the failed list; earlier lists keep their new
    // values, later ones their old; the next repository is still fetched.
    void failureStopsOnlyThatRepository() {
        GitHubClientFixture f;
        f.server.addRepository("octo/lib");
        f.server.addMilestone("octo/app", "v1");
        f.server.addLabel("octo/app", "old-label");
        const QList<MonitoredRepo> repos{GitHubClientFixture::repo("octo", "app"),
                                         GitHubClientFixture::repo("octo", "lib")};
        QVERIFY(awaitTask(f.service.fetchAll(repos)).ok());

        f.server.addIssue("octo/app", "New issue");
        f.server.addMilestone("octo/app", "v2");
        f.server.addLabel("octo/app", "new-label");
        f.server.addIssue("octo/lib", "Lib issue");
        f.server.overrideReply("GET", "/repos/octo/app/milestones", CannedReply::json(500, QJsonObject{}));
        QVERIFY(awaitTask(f.service.fetchAll(repos)).ok());

        QCOMPARE(f.service.issues().value("octo/app").size(), 1);
        QCOMPARE(f.service.repoMilestones().value("octo/app").size(), 1);
        QCOMPARE(labelNames(f.service.repoLabels().value("octo/app")), (QStringList{"old-label"}));
        QCOMPARE(f.service.issues().value("octo/lib").size(), 1);
        QCOMPARE(f.service.lastError(),
                 std::optional<QString>("Failed to fetch octo/app: GitHub API returned status 500"));
        QVERIFY(f.server.requestsTo("GET", "/repos/octo/app/labels").size() == 1); // only the first pass
        QVERIFY(!f.service.isLoading());
    }

    // A list read accepts only 200; a reply that does not decode fails with the decoder's text.
    void listStatusAndDecoding_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("created") << 201 << QByteArray("[]")
                                 << "Failed to fetch octo/app: GitHub API returned status 201";
        QTest::newRow("not modified, unasked")
            << 304 << QByteArray() << "Failed to fetch octo/app: GitHub API returned status 304";
        QTest::newRow("not found") << 404 << QByteArray(R"({"message":"Not Found"})")
                                   << "Failed to fetch octo/app: GitHub API returned status 404";
        QTest::newRow("missing node_id") << 200 << QByteArray(R"([{"id":1,"number":1}])") << "node_id";
        QTest::newRow("not an array") << 200 << QByteArray(R"({"message":"x"})") << "expected a JSON array";
        QTest::newRow("not json") << 200 << QByteArray("<html>")
                                  << "Failed to fetch octo/app: The data couldn";
    }
    void listStatusAndDecoding() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        GitHubClientFixture f;
        f.server.overrideReply("GET", "/repos/octo/app/issues",
                               CannedReply::raw(status, body, "application/json"));
        QVERIFY(awaitTask(f.service.fetchAll({GitHubClientFixture::repo("octo", "app")})).ok());
        QVERIFY2(f.service.lastError() && f.service.lastError()->contains(error),
                 qPrintable(f.service.lastError().value_or("<none>")));
        QVERIFY(!f.service.issues().contains("octo/app"));
        QCOMPARE(f.server.requests().size(), 1);
    }

    void repositoriesWithoutOwnerOrNameAreSkipped() {
        GitHubClientFixture f;
        MonitoredRepo unnamed = GitHubClientFixture::repo("octo", "");
        unnamed.normalizedRemote = "github.com/octo/app";
        QVERIFY(awaitTask(f.service.fetchAll({unnamed})).ok());
        QCOMPARE(f.server.requests().size(), 0);
        QCOMPARE(f.service.lastError(), std::optional<QString>());
    }

    // A second pass asks with the ETags of the first; GitHub's 304 leaves the caches and costs no
    // rate limit, while a changed list comes back whole.
    void unchangedListsAreNotReloaded() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        f.server.addLabel("octo/app", "bug");
        const QList<MonitoredRepo> repos{GitHubClientFixture::repo("octo", "app")};
        QVERIFY(awaitTask(f.service.fetchAll(repos)).ok());
        const qint64 remaining = f.server.rateLimitRemaining();

        f.server.clearRequests();
        f.server.addLabel("octo/app", "feature");
        QSignalSpy issuesChanged(&f.service, &GitHubService::issuesChanged);
        QSignalSpy labelsChanged(&f.service, &GitHubService::repoLabelsChanged);
        QVERIFY(awaitTask(f.service.fetchAll(repos)).ok());
        for (const RecordedRequest& r : f.server.requests())
            QVERIFY2(r.hasHeader("If-None-Match"), r.path.constData());
        QCOMPARE(issuesChanged.count(), 0);
        QCOMPARE(labelsChanged.count(), 1);
        QCOMPARE(labelNames(f.service.repoLabels().value("octo/app")), (QStringList{"bug", "feature"}));
        QCOMPARE(f.service.issues().value("octo/app").size(), 1);
        QCOMPARE(f.server.rateLimitRemaining(), remaining - 1);
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>(remaining - 1));
        QCOMPARE(f.service.lastError(), std::optional<QString>());

        // Another token never reuses the first one's ETags.
        f.server.clearRequests();
        f.server.acceptToken("gho_other");
        f.auth.setCachedOAuthToken(QStringLiteral("gho_other"));
        QVERIFY(awaitTask(f.service.fetchAll(repos)).ok());
        for (const RecordedRequest& r : f.server.requests())
            QVERIFY(!r.hasHeader("If-None-Match"));
    }

    // A repository already being fetched is not asked for again: a second pass waits for the
    // first one's lists and ends with them.
    void aRepositoryInFlightIsNotRequestedTwice() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        const QList<MonitoredRepo> repos{GitHubClientFixture::repo("octo", "app")};
        f.server.holdReplies("GET", "/repos/octo/app/issues");
        bool firstDone = false;
        runPass(&f.service, repos, &firstDone);
        QTRY_COMPARE(f.server.heldCount(), 1);
        bool secondDone = false;
        runPass(&f.service, repos, &secondDone);
        QTest::qWait(100);
        QCOMPARE(f.server.heldCount(), 1);
        QVERIFY(!secondDone);
        QVERIFY(f.service.isLoading());
        f.server.releaseHeld();
        QTRY_VERIFY(firstDone && secondDone);
        QVERIFY(!f.service.isLoading());
        QCOMPARE(f.service.issues().value("octo/app").size(), 1);
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/app/issues").size(), 2); // open and closed
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/app/pulls").size(), 1);
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/app/labels").size(), 1);
    }

    // The automatic passes (the poll timer, the link pass) fetch a repository once per interval,
    // whichever asks first; a new token makes everything due again.
    void automaticPassesPollOncePerInterval() {
        GitHubClientFixture f;
        f.server.addRepository("octo/lib");
        const QList<MonitoredRepo> app{GitHubClientFixture::repo("octo", "app")};
        const QList<MonitoredRepo> both{GitHubClientFixture::repo("octo", "app"),
                                        GitHubClientFixture::repo("octo", "lib")};
        f.service.startPolling(app, 120);
        QTRY_COMPARE(f.server.requestsTo("GET", "/repos/octo/app/labels").size(), 1);
        QVERIFY(awaitTask(f.service.fetchDue(app)).ok());
        QVERIFY(awaitTask(f.service.fetchDue(both)).ok()); // only the repository not fetched yet
        QVERIFY(awaitTask(f.service.fetchDue(both)).ok());
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/app/labels").size(), 1);
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/lib/labels").size(), 1);
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/app/issues").size(), 2); // open and closed
        // The user's own "sync" fetches at once.
        QVERIFY(awaitTask(f.service.fetchAll(app)).ok());
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/app/labels").size(), 2);
        f.server.acceptToken("gho_other");
        f.auth.setCachedOAuthToken(QStringLiteral("gho_other"));
        QVERIFY(awaitTask(f.service.fetchDue(both)).ok());
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/app/labels").size(), 3);
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/lib/labels").size(), 2);
    }

    // After the app's own close, GitHub's closed list is asked for in full: an issue reopened on
    // GitHub meanwhile must not stay closed because the list "did not change" since before.
    void aWriteForgetsTheVersionsOfItsRepositorysLists() {
        GitHubClientFixture f;
        const qint64 number = f.server.addIssue("octo/app", "Login")["number"].toInteger();
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QVERIFY(awaitTask(f.service.closeIssue("octo", "app", number)).ok());
        QCOMPARE(numbers(f.service.closedIssues().value("octo/app")), QList<qint64>{number});
        // Reopened on GitHub: the closed list is as it was before the close.
        GitHubService elsewhere(&f.auth);
        elsewhere.setEndpoints(GitHubEndpoints{f.server.url(), f.server.url()});
        QVERIFY(awaitTask(elsewhere.reopenIssue("octo", "app", number)).ok());
        f.server.clearRequests();
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        for (const RecordedRequest& r : f.server.requests())
            QVERIFY2(!r.hasHeader("If-None-Match"), r.path.constData());
        QVERIFY(f.service.closedIssues().value("octo/app").isEmpty());
        QCOMPARE(numbers(f.service.issues().value("octo/app")), QList<qint64>{number});
    }

    // A renamed repository: GitHub's redirect to its new place is followed on the API host, its
    // new name reported; writes follow too. A redirect to any other host is not followed, and
    // the token goes nowhere else.
    void redirectsAreFollowedOnTheApiHostOnly() {
        GitHubClientFixture f;
        const qint64 number = f.server.addIssue("octo/app", "Login")["number"].toInteger();
        f.server.renameRepository("octo/app", "octo/storefront");
        QSignalSpy moved(&f.service, &GitHubService::repositoryMoved);
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QCOMPARE(f.service.lastError(), std::nullopt);
        QCOMPARE(numbers(f.service.issues().value("octo/app")), QList<qint64>{number});
        QCOMPARE(f.service.repoLabels().value("octo/app").size(), 0);
        QTRY_COMPARE(moved.count(), 1);
        QCOMPARE(moved.first().at(0).toString(), QStringLiteral("octo/app"));
        QCOMPARE(moved.first().at(1).toString(), QStringLiteral("octo/storefront"));
        QVERIFY(!f.server.requestsTo("GET", "/repositories/*").isEmpty());
        QVERIFY(awaitTask(f.service.closeIssue("octo", "app", number)).ok());
        QCOMPARE(f.server.issues("octo/storefront").first().toObject()["state"].toString(),
                 QStringLiteral("closed"));

        GitHubTestServer elsewhere;
        elsewhere.acceptToken(QString::fromLatin1(GitHubClientFixture::kToken));
        elsewhere.addRepository("octo/storefront");
        const QByteArray offHost = elsewhere.url().toEncoded() + "/repos/octo/storefront/labels";
        f.server.overrideReply("GET", "/repos/octo/app/labels",
                               CannedReply{301, {{"Location", offHost}}, QByteArray()});
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QVERIFY(elsewhere.requests().isEmpty());
        QCOMPARE(f.service.lastError(),
                 std::optional<QString>("Failed to fetch octo/app: GitHub API returned status 301"));
    }

    // A list that was requested before a write to its repository finished is not applied over the
    // write, nor is its ETag kept: a closed issue does not come back open, and the next pass asks
    // again without If-None-Match and brings the fresh list.
    void listRequestedBeforeAWriteIsDropped() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        f.server.addIssue("octo/app", "Two");
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        QCOMPARE(f.service.issues().value("octo/app").size(), 2);
        f.server.holdReplies("GET", "/repos/octo/app/issues");
        bool passDone = false;
        runPass(&f.service, kAppRepos, &passDone);
        QTRY_COMPARE(f.server.heldCount(), 1); // the open list is on its way
        f.server.clearRequests();
        // The close goes out and finishes while the list is held (the hold is only on GETs).
        TaskOutcome<GitHubIssue> closed;
        collect(f.service.closeIssue("octo", "app", 1), &closed);
        QTRY_VERIFY(closed.finished);
        QVERIFY2(closed.ok(), qPrintable(closed.errorText()));
        QCOMPARE(f.service.issues().value("octo/app").size(), 1);
        f.server.releaseHeld();
        QTRY_VERIFY(passDone);
        // The held open list (with issue 1 still open, from before the close) was dropped.
        QCOMPARE(f.service.issues().value("octo/app").size(), 1);
        QCOMPARE(f.service.closedIssues().value("octo/app").first().number, 1);
        // The next pass is unconditional for that list and applies what GitHub holds now.
        f.server.clearRequests();
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        const auto gets = f.server.requestsTo("GET", "/repos/octo/app/issues");
        QVERIFY(!gets.isEmpty());
        QVERIFY(!gets.first().hasHeader("If-None-Match"));
        QCOMPARE(f.service.issues().value("octo/app").size(), 1);
        // A write to another repository drops nothing.
        f.server.addRepository("octo/lib");
        f.server.addIssue("octo/lib", "Elsewhere");
        f.server.holdReplies("GET", "/repos/octo/app/issues");
        f.server.addIssue("octo/app", "Three");
        passDone = false;
        runPass(&f.service, kAppRepos, &passDone);
        QTRY_COMPARE(f.server.heldCount(), 1);
        TaskOutcome<GitHubIssue> other;
        collect(f.service.closeIssue("octo", "lib", 1), &other);
        QTRY_VERIFY(other.finished);
        f.server.releaseHeld();
        QTRY_VERIFY(passDone);
        QCOMPARE(f.service.issues().value("octo/app").size(), 2);
    }

    // Every write counts, not only issue writes: a labels, milestones or pull-request list that
    // was requested before a write to its repository finished does not undo what the write did.
    void listsRequestedBeforeAnyWriteAreDropped_data() {
        QTest::addColumn<QByteArray>("heldList");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("label renamed")
            << QByteArray("/repos/octo/app/labels") << "rename label" << QStringList{"defect"};
        QTest::newRow("label created")
            << QByteArray("/repos/octo/app/labels") << "create label" << QStringList{"bug", "docs"};
        QTest::newRow("label deleted")
            << QByteArray("/repos/octo/app/labels") << "delete label" << QStringList{};
        QTest::newRow("milestone created")
            << QByteArray("/repos/octo/app/milestones") << "create milestone" << QStringList{"v1", "v2"};
        QTest::newRow("milestone renamed")
            << QByteArray("/repos/octo/app/milestones") << "rename milestone" << QStringList{"v1.0"};
        QTest::newRow("milestone deleted")
            << QByteArray("/repos/octo/app/milestones") << "delete milestone" << QStringList{};
        QTest::newRow("pull request created")
            << QByteArray("/repos/octo/app/pulls") << "create pull request" << QStringList{"New"};
    }

    void listsRequestedBeforeAnyWriteAreDropped() {
        QFETCH(QByteArray, heldList);
        QFETCH(QString, write);
        QFETCH(QStringList, shown);
        GitHubClientFixture f;
        f.server.addLabel("octo/app", "bug", "d73a4a");
        f.server.setBranch("octo/app", "feat/new", QString(40, 'b'));
        const qint64 milestone = f.server.addMilestone("octo/app", "v1")["number"].toInteger();
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        const auto current = [&]() -> QStringList {
            QStringList names;
            if (heldList.endsWith("/labels"))
                return labelNames(f.service.repoLabels().value("octo/app"));
            if (heldList.endsWith("/milestones")) {
                for (const auto& m : f.service.repoMilestones().value("octo/app"))
                    names.append(m.title);
            } else {
                for (const GitHubPR& pr : f.service.pullRequests().value("octo/app"))
                    names.append(pr.title);
            }
            return names;
        };
        f.server.holdReplies("GET", heldList);
        bool passDone = false;
        runPass(&f.service, kAppRepos, &passDone);
        QTRY_COMPARE(f.server.heldCount(), 1); // the list is on its way, from before the write

        bool written = false;
        if (write == "rename label")
            written = awaitTask(f.service.updateLabel("octo", "app", "bug", "defect", "d73a4a", {})).ok();
        else if (write == "create label")
            written = awaitTask(f.service.createLabel("octo", "app", "docs", "cccccc", {})).ok();
        else if (write == "delete label")
            written = awaitTask(f.service.deleteLabel("octo", "app", "bug")).ok();
        else if (write == "create milestone")
            written = awaitTask(f.service.createMilestone("octo", "app", "v2", {})).ok();
        else if (write == "rename milestone")
            written = awaitTask(f.service.updateMilestone("octo", "app", milestone, "v1.0", {})).ok();
        else if (write == "delete milestone")
            written = awaitTask(f.service.deleteMilestone("octo", "app", milestone)).ok();
        else if (write == "create pull request")
            written =
                awaitTask(f.service.createPullRequest("octo", "app", "New", "", "feat/new", "main")).ok();
        QVERIFY(written);
        QCOMPARE(current(), shown);
        f.server.releaseHeld();
        QTRY_VERIFY(passDone);
        QCOMPARE(current(), shown);
    }

    // A service that goes away mid-request ends its pass and its writes without touching itself.
    void serviceGoneMidRequest() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "One");
        auto* service = new GitHubService(&f.auth);
        service->setEndpoints({f.server.url(), f.server.url()});
        f.server.holdReplies("GET", "/repos/octo/app/issues");
        f.server.holdReplies("PATCH", "/repos/octo/app/issues/1");
        bool passDone = false;
        runPass(service, {GitHubClientFixture::repo("octo", "app")}, &passDone);
        QTRY_COMPARE(f.server.heldCount(), 1);
        TaskOutcome<GitHubIssue> write;
        collect(service->closeIssue("octo", "app", 1), &write);
        QTRY_COMPARE(f.server.heldCount(), 2);
        delete service;
        f.server.releaseHeld();
        QTRY_VERIFY(passDone);
        QTRY_VERIFY(write.finished);
        QVERIFY(write.errorAs<NetworkError>());
    }

    void startPollingRunsAtOnceAndOnATimer() {
        GitHubClientFixture f;
        f.server.addRepository("octo/lib");
        f.service.startPolling({GitHubClientFixture::repo("octo", "app")}, 1);
        QCOMPARE(f.server.requests().size(), 0); // the first pass starts after the call returns
        QPointer<QTimer> firstTimer = f.service.pollTimer();
        QVERIFY(firstTimer && firstTimer->isActive());
        f.service.startPolling({GitHubClientFixture::repo("octo", "lib")}, 1);
        QVERIFY(f.service.pollTimer() != firstTimer);
        QVERIFY(!firstTimer->isActive());
        QTRY_VERIFY(firstTimer.isNull());
        QCOMPARE(f.service.pollingRepos().first().name, QStringLiteral("lib"));
        // One pass for each call, then the timer ticks over the repositories held now.
        QTRY_COMPARE(f.server.requestsTo("GET", "/repos/octo/app/labels").size(), 1);
        QTRY_COMPARE(f.server.requestsTo("GET", "/repos/octo/lib/labels").size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.server.requestsTo("GET", "/repos/octo/lib/labels").size() >= 2, 5000);
        QCOMPARE(f.server.requestsTo("GET", "/repos/octo/app/labels").size(), 1);
        QVERIFY(f.service.issues().contains("octo/app")); // entries of repositories no longer polled stay
    }
};

QUORVEL_TEST_MAIN(PollingTest)

} // namespace polling_test

#include "test_polling.moc"
