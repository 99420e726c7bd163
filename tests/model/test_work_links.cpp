#include "model/IssueWorkLink.h"
#include "model/MonitoredRepo.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QSet>
#include <QtTest>

namespace work_links_test {

using namespace quorvel;

class WorkLinksTest : public QObject {
    Q_OBJECT

private slots:
    void linkRoundTripWritesSecondsSince2001() {
        IssueWorkLink link{"acme/tools",
                           42,
                           "feat/42-crash",
                           "claude:abc",
                           QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC).addMSecs(250),
                           true,
                           "Crash on start"};
        const QJsonObject json = link.toJson();
        QCOMPARE(json.value("createdAt").toDouble(), 60.25);
        QCOMPARE(json.value("isSessionConfirmed"), QJsonValue(true));
        QCOMPARE(json.keys().size(), 7);
        QCOMPARE(IssueWorkLink::fromJson(json), link);

        // Through text as well: what the board actually stores.
        const QByteArray text = QJsonDocument(json).toJson();
        QCOMPARE(IssueWorkLink::fromJson(QJsonDocument::fromJson(text).object()), link);
    }

    void linkOptionalsAbsentOrNull() {
        const QJsonObject minimal{{"repoFullName", "acme/tools"},
                                  {"issueNumber", 7},
                                  {"createdAt", 0},
                                  {"isSessionConfirmed", false}};
        const auto link = IssueWorkLink::fromJson(minimal);
        QVERIFY(link);
        QVERIFY(!link->branchName && !link->sessionID && !link->issueTitle);
        QCOMPARE(link->createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(link->toJson(), minimal); // absent optionals are not written, not even as null

        QJsonObject withNulls = minimal;
        withNulls.insert("branchName", QJsonValue::Null);
        withNulls.insert("sessionID", QJsonValue::Null);
        withNulls.insert("issueTitle", QJsonValue::Null);
        QCOMPARE(IssueWorkLink::fromJson(withNulls), link);

        IssueWorkLink other = *link;
        other.branchName = "";
        QVERIFY(other != *link); // an empty branch is not an absent one
    }

    void invalidLinksFail_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no isSessionConfirmed") << "isSessionConfirmed" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no createdAt") << "createdAt" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("date as text") << "createdAt" << QJsonValue("2024-05-01T00:00:00Z");
        QTest::newRow("flag as number") << "isSessionConfirmed" << QJsonValue(1);
        QTest::newRow("number as text") << "issueNumber" << QJsonValue("7");
        QTest::newRow("branch as number") << "branchName" << QJsonValue(3);
        QTest::newRow("repo null") << "repoFullName" << QJsonValue(QJsonValue::Null);
    }

    void invalidLinksFail() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json{{"repoFullName", "acme/tools"},
                         {"issueNumber", 7},
                         {"createdAt", 10},
                         {"isSessionConfirmed", false}};
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        QString error;
        QVERIFY(!IssueWorkLink::fromJson(json, &error));
        QVERIFY2(error.contains(key), qPrintable(error));
    }

    void repoFullName_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalizedRemote");
        QTest::addColumn<QString>("fullName");
        QTest::newRow("owner and name win") << "acme"
                                            << "tools"
                                            << "x/other/thing"
                                            << "acme/tools";
        QTest::newRow("from the remote") << ""
                                         << "tools"
                                         << "x/acme/tools"
                                         << "acme/tools";
        QTest::newRow("trailing slash") << ""
                                        << ""
                                        << "x/acme/tools/"
                                        << "acme/tools";
        QTest::newRow("doubled slashes") << ""
                                         << ""
                                         << "github.com//acme//tools"
                                         << "acme/tools";
        QTest::newRow("one part") << ""
                                  << ""
                                  << "tools"
                                  << "tools";
        QTest::newRow("only slashes") << ""
                                      << "name"
                                      << "///"
                                      << "";
        QTest::newRow("no name") << "acme"
                                 << ""
                                 << ""
                                 << "";
        QTest::newRow("name alone") << ""
                                    << "tools"
                                    << ""
                                    << "tools";
    }

    void repoFullName() {
        QFETCH(QString, owner);
        QFETCH(QString, name);
        QFETCH(QString, normalizedRemote);
        QFETCH(QString, fullName);
        MonitoredRepo repo;
        repo.owner = owner;
        repo.name = name;
        repo.normalizedRemote = normalizedRemote;
        QCOMPARE(repo.fullName(), fullName);
    }

    void repoDisplayName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("name") << "tools"
                              << "/home/me/src/app"
                              << "tools";
        QTest::newRow("folder, trailing slash") << ""
                                                << "/home/me/src/app/"
                                                << "app";
        QTest::newRow("folder") << ""
                                << "/home/me/src/app"
                                << "app";
        QTest::newRow("root") << ""
                              << "/"
                              << "/";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "Unknown";
    }

    void repoDisplayName() {
        QFETCH(QString, name);
        QFETCH(QString, localPath);
        QFETCH(QString, displayName);
        MonitoredRepo repo;
        repo.name = name;
        repo.localPath = localPath;
        QCOMPARE(repo.displayName(), displayName);
    }

    void newRepoDefaultsAndIdentity() {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        MonitoredRepo first;
        const QDateTime after = QDateTime::currentDateTimeUtc();
        QCOMPARE(first.linkMethodRaw, QString("manual"));
        QVERIFY(first.owner.isEmpty() && first.lastValidationError.isEmpty() && first.colorHex.isEmpty());
        QVERIFY(first.linkedAt >= before && first.linkedAt <= after);

        MonitoredRepo second;
        second.linkedAt = first.linkedAt;
        QVERIFY(second.sameFields(first));
        QVERIFY(second != first); // same fields, different records
        MonitoredRepo sameRecord = first;
        sameRecord.colorHex = "#FF0000";
        QCOMPARE(sameRecord, first); // a changed copy still denotes the same record
        QCOMPARE(qHash(sameRecord), qHash(first));
        QCOMPARE((QSet<MonitoredRepo>{first, second, sameRecord}).size(), 2);

        QStringList names;
        for (const MonitoredRepoField& field : monitoredRepoSchema())
            names << field.name;
        QCOMPARE(names,
                 (QStringList{"owner", "name", "localPath", "remoteURL", "normalizedRemote", "defaultBranch",
                              "linkedAt", "linkMethodRaw", "lastValidationError", "colorHex"}));
    }
};

QUORVEL_TEST_GUILESS_MAIN(WorkLinksTest)

} // namespace work_links_test

#include "test_work_links.moc"
