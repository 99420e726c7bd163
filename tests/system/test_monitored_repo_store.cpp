#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/MonitoredRepoStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace monitored_repo_store_test {

using namespace quorvel;

MonitoredRepo makeRepo(const QString& owner, const QString& name) {
    MonitoredRepo repo;
    repo.owner = owner;
    repo.name = name;
    repo.localPath = QStringLiteral("/home/me/src/") + name;
    repo.remoteURL = QStringLiteral("git@github.com:%1/%2.git").arg(owner, name);
    repo.normalizedRemote = QStringLiteral("github.com/%1/%2").arg(owner, name);
    repo.defaultBranch = QStringLiteral("main");
    repo.linkMethodRaw = QStringLiteral("detectedFromLocal");
    return repo;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs one statement on the file through a connection of its own.
QStringList rawQuery(const QString& path, const QString& statement) {
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement)) {
                while (query.next())
                    rows << query.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase("raw");
    return rows;
}

class MonitoredRepoStoreTest : public QObject {
    Q_OBJECT

private slots:
    void storesAndReadsBackAfterReopening() {
        test::TempHome home;
        const QString path = MonitoredRepoStore::defaultFilePath();
        QCOMPARE(path, QDir::cleanPath(home.path() + "/../data/tavrik/Quorvel/Quorvel.sqlite"));

        MonitoredRepo tools = makeRepo("acme", "tools");
        tools.linkedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15, 123), Qt::UTC);
        // Text that would change a statement built by concatenation.
        MonitoredRepo tricky = makeRepo("o'brien", "x\"); DROP TABLE monitored_repo; --");
        tricky.lastValidationError = "No git remote named origin found.";
        tricky.colorHex = "#FF8800";
        MonitoredRepo gone = makeRepo("acme", "gone");
        {
            MonitoredRepoStore store;
            QVERIFY(!store.open());
            QVERIFY(store.repos().isEmpty());
            QSignalSpy changes(&store, &MonitoredRepoStore::reposChanged);
            QVERIFY(!store.insert(tools));
            QVERIFY(!store.insert(tricky));
            QVERIFY(!store.insert(gone));
            QCOMPARE(changes.count(), 3);

            tools.colorHex = "#112233";
            tools.defaultBranch = "develop";
            QVERIFY(!store.update(tools));
            QCOMPARE(changes.count(), 4);
            QVERIFY(!store.update(tools)); // nothing changed: no write, no signal
            QCOMPARE(changes.count(), 4);

            QVERIFY(!store.remove(gone.id));
            QCOMPARE(changes.count(), 5);
            QVERIFY(!store.remove(gone.id)); // already gone
            QCOMPARE(changes.count(), 5);
            QCOMPARE(store.repos(), (QList<MonitoredRepo>{tools, tricky}));
        }

        MonitoredRepoStore reopened(path);
        QVERIFY(!reopened.open());
        QCOMPARE(reopened.repos().size(), 2);
        QCOMPARE(reopened.repos()[0], tools); // the same records, in insertion order
        QCOMPARE(reopened.repos()[1], tricky);
        QVERIFY(reopened.repos()[0].sameFields(tools));
        QVERIFY(reopened.repos()[1].sameFields(tricky));
        QCOMPARE(reopened.repo(tricky.id)->name, tricky.name);
        QVERIFY(!reopened.repo(gone.id));
        QCOMPARE(rawQuery(path, "SELECT version FROM schema_version"), QStringList{"1.0.0"});
    }

    void twoRecordsForTheSameRepositoryStayApart() {
        test::TempHome home;
        MonitoredRepoStore store;
        QVERIFY(!store.open());
        MonitoredRepo first = makeRepo("acme", "tools");
        MonitoredRepo second = first;
        second.id = QUuid::createUuid();
        QVERIFY(!store.insert(first));
        QVERIFY(!store.insert(second));
        QCOMPARE(store.repos().size(), 2);

        // The same record twice is refused.
        const auto duplicate = store.insert(first);
        QVERIFY(duplicate);
        QCOMPARE(duplicate->kind(), MonitoredRepoStoreError::Kind::queryFailed);
        QCOMPARE(store.repos().size(), 2);

        const auto unknown = store.update(makeRepo("acme", "other"));
        QVERIFY(unknown);
        QCOMPARE(unknown->kind(), MonitoredRepoStoreError::Kind::recordNotFound);
    }

    void unusableFilesAreReportedAndLeftAlone_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<MonitoredRepoStoreError::Kind>("kind");
        QTest::newRow("text") << QByteArray("{\"repos\": []}\n")
                              << MonitoredRepoStoreError::Kind::notADatabase;
        QTest::newRow("corrupt after the header")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xAB')
            << MonitoredRepoStoreError::Kind::notADatabase;
    }

    void unusableFilesAreReportedAndLeftAlone() {
        QFETCH(QByteArray, contents);
        QFETCH(MonitoredRepoStoreError::Kind, kind);
        test::TempHome home;
        const QString path = MonitoredRepoStore::defaultFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        MonitoredRepoStore store;
        const auto error = store.open();
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        QVERIFY2(error->description().contains(path), qPrintable(error->description()));
        QVERIFY(!store.isOpen());
        QVERIFY(store.insert(makeRepo("a", "b"))); // a store that did not open writes nothing
        QCOMPARE(readAll(path), contents);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"Quorvel.sqlite"});
    }

    void otherSchemaVersionIsRefused() {
        test::TempHome home;
        const QString path = MonitoredRepoStore::defaultFilePath();
        {
            MonitoredRepoStore store;
            QVERIFY(!store.open());
            QVERIFY(!store.insert(makeRepo("acme", "tools")));
        }
        rawQuery(path, "UPDATE schema_version SET version = '2.0.0'");
        const QByteArray before = readAll(path);

        MonitoredRepoStore store;
        const auto error = store.open();
        QVERIFY(error);
        QCOMPARE(error->kind(), MonitoredRepoStoreError::Kind::unsupportedSchema);
        QVERIFY2(error->description().contains("2.0.0"), qPrintable(error->description()));
        QCOMPARE(readAll(path), before);
    }

    // A file another program holds locked: a change fails at once with the reason, instead of
    // waiting on the GUI thread for the lock, and goes through once the lock is gone. Opening such
    // a file at start fails the same way.
    void aLockedFileFailsAtOnce() {
        test::TempHome home;
        const QString path = home.filePath("locked.sqlite");
        MonitoredRepoStore store(path);
        QCOMPARE(store.open(), std::nullopt);
        QCOMPARE(store.insert(makeRepo("octo", "one")), std::nullopt);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            QElapsedTimer timer;
            timer.start();
            const auto error = store.insert(makeRepo("octo", "two"));
            QVERIFY(error);
            QVERIFY2(error->description().contains("locked"), qPrintable(error->description()));
            MonitoredRepoStore atStart(path);
            const auto openError = atStart.open();
            QVERIFY(openError);
            QVERIFY2(openError->description().contains("locked"), qPrintable(openError->description()));
            // Qt's default would have waited five seconds for each.
            QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
            QCOMPARE(store.repos().size(), 1);
            QVERIFY(lock.exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("locker");
        QCOMPARE(store.insert(makeRepo("octo", "two")), std::nullopt);
        QCOMPARE(store.repos().size(), 2);
    }

    void folderThatCannotBeMade() {
        test::TempHome home;
        const QString blocker = home.write("not-a-folder", "x");
        MonitoredRepoStore store(blocker + "/tavrik/Quorvel/Quorvel.sqlite");
        const auto error = store.open();
        QVERIFY(error);
        QCOMPARE(error->kind(), MonitoredRepoStoreError::Kind::cannotCreateFolder);
    }
};

QUORVEL_TEST_GUILESS_MAIN(MonitoredRepoStoreTest)

} // namespace monitored_repo_store_test

#include "test_monitored_repo_store.moc"
