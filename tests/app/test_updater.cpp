// The updater: reading release feeds, checks on request and once a day, downloads that are
// checked before they are kept; against a feed on the loopback test server.
#include "app/UpdateFeed.h"
#include "app/UpdaterBridge.h"
#include "app/UpdaterViewModel.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "support/UpdateFeedServer.h"
#include "system/Preferences.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace updater_test {

using namespace quorvel;
using namespace quorvel::test;

constexpr auto kCurrent = "1.4.2";

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

class UpdaterTest : public QObject {
    Q_OBJECT

    struct Setup {
        TempHome home;
        UpdateFeedServer feed;
        QTemporaryDir downloads;
        Preferences preferences{home.filePath(QStringLiteral("prefs.json"))};
        QDateTime clock = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
        std::unique_ptr<UpdaterBridge> updater;

        explicit Setup(int wakeMs = 60000) {
            UpdaterBridge::Options options;
            options.feedUrl = feed.feedUrl();
            options.currentVersion = QString::fromLatin1(kCurrent);
            options.downloadFolder = downloads.path();
            options.clock = [this] { return clock; };
            options.wakeIntervalMs = wakeMs;
            updater = std::make_unique<UpdaterBridge>(&preferences, options);
        }
    };

private slots:
    void versionsCompareNumerically_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // 2: unreadable
        QTest::newRow("equal") << "1.4.2"
                               << "1.4.2" << 0;
        QTest::newRow("missing parts are zero") << "1.4"
                                                << "1.4.0.0" << 0;
        QTest::newRow("numbers, not text") << "1.10"
                                           << "1.9" << 1;
        QTest::newRow("older") << "1.4.1"
                               << "1.4.2" << -1;
        QTest::newRow("major wins") << "2"
                                    << "1.99.99" << 1;
        QTest::newRow("leading zeros") << "1.04"
                                       << "1.4" << 0;
        QTest::newRow("letters") << "1.5-beta"
                                 << "1.4" << 2;
        QTest::newRow("empty part") << "1..5"
                                    << "1.4" << 2;
        QTest::newRow("empty") << ""
                               << "1.4" << 2;
        QTest::newRow("too large a part") << "99999999999999999999999"
                                          << "1" << 2;
    }
    void versionsCompareNumerically() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const auto result = compareVersions(a, b);
        QCOMPARE(result.value_or(2), order);
        if (result)
            QCOMPARE(*compareVersions(b, a), -order);
    }

    void feedsThatAreNotReleaseFeeds_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not xml") << QByteArray("{\"version\": \"9\"}") << "line 1";
        QTest::newRow("cut short") << QByteArray("<rss version=\"2.0\"><channel><item><title>x</title>")
                                   << "line 1";
        QTest::newRow("atom") << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\"/>")
                              << "not an RSS feed";
        QTest::newRow("old rss") << QByteArray("<rss version=\"0.91\"><channel/></rss>") << "not an RSS 2.0";
        QTest::newRow("no channel") << QByteArray("<rss version=\"2.0\"/>") << "no channel";
        QTest::newRow("no usable item")
            << QByteArray("<rss version=\"2.0\"><channel><item><title>Quorvel 2</title>"
                          "<enclosure url=\"https://x.example/q.tgz\" length=\"3\"/></item></channel></rss>")
            << "none of its items";
        QTest::newRow("empty") << QByteArray() << "empty";
    }
    void feedsThatAreNotReleaseFeeds() {
        QFETCH(QByteArray, document);
        QFETCH(QString, reason);
        const auto parsed = parseUpdateFeed(document);
        QVERIFY(std::holds_alternative<QString>(parsed));
        QVERIFY2(std::get<QString>(parsed).contains(reason), qPrintable(std::get<QString>(parsed)));
    }

    // Versions as enclosure attributes or item elements; unusable items are left out, not fatal.
    void releasesAreReadFromItems() {
        const QByteArray document =
            "<rss version=\"2.0\" xmlns:u=\"urn:u\"><channel>"
            "<item><title>Two</title><link>https://x.example/2</link>"
            "<enclosure url=\"https://x.example/q-2.tgz\" length=\"10\" u:version=\"2.0\" "
            "u:sha256=\"" +
            QByteArray(64, 'A') +
            "\"/></item>"
            "<item><u:version>2.1</u:version><enclosure url=\"https://x.example/q-2.1.tgz\" "
            "length=\"5\"/></item>"
            "<item><u:version>3.0</u:version><enclosure url=\"https://x.example/q-3.tgz\" "
            "u:sha256=\"nothex\"/>"
            "</item>"
            "<item><u:version>beta</u:version><enclosure url=\"https://x.example/b.tgz\"/></item>"
            "</channel></rss>";
        const auto parsed = parseUpdateFeed(document);
        QVERIFY(std::holds_alternative<QList<UpdateRelease>>(parsed));
        const auto releases = std::get<QList<UpdateRelease>>(parsed);
        QCOMPARE(releases.size(), 2);
        QCOMPARE(releases[0].version, QStringLiteral("2.0"));
        QCOMPARE(releases[0].downloadPage, QUrl(QStringLiteral("https://x.example/2")));
        QCOMPARE(releases[0].length, 10);
        QCOMPARE(releases[0].sha256, QByteArray(64, 'a'));
        QCOMPARE(releases[1].downloadPage, releases[1].fileUrl); // no link: the file itself
        QCOMPARE(newestReleaseAfter(releases, QStringLiteral("1.9"))->version, QStringLiteral("2.1"));
        QVERIFY(!newestReleaseAfter(releases, QStringLiteral("2.1")));
    }

    void feedAddressComesFromTheBuildOrTheEnvironment_data() {
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("used");
        QTest::newRow("none") << ""
                              << ""
                              << "";
        QTest::newRow("build") << "https://updates.example/feed.xml"
                               << ""
                               << "https://updates.example/feed.xml";
        QTest::newRow("environment wins") << "https://updates.example/feed.xml"
                                          << "http://127.0.0.1:8123/feed.xml?channel=beta"
                                          << "http://127.0.0.1:8123/feed.xml?channel=beta";
        QTest::newRow("plain http elsewhere") << ""
                                              << "http://updates.example/feed.xml"
                                              << "";
        QTest::newRow("user info") << ""
                                   << "https://me:pw@updates.example/feed.xml"
                                   << "";
        QTest::newRow("not http") << "file:///tmp/feed.xml"
                                  << ""
                                  << "";
    }
    void feedAddressComesFromTheBuildOrTheEnvironment() {
        QFETCH(QString, builtIn);
        QFETCH(QString, environment);
        QFETCH(QString, used);
        QProcessEnvironment variables;
        if (!environment.isEmpty())
            variables.insert(QStringLiteral("QUORVEL_UPDATE_FEED_URL"), environment);
        QString refusal;
        QCOMPARE(UpdaterBridge::feedUrlFrom(builtIn, variables, &refusal).toString(), used);
        // An address given but not taken is refused with the reason, naming where it came from.
        if (used.isEmpty() && !environment.isEmpty())
            QCOMPARE(refusal,
                     QStringLiteral("The update feed address in QUORVEL_UPDATE_FEED_URL was refused: "
                                    "only an https address, or http to this computer, is accepted."));
        else if (used.isEmpty() && !builtIn.isEmpty())
            QVERIFY(refusal.startsWith(QStringLiteral("The update feed address of this build was refused")));
        else
            QVERIFY(refusal.isEmpty());
    }

    void withoutAFeedNothingCanBeChecked() {
        TempHome home;
        Preferences preferences(home.filePath(QStringLiteral("prefs.json")));
        UpdaterBridge::Options options;
        options.feedUrl = QUrl();
        UpdaterViewModel model(&preferences, options);
        QVERIFY(!model.canCheckForUpdates());
        QVERIFY(model.unavailableReason().has_value());
        model.updaterController()->checkForUpdates();
        QCOMPARE(model.updaterController()->phase(), UpdaterBridge::Phase::idle);
        QVERIFY(!model.lastCheckDate());
    }

    void checkAnswersByVersion_data() {
        QTest::addColumn<QStringList>("published");
        QTest::addColumn<QString>("offered"); // empty: up to date
        QTest::newRow("newer") << QStringList{"1.3.0", "1.5.0", "1.4.10"} << "1.5.0";
        QTest::newRow("equal") << QStringList{"1.4.2", "1.4.2.0"} << "";
        QTest::newRow("older") << QStringList{"1.4.1", "0.9"} << "";
        QTest::newRow("nothing published") << QStringList{} << "";
    }
    void checkAnswersByVersion() {
        QFETCH(QStringList, published);
        QFETCH(QString, offered);
        Setup s;
        QList<UpdateFeedServer::Item> items;
        for (const QString& version : published)
            items.append({version, "file of " + version.toUtf8()});
        s.feed.publish(items);
        s.feed.server.holdReplies("GET", "/feed.xml");
        QSignalSpy canCheck(s.updater.get(), &UpdaterBridge::canCheckForUpdatesChanged);
        QVERIFY(s.updater->canCheckForUpdates());
        s.updater->checkForUpdates();
        QTRY_COMPARE(s.feed.server.heldCount(), 1);
        QVERIFY(!s.updater->canCheckForUpdates()); // while it runs
        QCOMPARE(s.updater->phase(), UpdaterBridge::Phase::checking);
        s.updater->checkForUpdates(); // a second request while one runs starts nothing
        s.feed.server.releaseHeld();
        QTRY_VERIFY(s.updater->canCheckForUpdates());
        QCOMPARE(canCheck.size(), 2);
        QCOMPARE(s.feed.feedRequests(), 1);
        QCOMPARE(s.updater->lastUpdateCheckDate(), s.clock);
        if (offered.isEmpty()) {
            QCOMPARE(s.updater->phase(), UpdaterBridge::Phase::upToDate);
            QVERIFY(!s.updater->availableRelease());
        } else {
            QCOMPARE(s.updater->phase(), UpdaterBridge::Phase::available);
            QCOMPARE(s.updater->availableRelease()->version, offered);
            QCOMPARE(s.updater->availableRelease()->downloadPage, s.feed.url("/releases/" + offered));
        }
        QVERIFY(filesIn(s.downloads.path()).isEmpty()); // downloading was not asked for
    }

    void failuresAreTold_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("malformed feed") << QByteArray("<rss version=\"2.0\"><channel><item>") << 200
                                        << "The update feed could not be read: ";
        QTest::newRow("server error") << QByteArray("oops") << 503
                                      << "Could not check for updates: the server answered with status 503.";
    }
    void failuresAreTold() {
        QFETCH(QByteArray, document);
        QFETCH(int, status);
        QFETCH(QString, shown);
        Setup s;
        s.feed.serveFeed(document, status);
        QCoro::waitFor(s.updater->runCheck());
        QCOMPARE(s.updater->phase(), UpdaterBridge::Phase::failed);
        QVERIFY2(s.updater->failure().startsWith(shown), qPrintable(s.updater->failure()));
        QVERIFY(s.updater->canCheckForUpdates());
        QVERIFY(s.updater->lastUpdateCheckDate());
    }

    void unreachableFeedIsTold() {
        Setup s;
        UpdaterBridge::Options options;
        options.feedUrl = QUrl(QStringLiteral("http://127.0.0.1:9/feed.xml")); // nothing listens there
        UpdaterBridge updater(&s.preferences, options);
        QCoro::waitFor(updater.runCheck());
        QCOMPARE(updater.phase(), UpdaterBridge::Phase::failed);
        QVERIFY2(updater.failure().startsWith(QStringLiteral("Could not check for updates: ")),
                 qPrintable(updater.failure()));
    }

    // With automatic downloads on, the newer file lands in the download folder only once its size
    // and checksum match the feed's.
    void downloadsAreCheckedBeforeTheyAreKept_data() {
        QTest::addColumn<QByteArray>("sha256"); // empty: the file's own
        QTest::addColumn<qint64>("length");     // -1: the file's own
        QTest::addColumn<QString>("failure");   // empty: kept
        QTest::newRow("matching") << QByteArray() << qint64(-1) << "";
        QTest::newRow("no checksum given") << QByteArray("-") << qint64(-1) << "";
        QTest::newRow("checksum differs")
            << QByteArray(64, 'f') << qint64(-1) << "SHA-256 checksum does not match";
        QTest::newRow("shorter than said")
            << QByteArray() << qint64(4096) << "bytes where the feed says 4096";
        QTest::newRow("longer than said") << QByteArray() << qint64(10) << "larger than the feed says";
    }
    void downloadsAreCheckedBeforeTheyAreKept() {
        QFETCH(QByteArray, sha256);
        QFETCH(qint64, length);
        QFETCH(QString, failure);
        Setup s;
        const QByteArray file = QByteArray("release archive ").repeated(100);
        s.feed.publish({{QStringLiteral("2.0"), file, sha256, length}});
        s.updater->setAutomaticallyDownloadsUpdates(true);
        QCoro::waitFor(s.updater->runCheck());
        const QString expected = QDir(s.downloads.path()).filePath(UpdateFeedServer::fileName("2.0"));
        if (failure.isEmpty()) {
            QCOMPARE(s.updater->phase(), UpdaterBridge::Phase::downloaded);
            QCOMPARE(s.updater->downloadedFile(), expected);
            QFile kept(expected);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), file);
        } else {
            QCOMPARE(s.updater->phase(), UpdaterBridge::Phase::failed);
            QVERIFY2(s.updater->failure().startsWith(QStringLiteral("Quorvel 2.0 could not be downloaded: ")),
                     qPrintable(s.updater->failure()));
            QVERIFY2(s.updater->failure().contains(failure), qPrintable(s.updater->failure()));
            QCOMPARE(filesIn(s.downloads.path()), QStringList()); // nothing left behind, not even a part
            QVERIFY(s.updater->availableRelease());               // the page stays on offer
        }
        QVERIFY(s.updater->canCheckForUpdates());
    }

    // A second check finds its own verified file; a different file of that name is left alone.
    void earlierDownloadsAreReusedAndOthersKept() {
        Setup s;
        const QByteArray file("the real thing");
        s.feed.publish({{QStringLiteral("2.0"), file}});
        s.updater->setAutomaticallyDownloadsUpdates(true);
        const QString name = UpdateFeedServer::fileName("2.0");
        QFile mine(QDir(s.downloads.path()).filePath(name));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("a file of the user's own");
        mine.close();
        QCoro::waitFor(s.updater->runCheck());
        QCOMPARE(s.updater->downloadedFile(), QDir(s.downloads.path()).filePath("Quorvel-2.0 (2).tar.gz"));
        QCoro::waitFor(s.updater->runCheck());
        QCOMPARE(s.updater->downloadedFile(), QDir(s.downloads.path()).filePath("Quorvel-2.0 (2).tar.gz"));
        QCOMPARE(s.feed.server.requestsTo("GET", "/download/" + name.toUtf8()).size(), 1);
        QCOMPARE(filesIn(s.downloads.path()).size(), 2);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("a file of the user's own"));
    }

    void downloadsComeOnlyFromSecureAddresses() {
        Setup s;
        s.feed.serveFeed("<rss version=\"2.0\"><channel><item><version>2.0</version>"
                         "<enclosure url=\"http://downloads.example/Quorvel-2.0.tar.gz\" length=\"3\"/>"
                         "</item></channel></rss>");
        s.updater->setAutomaticallyDownloadsUpdates(true);
        QCoro::waitFor(s.updater->runCheck());
        QCOMPARE(s.updater->phase(), UpdaterBridge::Phase::failed);
        QVERIFY2(s.updater->failure().contains(QStringLiteral("not a secure (https) address")),
                 qPrintable(s.updater->failure()));
    }

    // The day is counted on the wall clock: a check falls due 24 hours after the last one, also
    // when those hours passed while the computer slept, and only while automatic checks are on.
    void dailyCheckFollowsTheWallClock() {
        Setup s(10);
        s.feed.publish({{QStringLiteral("1.4.2"), "same"}});
        s.preferences.setValue(QLatin1String(kLastUpdateCheckKey),
                               s.clock.addSecs(-23 * 3600).toString(Qt::ISODateWithMs));
        s.updater->setAutomaticallyChecksForUpdates(true);
        QTest::qWait(100); // several wakes: not due yet
        QCOMPARE(s.feed.feedRequests(), 0);

        s.clock = s.clock.addSecs(3600); // the machine slept through the hour
        QTRY_COMPARE(s.feed.feedRequests(), 1);
        QTRY_COMPARE(s.updater->phase(), UpdaterBridge::Phase::upToDate);
        QCOMPARE(s.updater->lastUpdateCheckDate(), s.clock);
        QTest::qWait(100);
        QCOMPARE(s.feed.feedRequests(), 1); // once a day, not once a wake

        s.updater->setAutomaticallyChecksForUpdates(false);
        s.clock = s.clock.addDays(3);
        QTest::qWait(100);
        QCOMPARE(s.feed.feedRequests(), 1);
        s.updater->setAutomaticallyChecksForUpdates(true);
        QTRY_COMPARE(s.feed.feedRequests(), 2);
    }

    // Found by the daily check, a newer version is announced (the app shows it in its window); a
    // check the user asked for is answered where they asked.
    void onlyChecksOfItsOwnAnnounceAFind() {
        Setup s(10);
        s.feed.publish({{QStringLiteral("3.0"), "new"}});
        QSignalSpy found(s.updater.get(), &UpdaterBridge::updateFoundByItself);
        QCoro::waitFor(s.updater->runCheck());
        QCOMPARE(found.size(), 0);
        s.clock = s.clock.addDays(2);
        s.updater->setAutomaticallyChecksForUpdates(true);
        QTRY_COMPARE(found.size(), 1);
    }
};

QUORVEL_TEST_MAIN(UpdaterTest)

} // namespace updater_test

#include "test_updater.moc"
