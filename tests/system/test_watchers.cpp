#include "support/TestMain.h"
#include "system/DirectoryWatcher.h"
#include "system/FileWatcher.h"
#include "system/InotifyHub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace watchers_test {

using namespace quorvel;

void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Append) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | mode), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every watcher shares one inotify queue, read in order. Once a change made after some others
// has been delivered to this watcher (latency a little above the watchers under test), every
// earlier change has been delivered too, so "no call" can be checked without sleeping.
class Sentinel {
public:
    Sentinel()
        : m_watcher(m_dir.path(), 0.05, [this] { ++m_calls; }) {}
    bool flush() {
        const int before = m_calls;
        QFile file(m_dir.filePath(QString::number(before)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
        return QTest::qWaitFor([&] { return m_calls > before; }, 5000);
    }

private:
    QTemporaryDir m_dir;
    int m_calls = 0;
    DirectoryWatcher m_watcher;
};

int kernelWatches() {
    InotifyHub* hub = InotifyHub::instance();
    return hub ? hub->watchCount() : -1;
}

class WatchersTest : public QObject {
    Q_OBJECT

private slots:
    void fileWatcherOnMissingFileIsNoneAndLeavesNothingBehind() {
        QTemporaryDir dir;
        Sentinel sentinel;
        const int before = kernelWatches();
        int calls = 0;
        auto watcher =
            FileWatcher::create(dir.filePath("missing.jsonl"), FileWatcher::Write, [&] { ++calls; });
        QVERIFY(!watcher);
        QCOMPARE(kernelWatches(), before);
        // Creating the file later is not noticed: nothing is watching.
        writeFile(dir.filePath("missing.jsonl"), "x\n");
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 0);
    }

    void fileWatcherReportsWritesOnlyForItsMask() {
        QTemporaryDir dir;
        const QString path = dir.filePath("events.jsonl");
        writeFile(path, "");
        Sentinel sentinel;
        int calls = 0;
        auto watcher = FileWatcher::create(path, FileWatcher::Write, [&] { ++calls; });
        QVERIFY(watcher);

        // Attribute changes are outside the mask.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 0);

        for (int i = 0; i < 20; ++i)
            writeFile(path, "{\"event\":\"stop\"}\n");
        QTRY_VERIFY(calls >= 1);
        // Coalescing is allowed, one call per write is not promised, but never more calls than writes.
        QVERIFY(sentinel.flush());
        QVERIFY(calls <= 20);

        auto attributes = FileWatcher::create(path, FileWatcher::Attribute, [&] { calls += 100; });
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QTRY_VERIFY(calls >= 100);
    }

    void fileWatcherFollowsAReplacedFile_data() {
        QTest::addColumn<bool>("atomicRename");
        QTest::newRow("renamed over") << true;
        QTest::newRow("deleted and created again") << false;
    }

    void fileWatcherFollowsAReplacedFile() {
        QFETCH(bool, atomicRename);
        QTemporaryDir dir;
        const QString path = dir.filePath("events.jsonl");
        writeFile(path, "old line\n");
        int calls = 0;
        auto watcher = FileWatcher::create(path, FileWatcher::Write, [&] { ++calls; });
        QVERIFY(watcher);

        if (atomicRename) {
            writeFile(dir.filePath("events.tmp"), "new\n");
            QVERIFY(::rename(QFile::encodeName(dir.filePath("events.tmp")).constData(),
                             QFile::encodeName(path).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(path));
            writeFile(path, "");
        }
        // The replacement itself is a change: the reader's offset no longer fits the file.
        QTRY_VERIFY(calls >= 1);

        // Writes to the new file are seen: the watcher moved to it.
        const int afterReplace = calls;
        writeFile(path, "appended\n");
        QTRY_VERIFY(calls > afterReplace);
    }

    void fileWatcherStopsWhenDestroyedEvenFromItsHandler() {
        QTemporaryDir dir;
        const QString path = dir.filePath("f");
        writeFile(path, "");
        Sentinel sentinel;
        const int before = kernelWatches();

        int calls = 0;
        std::unique_ptr<FileWatcher> watcher;
        watcher = FileWatcher::create(path, FileWatcher::Write, [&] {
            ++calls;
            watcher.reset(); // the owner drops it from inside the call
        });
        QVERIFY(watcher);
        writeFile(path, "a");
        QTRY_COMPARE(calls, 1);
        QVERIFY(!watcher);
        QCOMPARE(kernelWatches(), before);

        writeFile(path, "b");
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 1);
    }

    void directoryWatcherSeesTheWholeTreeIncludingNewFolders() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("existing/deep"));
        int calls = 0;
        DirectoryWatcher watcher(dir.path(), 0.01, [&] { ++calls; });
        QVERIFY(watcher.isRunning());
        QTRY_VERIFY(watcher.isReady()); // the folders below are listed off the main thread

        writeFile(dir.filePath("existing/deep/a.jsonl"), "x");
        QTRY_COMPARE(calls, 1);

        // A folder made after the start (with one inside it) is watched as well.
        QVERIFY(QDir(dir.path()).mkpath("later/inner"));
        QTRY_COMPARE(calls, 2);
        writeFile(dir.filePath("later/inner/b.jsonl"), "y");
        QTRY_COMPARE(calls, 3);

        // A folder renamed inside the tree keeps being watched under its new name.
        QVERIFY(QDir(dir.path()).rename("later", "renamed"));
        QTRY_COMPARE(calls, 4);
        QVERIFY(QDir(dir.path()).mkpath("renamed/inner/newest"));
        QTRY_COMPARE(calls, 5);
        writeFile(dir.filePath("renamed/inner/newest/c"), "z");
        QTRY_COMPARE(calls, 6);
    }

    void aDepthLimitWatchesTheFolderAndItsDirectEntriesOnly() {
        QTemporaryDir dir;
        for (int i = 0; i < 40; ++i)
            QVERIFY(QDir(dir.path()).mkpath(QString("tree/node_modules/p%1/lib/deep").arg(i)));
        Sentinel sentinel;
        const int before = kernelWatches();
        int calls = 0;
        DirectoryWatcher watcher(dir.path(), 0.01, 1, [&] { ++calls; });
        QVERIFY(watcher.isRunning());
        QCOMPARE(kernelWatches(), before + 1); // the folder at once,
        QTRY_VERIFY(watcher.isReady());
        QCOMPARE(kernelWatches(), before + 2); // "tree" once listed

        // Deeper down nothing is seen; in the folder and its direct entries everything is.
        writeFile(dir.filePath("tree/node_modules/p3/lib/built.js"), "x");
        QVERIFY(QDir(dir.path()).mkpath("tree/node_modules/new"));
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 0);
        writeFile(dir.filePath("tree/.git"), "gitdir: elsewhere");
        QTRY_COMPARE(calls, 1);

        // A new entry is watched, its own folders not.
        QVERIFY(QDir(dir.path()).mkpath("second/inner"));
        QTRY_COMPARE(calls, 2);
        QCOMPARE(kernelWatches(), before + 3);
        writeFile(dir.filePath("second/inner/file"), "x");
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 2);
        writeFile(dir.filePath("second/file"), "x");
        QTRY_COMPARE(calls, 3);

        // Renamed, an entry stays watched at its depth.
        QVERIFY(QDir(dir.path()).rename("second", "third"));
        QTRY_COMPARE(calls, 4);
        QCOMPARE(kernelWatches(), before + 3);
        writeFile(dir.filePath("third/file2"), "x");
        QTRY_COMPARE(calls, 5);
    }

    void directoryWatcherCoalescesABatchAndIgnoresEarlierChanges() {
        QTemporaryDir dir;
        writeFile(dir.filePath("before"), "made before the watcher");
        Sentinel sentinel;
        int calls = 0;
        DirectoryWatcher watcher(dir.path(), 0.2, [&] { ++calls; });
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 0);

        for (int i = 0; i < 10; ++i)
            writeFile(dir.filePath(QString("f%1").arg(i)), "x");
        QVERIFY(QFile::remove(dir.filePath("before")));
        QTRY_COMPARE(calls, 1);
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 1);
    }

    void stopEndsTheWatchAndReleasesSharedWatchesOnlyWhenUnused() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        Sentinel sentinel;
        const int before = kernelWatches();

        int outerCalls = 0;
        int innerCalls = 0;
        auto outer = std::make_unique<DirectoryWatcher>(dir.path(), 0.0, [&] { ++outerCalls; });
        DirectoryWatcher inner(dir.filePath("sub"), 0.0, [&] { ++innerCalls; });
        QTRY_VERIFY(outer->isReady() && inner.isReady());
        QCOMPARE(kernelWatches(), before + 2); // "sub" is one kernel watch held by both

        outer->stop();
        outer->stop(); // a second stop does nothing
        QVERIFY(!outer->isRunning());
        writeFile(dir.filePath("sub/x"), "x");
        QTRY_COMPARE(innerCalls, 1); // the shared watch survived the other's stop
        QVERIFY(sentinel.flush());
        QCOMPARE(outerCalls, 0);

        outer.reset(); // releasing after stop does nothing more
        QCOMPARE(kernelWatches(), before + 1);
        inner.stop();
        QCOMPARE(kernelWatches(), before);
    }

    void destroyingAWatcherDropsItsPendingBatch() {
        QTemporaryDir dir;
        Sentinel sentinel;
        int calls = 0;
        auto watcher = std::make_unique<DirectoryWatcher>(dir.path(), 0.0, [&] { ++calls; });
        writeFile(dir.filePath("x"), "x");
        // Let the change reach the watcher's latency timer or its scheduled call, then drop it.
        QCoreApplication::processEvents();
        watcher.reset();
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 0);
    }

    void directoryWatcherOnMissingFolderIsInert() {
        QTemporaryDir dir;
        Sentinel sentinel;
        int calls = 0;
        DirectoryWatcher watcher(dir.filePath("nope"), 0.0, [&] { ++calls; });
        QVERIFY(!watcher.isRunning());
        watcher.stop();
        QVERIFY(QDir(dir.path()).mkpath("nope"));
        writeFile(dir.filePath("nope/x"), "x");
        QVERIFY(sentinel.flush());
        QCOMPARE(calls, 0);
    }
};

QUORVEL_TEST_GUILESS_MAIN(WatchersTest)

} // namespace watchers_test

#include "test_watchers.moc"
