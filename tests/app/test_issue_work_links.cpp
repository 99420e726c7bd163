#include "app/IssueWorkLinkStore.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/DateCoding.h"
#include "support/TestMain.h"
#include "system/Preferences.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace issue_work_links_test {

using namespace quorvel;

// Issue work links as stored in a real preferences file: loading, the two migrations, one store
// shared by every board window, and auto-linking.
class IssueWorkLinksTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    // The preferences file as another process would see it.
    QJsonObject fileContents() {
        Preferences(m_path).sync();
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static QJsonObject linkJson(const QString& repo, qint64 number, const QJsonValue& session) {
        QJsonObject o{{"repoFullName", repo},
                      {"issueNumber", number},
                      {"createdAt", 700000000.5},
                      {"isSessionConfirmed", false},
                      {"branchName", "feat/" + QString::number(number)}};
        if (!session.isUndefined())
            o.insert("sessionID", session);
        return o;
    }

private slots:
    void init() {
        static int n = 0;
        m_path = m_dir.filePath(QStringLiteral("prefs-%1.json").arg(++n));
    }

    void sessionValuesBecomeSessionKeys_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QJsonValue>("loaded");
        QTest::newRow("bare id") << QJsonValue("abc-123") << QJsonValue("claude:abc-123");
        QTest::newRow("codex key kept") << QJsonValue("codex:xyz") << QJsonValue("codex:xyz");
        QTest::newRow("unknown prefix") << QJsonValue("gpt:xyz") << QJsonValue("claude:gpt:xyz");
        QTest::newRow("provider without id") << QJsonValue("codex:") << QJsonValue("claude:codex:");
        QTest::newRow("no session") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined);
    }

    void sessionValuesBecomeSessionKeys() {
        QFETCH(QJsonValue, stored);
        QFETCH(QJsonValue, loaded);
        {
            Preferences prefs(m_path);
            prefs.setValue(QStringLiteral("issueWorkLinks"),
                           QJsonObject{{"octo/app#4", linkJson("octo/app", 4, stored)}}.toVariantMap());
        }
        Preferences prefs(m_path);
        IssueWorkLinkStore store(&prefs);
        const auto link = store.workLink(QStringLiteral("octo/app"), 4);
        QVERIFY(link);
        QCOMPARE(link->sessionID.has_value(), !loaded.isUndefined());
        if (link->sessionID)
            QCOMPARE(*link->sessionID, loaded.toString());
        QCOMPARE(link->createdAt, fromReferenceSeconds(700000000.5));
        // What is on disk is the migrated form.
        const QJsonObject onDisk = fileContents()["issueWorkLinks"].toObject()["octo/app#4"].toObject();
        QCOMPARE(onDisk["sessionID"], loaded);
        QCOMPARE(onDisk["createdAt"].toDouble(), 700000000.5);
    }

    void legacyLinksAreMigratedAndMergedWithCurrentOnes() {
        {
            Preferences prefs(m_path);
            prefs.setValue(
                QStringLiteral("issueSessionLinks"),
                QJsonObject{{"octo/app", QJsonObject{{"7", "legacy-7"}, {"9", "legacy-9"}}}}.toVariantMap());
            // A current link for issue 9 wins over the legacy one.
            prefs.setValue(QStringLiteral("issueWorkLinks"),
                           QJsonObject{{"octo/app#9", linkJson("octo/app", 9, "codex:now")}}.toVariantMap());
        }
        Preferences prefs(m_path);
        IssueWorkLinkStore store(&prefs);
        QVERIFY(!prefs.contains(QStringLiteral("issueSessionLinks")));
        const auto migrated = store.workLink(QStringLiteral("octo/app"), 7);
        QVERIFY(migrated);
        QCOMPARE(migrated->branchName, QStringLiteral("feat/7-migrated"));
        QCOMPARE(migrated->sessionID, QStringLiteral("claude:legacy-7"));
        QVERIFY(!migrated->isSessionConfirmed);
        QVERIFY(!migrated->issueTitle);
        QCOMPARE(migrated->createdAt.date(), QDate(1, 1, 1));
        QCOMPARE(store.workLink(QStringLiteral("octo/app"), 9)->sessionID, QStringLiteral("codex:now"));
        QCOMPARE(fileContents()["issueWorkLinks"].toObject().keys(),
                 (QStringList{"octo/app#7", "octo/app#9"}));
    }

    void emptyLegacyIsRemovedWithoutWriting() {
        {
            Preferences prefs(m_path);
            prefs.setValue(QStringLiteral("issueSessionLinks"), QVariantMap{});
        }
        Preferences prefs(m_path);
        IssueWorkLinkStore store(&prefs);
        QVERIFY(!prefs.contains(QStringLiteral("issueSessionLinks")));
        QVERIFY(!prefs.contains(QStringLiteral("issueWorkLinks")));
    }

    void undecodableLegacyStaysForALaterTry() {
        {
            Preferences prefs(m_path);
            prefs.setValue(QStringLiteral("issueSessionLinks"),
                           QJsonObject{{"octo/app", QJsonObject{{"seven", "x"}}}}.toVariantMap());
        }
        Preferences prefs(m_path);
        IssueWorkLinkStore store(&prefs);
        QVERIFY(prefs.contains(QStringLiteral("issueSessionLinks")));
        QVERIFY(store.links().isEmpty());
    }

    void anUndecodableLinkIsKeptAsideByItself() {
        const QJsonObject good = linkJson("octo/app", 1, "claude:s1");
        const QJsonObject missingFields{{"repoFullName", "octo/app"}};
        const QJsonObject stored{
            {"octo/app#1", good}, {"octo/app#2", missingFields}, {"octo/app#3", QJsonValue("not an object")}};
        {
            Preferences prefs(m_path);
            prefs.setValue(QStringLiteral("issueWorkLinks"), stored.toVariantMap());
        }
        Preferences prefs(m_path);
        auto store = std::make_unique<IssueWorkLinkStore>(&prefs);
        QCOMPARE(store->links().keys(), QStringList{"octo/app#1"});
        QCOMPARE(store->links().value("octo/app#1").sessionID, QString("claude:s1"));
        const auto backup = [&] {
            QFile file(store->unreadableEntriesBackupPath());
            return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                                  : QJsonObject();
        };
        QCOMPARE(backup(), (QJsonObject{{"octo/app#2", missingFields}, {"octo/app#3", "not an object"}}));
        QVERIFY(!QFile::exists(store->unreadableBackupPath()));

        // Saves keep the unreadable entries as they were, until a link takes their key.
        IssueWorkLink fresh = *IssueWorkLink::fromJson(linkJson("octo/app", 4, "claude:s4"));
        store->setLink("octo/app#4", fresh);
        QJsonObject links = fileContents()["issueWorkLinks"].toObject();
        QCOMPARE(links.keys(), (QStringList{"octo/app#1", "octo/app#2", "octo/app#3", "octo/app#4"}));
        QCOMPARE(links["octo/app#2"].toObject(), missingFields);
        fresh.issueNumber = 2;
        store->setLink("octo/app#2", fresh);
        store->setLinks({{"octo/app#1", store->links().value("octo/app#1")}});
        links = fileContents()["issueWorkLinks"].toObject();
        QCOMPARE(links.keys(), (QStringList{"octo/app#1", "octo/app#3"}));

        // A later start adds to what was kept aside before.
        store.reset();
        prefs.setValue(QStringLiteral("issueWorkLinks"),
                       QJsonObject{{"octo/app#5", QJsonObject{{"issueNumber", "five"}}}}.toVariantMap());
        store = std::make_unique<IssueWorkLinkStore>(&prefs);
        QVERIFY(store->links().isEmpty());
        QCOMPARE(backup().keys(), (QStringList{"octo/app#2", "octo/app#3", "octo/app#5"}));
    }

    void aStoredValueThatIsNoObjectIsKeptAside() {
        {
            Preferences prefs(m_path);
            prefs.setValue(QStringLiteral("issueWorkLinks"), QStringLiteral("{ cut short"));
        }
        Preferences prefs(m_path);
        IssueWorkLinkStore store(&prefs);
        QVERIFY(store.links().isEmpty());
        QFile backup(store.unreadableBackupPath());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), QByteArray("{ cut short"));
    }

    void everyWindowSeesTheSameLinks() {
        Preferences prefs(m_path);
        IssueWorkLinkStore store(&prefs);
        QuorvelBoardViewModel first(&store);
        QuorvelBoardViewModel second(&store);
        QSignalSpy secondSaw(&second, &QuorvelBoardViewModel::issueWorkLinksChanged);

        GitHubIssue a;
        a.number = 1;
        GitHubIssue b;
        b.number = 2;
        first.startSession(a, QStringLiteral("octo/app"), QStringLiteral("/p"), Provider::claude);
        second.startSession(b, QStringLiteral("octo/app"), QStringLiteral("/p"), Provider::claude);
        QVERIFY(secondSaw.count() >= 2);
        QVERIFY(first.workLink(QStringLiteral("octo/app"), 2));
        QCOMPARE(fileContents()["issueWorkLinks"].toObject().keys(),
                 (QStringList{"octo/app#1", "octo/app#2"}));
    }

    void assigningTheSameLinksStillWrites() {
        Preferences prefs(m_path);
        IssueWorkLinkStore store(&prefs);
        QuorvelBoardViewModel model(&store);
        QSignalSpy changed(&model, &QuorvelBoardViewModel::issueWorkLinksChanged);
        model.setIssueWorkLinks({});
        QVERIFY(prefs.contains(QStringLiteral("issueWorkLinks")));
        QCOMPARE(changed.count(), 0);
    }

    void autoLinkCreatesMissingLinksOnly() {
        Preferences prefs(m_path);
        IssueWorkLinkStore store(&prefs);
        QuorvelBoardViewModel model(&store);

        auto issue = [](qint64 number, const QString& title) {
            GitHubIssue i;
            i.number = number;
            i.title = title;
            return i;
        };
        AgentSession mine;
        mine.id = QStringLiteral("s1");
        mine.projectPath = QStringLiteral("/a");
        Project a{QStringLiteral("a"), QStringLiteral("/a"), {mine}, {}};
        Project b{QStringLiteral("b"), QStringLiteral("/b"), {}, {}};
        Project c{QStringLiteral("c"), QStringLiteral("/c"), {}, {}};
        Project d{QStringLiteral("d"), QStringLiteral("/d"), {}, {}};
        QHash<QString, ProjectLink> links;
        links.insert(QStringLiteral("/a"),
                     ProjectLink{QStringLiteral("feat/1-x"), issue(1, QStringLiteral("One")), {}});
        links.insert(QStringLiteral("/b"),
                     ProjectLink{QStringLiteral("feat/2-y"), issue(2, QStringLiteral("Two")), {}});
        links.insert(QStringLiteral("/c"), ProjectLink{QStringLiteral("main"), std::nullopt, {}});
        links.insert(QStringLiteral("/d"),
                     ProjectLink{QStringLiteral("feat/3"), issue(3, QStringLiteral("Three")), {}});

        IssueWorkLink existing;
        existing.repoFullName = QStringLiteral("octo/d");
        existing.issueNumber = 3;
        existing.branchName = QStringLiteral("older");
        existing.createdAt = QDateTime::currentDateTimeUtc();
        store.setLink(QStringLiteral("octo/d#3"), existing);

        model.selectSession(mine, false);
        model.autoLinkSessions({a, b, c, d}, links, [](const Project& p) -> std::optional<QString> {
            return QStringLiteral("octo/") + p.id;
        });

        const auto linkA = model.workLink(QStringLiteral("octo/a"), 1);
        QVERIFY(linkA);
        QCOMPARE(linkA->branchName, QStringLiteral("feat/1-x"));
        QCOMPARE(linkA->issueTitle, QStringLiteral("One"));
        QCOMPARE(linkA->sessionID, QStringLiteral("claude:s1"));
        QVERIFY(linkA->isSessionConfirmed);
        // The selected session belongs to /a, not /b: /b's link gets no session.
        const auto linkB = model.workLink(QStringLiteral("octo/b"), 2);
        QVERIFY(linkB);
        QVERIFY(!linkB->sessionID);
        QVERIFY(!linkB->isSessionConfirmed);
        QCOMPARE(store.links().size(), 3);
        QCOMPARE(model.workLink(QStringLiteral("octo/d"), 3)->branchName, QStringLiteral("older"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(IssueWorkLinksTest)

} // namespace issue_work_links_test

#include "test_issue_work_links.moc"
