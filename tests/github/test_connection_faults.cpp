// Replies that go wrong on the way: a server that trickles, stalls, goes silent or hangs up half
// way, and replies too large to hold. Each failure says what happened to the connection, and a
// create that may have happened is looked for at the next poll instead of being sent again.
#include "github/GitHubError.h"
#include "github/NetworkAccess.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

Q_DECLARE_METATYPE(quorvel::test::Delivery)

namespace connection_faults_test {

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

constexpr auto kIssuesPath = "/repos/octo/app/issues";
const QString kMayExist =
    QStringLiteral(" The issue may have been created: it is looked for at the next refresh.");

Delivery delivery(Delivery::Mode mode, int intervalMs = 0, qsizetype keepBytes = 0, bool deflate = false) {
    Delivery d;
    d.mode = mode;
    d.intervalMs = intervalMs;
    d.keepBytes = keepBytes;
    d.deflate = deflate;
    return d;
}

class ConnectionFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        HttpLimits limits;
        limits.silence = 500ms;
        limits.total = 2000ms;
        limits.maxReplyBytes = 1024 * 1024;
        setHttpLimits(limits);
    }
    void cleanup() { setHttpLimits(HttpLimits{}); }

    void anUnansweredCreateIsLookedForAtTheNextPoll_data() {
        QTest::addColumn<Delivery>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("trickle") << delivery(Delivery::Mode::trickle, 40) << int(QNetworkReply::TimeoutError)
                                 << "The request timed out: GitHub's reply was not complete after 2 seconds.";
        QTest::newRow("silent") << delivery(Delivery::Mode::silent) << int(QNetworkReply::TimeoutError)
                                << "The request timed out: GitHub did not answer within 0.5 seconds.";
        QTest::newRow("stalled mid-body")
            << delivery(Delivery::Mode::stalled, 0, 20) << int(QNetworkReply::TimeoutError)
            << "The request timed out: GitHub sent nothing more for 0.5 seconds.";
        QTest::newRow("cut short") << delivery(Delivery::Mode::cutShort, 0, 20)
                                   << int(QNetworkReply::RemoteHostClosedError)
                                   << "The connection to GitHub broke before the whole reply arrived.";
        QTest::newRow("compressed, cut short")
            << delivery(Delivery::Mode::cutShort, 0, 20, true) << int(QNetworkReply::RemoteHostClosedError)
            << "The connection to GitHub broke before the whole reply arrived.";
    }

    void anUnansweredCreateIsLookedForAtTheNextPoll() {
        QFETCH(Delivery, fault);
        QFETCH(int, code);
        QFETCH(QString, message);
        GitHubClientFixture f;
        // An older issue of the same title, already listed, is not taken for the new one.
        f.server.addIssue("octo/app", "Fix login");
        awaitTask(f.service.fetchAll(kAppRepos));
        QCOMPARE(f.service.issues().value("octo/app").size(), 1);

        f.server.setDelivery("POST", kIssuesPath, fault, 1);
        const auto outcome = awaitTask(
            f.service.createIssue("octo", "app", "Fix login", std::nullopt, std::nullopt, std::nullopt));
        const auto error = outcome.errorAs<UncertainCreateError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(error->cause().code(), code);
        QCOMPARE(error->cause().description(), message);
        QCOMPARE(error->description(), message + kMayExist);
        QCOMPARE(f.server.issues("octo/app").size(), 2); // GitHub did make it

        QSignalSpy resolved(&f.service, &GitHubService::uncertainIssueResolved);
        awaitTask(f.service.fetchAll(kAppRepos));
        QCOMPARE(resolved.count(), 1);
        QCOMPARE(resolved.at(0).at(0).toString(), QStringLiteral("octo/app"));
        QCOMPARE(resolved.at(0).at(1).toString(), QStringLiteral("Fix login"));
        QCOMPARE(resolved.at(0).at(2).toLongLong(), 2);
        // Told once.
        awaitTask(f.service.fetchAll(kAppRepos));
        QCOMPARE(resolved.count(), 1);
    }

    void anUnansweredCreateThatDidNotHappenIsReportedAsNotCreated() {
        GitHubClientFixture f;
        // The request reaches the server, which creates nothing and never answers.
        f.server.overrideReply("POST", kIssuesPath, CannedReply::empty(500), 1);
        f.server.setDelivery("POST", kIssuesPath, delivery(Delivery::Mode::silent), 1);
        QSignalSpy resolved(&f.service, &GitHubService::uncertainIssueResolved);
        const auto outcome = awaitTask(
            f.service.createIssue("octo", "app", "Fix login", std::nullopt, std::nullopt, std::nullopt));
        QVERIFY(outcome.errorAs<UncertainCreateError>());

        // A poll that fails leaves the question open; the first that lists the issues answers it.
        f.server.overrideReply("GET", kIssuesPath, CannedReply::empty(502), 1);
        awaitTask(f.service.fetchAll(kAppRepos));
        QCOMPARE(resolved.count(), 0);
        awaitTask(f.service.fetchAll(kAppRepos));
        QCOMPARE(resolved.count(), 1);
        QCOMPARE(resolved.at(0).at(2).toLongLong(), 0);
    }

    void aCreateThatNeverLeftIsAPlainFailure() {
        GitHubClientFixture f;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl dead(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        QVERIFY(f.service.setEndpoints({dead, dead}));
        const auto outcome = awaitTask(
            f.service.createIssue("octo", "app", "Fix login", std::nullopt, std::nullopt, std::nullopt));
        const auto error = outcome.errorAs<NetworkError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(error->code(), int(QNetworkReply::ConnectionRefusedError));
        QVERIFY(!error->mayHaveReachedServer());
        QVERIFY(!outcome.errorAs<UncertainCreateError>());
    }

    // A list cut off half way says the connection broke, not that GitHub's data is malformed; a
    // reply that ends by closing the connection (no length given) is whole and read.
    void aBrokenListIsNotBlamedOnTheData() {
        GitHubClientFixture f;
        f.server.addIssue("octo/app", "First");
        f.server.setDelivery("GET", kIssuesPath, delivery(Delivery::Mode::cutShort, 0, 30), 1);
        awaitTask(f.service.fetchAll(kAppRepos));
        QCOMPARE(f.service.lastError(),
                 std::optional<QString>("Failed to fetch octo/app: The connection to GitHub broke before the "
                                        "whole reply arrived."));

        f.server.setDelivery("GET", kIssuesPath, delivery(Delivery::Mode::untilClose), 1);
        awaitTask(f.service.fetchAll(kAppRepos));
        QCOMPARE(f.service.lastError(), std::optional<QString>());
        QCOMPARE(numbers(f.service.issues().value("octo/app")), QList<qint64>{1});

        // Compressed, whole: read as it is.
        f.server.addIssue("octo/app", "Second");
        f.server.setDelivery("GET", kIssuesPath, delivery(Delivery::Mode::whole, 0, 0, true), 1);
        awaitTask(f.service.fetchAll(kAppRepos));
        QCOMPARE(f.service.lastError(), std::optional<QString>());
        QCOMPARE(numbers(f.service.issues().value("octo/app")), (QList<qint64>{2, 1}));
    }

    void oversizedRepliesAreRefused_data() {
        QTest::addColumn<Delivery>("way");
        QTest::addColumn<qsizetype>("bodyBytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("declared length over the limit")
            << delivery(Delivery::Mode::whole) << qsizetype(3 * 1024 * 1024) << true;
        QTest::newRow("no length, streams past the limit")
            << delivery(Delivery::Mode::untilClose) << qsizetype(3 * 1024 * 1024) << true;
        QTest::newRow("just under the limit")
            << delivery(Delivery::Mode::untilClose) << qsizetype(1024 * 1024 - 64) << false;
    }

    void oversizedRepliesAreRefused() {
        QFETCH(Delivery, way);
        QFETCH(qsizetype, bodyBytes);
        QFETCH(bool, refused);
        GitHubClientFixture f;
        // One issue whose body pads the page to the size wanted.
        const QJsonObject issue = f.server.addIssue("octo/app", "Big");
        QJsonObject padded = issue;
        padded["body"] = QString();
        const qsizetype frame = QJsonDocument(QJsonArray{padded}).toJson(QJsonDocument::Compact).size();
        padded["body"] = QString(bodyBytes - frame, QLatin1Char('x'));
        f.server.overrideReply("GET", kIssuesPath, CannedReply::json(200, QJsonArray{padded}), 1);
        f.server.setDelivery("GET", kIssuesPath, way, 1);

        awaitTask(f.service.fetchAll(kAppRepos));
        if (refused) {
            QCOMPARE(
                f.service.lastError(),
                std::optional<QString>("Failed to fetch octo/app: GitHub's reply is larger than 1 MB; it "
                                       "was not read."));
            QVERIFY(f.service.issues().value("octo/app").isEmpty());
        } else {
            QCOMPARE(f.service.lastError(), std::optional<QString>());
            QCOMPARE(f.service.issues().value("octo/app").value(0).body.value_or(QString()).size(),
                     bodyBytes - frame);
        }
    }
};

QUORVEL_TEST_MAIN(ConnectionFaultsTest)

} // namespace connection_faults_test

#include "test_connection_faults.moc"
