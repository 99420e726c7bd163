#include "github/GitHubError.h"
#include "github/GitHubRepository.h"
#include "github/GitHubRest.h"
#include "github/NetworkAccess.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace rest_conventions_test {

using namespace quorvel;
using namespace quorvel::test;

// What every GitHub request shares: addresses, headers, status rule, rate limit, errors.
class RestConventionsTest : public QObject {
    Q_OBJECT

private slots:
    void errorDescriptions() {
        QCOMPARE(GitHubError::httpError(404).description(), QStringLiteral("GitHub API returned status 404"));
        QCOMPARE(GitHubError::apiValidationError(422, "Validation Failed").description(),
                 QStringLiteral("Validation Failed"));
        QCOMPARE(GitHubError::graphqlError("boom").description(),
                 QStringLiteral("GitHub GraphQL error: boom"));
        QCOMPARE(GitHubError::parseError("Could not parse commit SHA").description(),
                 QStringLiteral("GitHub API parse error: Could not parse commit SHA"));
        QCOMPARE(QString::fromUtf8(GitHubError::httpError(500).what()),
                 QStringLiteral("GitHub API returned status 500"));
    }

    void rateLimitValue_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("plain") << QByteArray("4999") << std::optional<qint64>(4999);
        QTest::newRow("plus sign") << QByteArray("+7") << std::optional<qint64>(7);
        QTest::newRow("negative") << QByteArray("-3") << std::optional<qint64>(-3);
        QTest::newRow("largest") << QByteArray("9223372036854775807") << std::optional<qint64>(INT64_MAX);
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << std::optional<qint64>(INT64_MIN);
        QTest::newRow("overflow") << QByteArray("9223372036854775808") << std::optional<qint64>();
        QTest::newRow("empty") << QByteArray("") << std::optional<qint64>();
        QTest::newRow("lone sign") << QByteArray("-") << std::optional<qint64>();
        QTest::newRow("space") << QByteArray("49 99") << std::optional<qint64>();
        QTest::newRow("letters") << QByteArray("many") << std::optional<qint64>();
    }
    void rateLimitValue() {
        QFETCH(QByteArray, header);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(rest::parseRateLimitValue(header), expected);
    }

    void pathSegments_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "urgent"
                               << "urgent";
        QTest::newRow("space and slash") << "a b/c"
                                         << "a%20b%2Fc";
        QTest::newRow("kept punctuation") << "a:b@c!$&'()*+,-._~="
                                          << "a:b@c!$&'()*+,-._~=";
        QTest::newRow("query and fragment marks") << "x?y#z%"
                                                  << "x%3Fy%23z%25";
        QTest::newRow("non-ascii") << QString::fromUtf8("bü") << "b%C3%BC";
        QTest::newRow("dots alone") << ".."
                                    << "%2E%2E";
    }
    void pathSegments() {
        QFETCH(QString, label);
        QFETCH(QString, encoded);
        QCOMPARE(rest::encodedPathSegment(label), encoded);
    }

    void refPaths_data() {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<std::optional<QString>>("encoded");
        QTest::newRow("branch with slash") << "feature/x" << std::optional<QString>("feature/x");
        QTest::newRow("sha") << "0123abcd" << std::optional<QString>("0123abcd");
        QTest::newRow("unsafe characters") << "feat/a b?c" << std::optional<QString>("feat/a%20b%3Fc");
        QTest::newRow("climbs") << "../../issues" << std::optional<QString>();
        QTest::newRow("empty part") << "a//b" << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
    }
    void refPaths() {
        QFETCH(QString, ref);
        QFETCH(std::optional<QString>, encoded);
        QCOMPARE(rest::encodedRefPath(ref), encoded);
    }

    void repositoryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dashes") << "octo-org" << true;
        QTest::newRow("dots and underscores") << "my.repo_1" << true;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("query") << "a?x=1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void repositoryNames() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(rest::isValidRepositoryComponent(name), valid);
    }

    void endpointsCarryTokensOnlyOverHttpsOrLoopback_data() {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("github") << QUrl("https://api.github.com") << true;
        QTest::newRow("loopback v4") << QUrl("http://127.0.0.1:8080") << true;
        QTest::newRow("loopback v6") << QUrl("http://[::1]:8080") << true;
        QTest::newRow("plain http elsewhere") << QUrl("http://example.com") << false;
        QTest::newRow("localhost name") << QUrl("http://localhost:8080") << false;
        QTest::newRow("user info") << QUrl("https://me@api.github.com") << false;
        QTest::newRow("other scheme") << QUrl("ftp://api.github.com") << false;
        QTest::newRow("query") << QUrl("https://api.github.com?x=1") << false;
        QTest::newRow("fragment") << QUrl("https://api.github.com#x") << false;
    }
    void endpointsCarryTokensOnlyOverHttpsOrLoopback() {
        QFETCH(QUrl, base);
        QFETCH(bool, acceptable);
        QCOMPARE(GitHubEndpoints::isAcceptableBase(base), acceptable);
        GitHubClientFixture f;
        const GitHubEndpoints before = f.service.endpoints();
        QCOMPARE(f.service.setEndpoints({base, base}), acceptable);
        if (!acceptable)
            QCOMPARE(f.service.endpoints(), before);
    }

    // The hosts can be replaced from the environment, only by bases that may carry a token.
    void endpointsFromEnvironment_data() {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("web");
        QTest::addColumn<QUrl>("expectedApi");
        QTest::addColumn<QUrl>("expectedWeb");
        const QUrl githubApi("https://api.github.com");
        const QUrl githubWeb("https://github.com");
        QTest::newRow("unset") << QString() << QString() << githubApi << githubWeb;
        QTest::newRow("loopback test server")
            << "http://127.0.0.1:4567"
            << " http://127.0.0.1:4567 " << QUrl("http://127.0.0.1:4567") << QUrl("http://127.0.0.1:4567");
        QTest::newRow("enterprise over https")
            << "https://ghe.example.com/api/v3"
            << "https://ghe.example.com" << QUrl("https://ghe.example.com/api/v3")
            << QUrl("https://ghe.example.com");
        QTest::newRow("plain http elsewhere refused") << "http://example.com"
                                                      << "http://example.com" << githubApi << githubWeb;
        QTest::newRow("query refused, other kept")
            << "https://api.example.com/?token=1"
            << "https://web.example.com" << githubApi << QUrl("https://web.example.com");
        QTest::newRow("not a URL") << "::::"
                                   << "file:///etc/passwd" << githubApi << githubWeb;
    }
    void endpointsFromEnvironment() {
        QFETCH(QString, api);
        QFETCH(QString, web);
        QFETCH(QUrl, expectedApi);
        QFETCH(QUrl, expectedWeb);
        QProcessEnvironment environment;
        if (!api.isNull())
            environment.insert("QUORVEL_GITHUB_API_URL", api);
        if (!web.isNull())
            environment.insert("QUORVEL_GITHUB_WEB_URL", web);
        const GitHubEndpoints endpoints = GitHubEndpoints::fromEnvironment(environment);
        QCOMPARE(endpoints.api, expectedApi);
        QCOMPARE(endpoints.web, expectedWeb);
        // What the process was started with is what a new client uses.
        QCOMPARE(GitHubAuthService().endpoints(), GitHubEndpoints::configured());
    }

    void repositoryRecord() {
        const QJsonObject full{{"id", 7},
                               {"name", "app"},
                               {"full_name", "octo/app"},
                               {"html_url", "https://github.com/octo/app"},
                               {"default_branch", "main"},
                               {"private", false}};
        const auto repo = GitHubRepository::fromJson(full);
        QVERIFY(repo);
        QCOMPARE(repo->fullName, QStringLiteral("octo/app"));
        QStringList keys = repo->toJson().keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"default_branch", "full_name", "html_url", "id", "name"}));
        QJsonObject missing = full;
        missing.remove("default_branch");
        QString error;
        QVERIFY(!GitHubRepository::fromJson(missing, &error));
        QVERIFY(error.contains("default_branch"));
    }

    void apiErrorMessage_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("first error wins")
            << QByteArray(R"({"message":"top","errors":[{"message":"first"},{"message":"second"}]})")
            << std::optional<QString>("first");
        QTest::newRow("first error without message")
            << QByteArray(R"({"message":"top","errors":[{"code":"invalid"},{"message":"second"}]})")
            << std::optional<QString>("top");
        QTest::newRow("errors not all objects")
            << QByteArray(R"({"message":"top","errors":[{"message":"first"},"x"]})")
            << std::optional<QString>("top");
        QTest::newRow("top only") << QByteArray(R"({"message":"Not Found"})")
                                  << std::optional<QString>("Not Found");
        QTest::newRow("no message") << QByteArray(R"({"errors":[]})") << std::optional<QString>();
        QTest::newRow("html") << QByteArray("<html>Bad gateway</html>") << std::optional<QString>();
        QTest::newRow("array") << QByteArray(R"([{"message":"x"}])") << std::optional<QString>();
    }
    void apiErrorMessage() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(rest::apiErrorMessage(body), message);
    }

    // A write carries the four headers in order, the token of the sign-in service, and the JSON body.
    void writeRequestShape() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "First");
        const auto outcome = awaitTask(f.service.closeIssue("octo", "app", 1));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const auto requests = f.server.requestsTo("PATCH", "/repos/octo/app/issues/1");
        QCOMPARE(requests.size(), 1);
        const RecordedRequest& r = requests.first();
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer ghp_testtoken123"));
        QCOMPARE(r.header("Accept"), QByteArray("application/vnd.github+json"));
        QCOMPARE(r.header("X-GitHub-Api-Version"), QByteArray("2022-11-28"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(r.hasHeader("User-Agent"));
        QCOMPARE(r.json(), (QJsonObject{{"state", "closed"}}));
        QStringList order;
        for (const auto& [name, value] : r.headers)
            if (QList<QByteArray>{"Authorization", "Accept", "X-GitHub-Api-Version", "Content-Type"}.contains(
                    name))
                order << QString::fromLatin1(name);
        QCOMPARE(order, (QStringList{"Authorization", "Accept", "X-GitHub-Api-Version", "Content-Type"}));
    }

    // The OAuth token wins over the personal access token.
    void oauthTokenIsUsedWhenPresent() {
        GitHubClientFixture f;
        f.server.acceptToken("gho_oauth");
        f.auth.setCachedOAuthToken(QStringLiteral("gho_oauth"));
        QVERIFY(awaitTask(f.service.fetchAll({GitHubClientFixture::repo("octo", "app")})).ok());
        const auto requests = f.server.requests();
        QVERIFY(!requests.isEmpty());
        for (const RecordedRequest& r : requests)
            QCOMPARE(r.header("Authorization"), QByteArray("Bearer gho_oauth"));
    }

    void withoutTokenNothingIsSent() {
        GitHubClientFixture f;
        f.auth.setCachedPAT(std::nullopt);
        const auto outcome = awaitTask(f.service.createIssue("octo", "app", "Title", {}, {}, {}));
        const auto error = outcome.errorAs<GitHubError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), GitHubError::Kind::httpError);
        QCOMPARE(error->status(), 401);
        QVERIFY(awaitTask(f.service.fetchCommitSHA("octo", "app", "main")).errorAs<GitHubError>());
        QVERIFY(awaitTask(f.service.createLinkedBranch("I_x", "feat/1-x", "abc")).errorAs<GitHubError>());
        QCOMPARE(f.server.requests().size(), 0);
    }

    void invalidNamesAreRefusedBeforeSending() {
        GitHubClientFixture f;
        const auto outcome = awaitTask(f.service.closeIssue("octo", "app/../../user", 1));
        QVERIFY(outcome.errorAs<InvalidAddressError>());
        QVERIFY(awaitTask(f.service.fetchCommitSHA("octo", "app", "../../x")).errorAs<InvalidAddressError>());
        QCOMPARE(f.server.requests().size(), 0);
    }

    // Failed replies still update the rate limit; a reply without the header leaves it alone. (A
    // refused token's reply is another matter: tests/github/test_polling.)
    void rateLimitFollowsEveryReply() {
        GitHubClientFixture f;
        QSignalSpy changed(&f.service, &GitHubService::rateLimitRemainingChanged);
        f.server.setRateLimitRemaining(100);
        QVERIFY(awaitTask(f.service.closeIssue("octo", "app", 1)).error); // 404: no such issue
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>(99));

        f.server.overrideReply(
            "PATCH", "/repos/octo/app/issues/1",
            CannedReply::json(403,
                              QJsonObject{{"message", "Resource not accessible by personal access token"}},
                              {{"X-RateLimit-Remaining", "+42"}}),
            1);
        const auto forbidden = awaitTask(f.service.closeIssue("octo", "app", 1));
        QCOMPARE(forbidden.errorAs<GitHubError>()->status(), 403);
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>(42));

        f.server.overrideReply("PATCH", "/repos/octo/app/issues/1", CannedReply::json(500, QJsonObject{}), 1);
        QVERIFY(awaitTask(f.service.closeIssue("octo", "app", 1)).error);
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>(42));

        f.server.overrideReply("PATCH", "/repos/octo/app/issues/1",
                               CannedReply::json(500, QJsonObject{}, {{"X-RateLimit-Remaining", "lots"}}), 1);
        QVERIFY(awaitTask(f.service.closeIssue("octo", "app", 1)).error);
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>());
        QCOMPARE(changed.count(), 3);
    }

    // GitHub's rate-limit refusal is a status like any other.
    void rateLimitedReplyIsAnHttpError() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "First");
        f.server.setRateLimitRemaining(0);
        const auto outcome = awaitTask(f.service.closeIssue("octo", "app", 1));
        QCOMPARE(outcome.errorAs<GitHubError>()->status(), 403);
        QCOMPARE(f.service.rateLimitRemaining(), std::optional<qint64>(0));
    }

    // No HTTP reply at all is the transport's own error, not a status.
    void transportFailureIsNotAStatus() {
        GitHubClientFixture f;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl dead(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        QVERIFY(f.service.setEndpoints({dead, dead}));
        const auto outcome = awaitTask(f.service.closeIssue("octo", "app", 1));
        QVERIFY(outcome.errorAs<NetworkError>());
        QVERIFY(!outcome.errorAs<GitHubError>());
    }

    // A server that takes the request and never answers: the failure says it timed out, not that
    // something was cancelled.
    void silentServerTimesOut() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/user").arg(silent.serverPort())));
        HttpLimits limits;
        limits.silence = std::chrono::milliseconds(300);
        const auto outcome = awaitTask(sendHttpRequest(request, "GET", QByteArray(), limits));
        const auto error = outcome.errorAs<NetworkError>();
        QVERIFY(error);
        QCOMPARE(error->code(), int(QNetworkReply::TimeoutError));
        QCOMPARE(QString::fromUtf8(error->what()),
                 QStringLiteral("The request timed out: GitHub did not answer within 0.3 seconds."));
    }

    // A redirect to another host is not followed (the token stays with the host it was meant
    // for): it is a status like any other. One on the API host is followed, request unchanged.
    void redirectOffTheApiHostIsAStatus() {
        GitHubClientFixture f;
        GitHubTestServer elsewhere;
        CannedReply moved = CannedReply::json(307, QJsonObject{{"message", "Temporary Redirect"}});
        moved.headers.append({"Location", elsewhere.url().toEncoded() + "/repos/octo/app/issues/1"});
        f.server.overrideReply("PATCH", "/repos/octo/app/issues/1", moved, 1);
        const auto outcome = awaitTask(f.service.closeIssue("octo", "app", 1));
        QCOMPARE(outcome.errorAs<GitHubError>()->status(), 307);
        QCOMPARE(f.server.requests().size(), 1);
        QVERIFY(elsewhere.requests().isEmpty());

        moved.headers = {{"Location", "/repos/elsewhere/app/issues/1"}};
        f.server.overrideReply("PATCH", "/repos/octo/app/issues/1", moved, 1);
        const auto followed = awaitTask(f.service.closeIssue("octo", "app", 1));
        QCOMPARE(followed.errorAs<GitHubError>()->status(), 404); // no such repository there
        const QList<RecordedRequest> sent = f.server.requestsTo("PATCH", "/repos/elsewhere/app/issues/1");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json()["state"].toString(), QStringLiteral("closed"));
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer ") + GitHubClientFixture::kToken);
    }
};

QUORVEL_TEST_MAIN(RestConventionsTest)

} // namespace rest_conventions_test

#include "test_rest_conventions.moc"
