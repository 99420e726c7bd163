#include "support/FullFilesystem.h"
#include "support/TestMain.h"
#include "system/AtomicFileWrite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace atomic_file_write_test {

using namespace quorvel;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writePlain(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What another program saving the file does: a new file renamed over it.
void saveAsAnEditorDoes(const QString& path, const QByteArray& bytes) {
    writePlain(path + ".editor-tmp", bytes);
    QVERIFY(::rename(QFile::encodeName(path + ".editor-tmp").constData(),
                     QFile::encodeName(path).constData()) == 0);
}

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The one way the app replaces a file: whole or not at all, the old file kept on any failure, and a
// file someone else changed meanwhile never written over.
class AtomicFileWriteTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setBeforeReplaceHookForTests({}); }

    // A full disk shows in the buffered write of a large content and only at the flush of a small
    // one; either way the old file stays whole, the reason is given and no temporary file is left.
    void aFullDiskKeepsTheOldFile_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("small, fails at the flush") << qsizetype(100);
        QTest::newRow("larger than Qt's buffer") << qsizetype(300 * 1024);
    }

    void aFullDiskKeepsTheOldFile() {
        QFETCH(qsizetype, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        test::FullFilesystem disk(dir.path());
        const QString path = dir.filePath("settings.json");
        const QByteArray old = "{\"model\": \"opus\"}\n";
        writePlain(path, old);
        disk.fill();

        const auto failure = writeFileAtomically(path, QByteArray(size, 'x'));
        QVERIFY(failure);
        QVERIFY2(failure->contains(disk.isTmpfs() ? "No space left on device" : "File too large"),
                 qPrintable(*failure));
        QCOMPARE(readAll(path), old);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".filler");
        QCOMPARE(left, QStringList{"settings.json"});

        // With room again the same write goes through.
        disk.free();
        QCOMPARE(writeFileAtomically(path, "new\n"), std::nullopt);
        QCOMPARE(readAll(path), QByteArray("new\n"));
    }

    // Given permissions are the new file's, also over a file that had wider ones; without, a file
    // keeps its own and a link is followed to its target.
    void permissionsAndLinks() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString own = dir.filePath("backup.json");
        writePlain(own, "old");
        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0644) == 0);
        QCOMPARE(writeFileAtomically(own, "new", QFileDevice::ReadOwner | QFileDevice::WriteOwner),
                 std::nullopt);
        QCOMPARE(modeOf(own), 0600);
        QCOMPARE(writeFileAtomically(dir.filePath("fresh.json"), "{}",
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner),
                 std::nullopt);
        QCOMPARE(modeOf(dir.filePath("fresh.json")), 0600);

        const QString users = dir.filePath("dotfiles/config.toml");
        QVERIFY(QDir().mkpath(dir.filePath("dotfiles")));
        writePlain(users, "model = \"o3\"\n");
        QVERIFY(::chmod(QFile::encodeName(users).constData(), 0640) == 0);
        QVERIFY(QFile::link(users, dir.filePath("config.toml")));
        QCOMPARE(writeFileAtomically(dir.filePath("config.toml"), "model = \"o4\"\n"), std::nullopt);
        QVERIFY(QFileInfo(dir.filePath("config.toml")).isSymLink());
        QCOMPARE(readAll(users), QByteArray("model = \"o4\"\n"));
        QCOMPARE(modeOf(users), 0640);
    }

    // A file saved by another program between the read and the rename is read again and the
    // edit made on what it holds now; the user's change survives beside the app's.
    void aChangeBetweenReadAndWriteIsEditedAgain() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("settings.json");
        writePlain(path, "user: a\n");
        int replaces = 0;
        setBeforeReplaceHookForTests([&](const QString& target) {
            QCOMPARE(target, path);
            if (replaces++ == 0)
                saveAsAnEditorDoes(path, "user: a\nuser: b\n");
        });
        QList<QByteArray> seen;
        const auto failure = editFileChecked(path, [&](const QByteArray& current) {
            seen.append(current);
            return FileEditResult{current + "app: hook\n", std::nullopt};
        });
        QCOMPARE(failure, std::nullopt);
        QCOMPARE(seen, (QList<QByteArray>{"user: a\n", "user: a\nuser: b\n"}));
        QCOMPARE(readAll(path), QByteArray("user: a\nuser: b\napp: hook\n"));
    }

    // Changed in place (same inode, new size and time) or created where none was: both count.
    // A file that changes at every try is refused with the reason and keeps the other program's text.
    void aFileThatKeepsChangingIsRefused_data() {
        QTest::addColumn<bool>("existsBefore");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replaced by rename") << true << false;
        QTest::newRow("written in place") << true << true;
        QTest::newRow("created meanwhile") << false << false;
    }

    void aFileThatKeepsChangingIsRefused() {
        QFETCH(bool, existsBefore);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("hooks.json");
        if (existsBefore)
            writePlain(path, "0");
        int round = 0;
        setBeforeReplaceHookForTests([&](const QString&) {
            const QByteArray text = "edit " + QByteArray::number(++round);
            if (inPlace)
                writePlain(path, text);
            else
                saveAsAnEditorDoes(path, text);
        });
        int edits = 0;
        const auto failure = editFileChecked(path, [&](const QByteArray& current) {
            ++edits;
            return FileEditResult{current + " + app", std::nullopt};
        });
        QVERIFY(failure);
        QVERIFY2(failure->contains("kept changing"), qPrintable(*failure));
        QCOMPARE(edits, 4);
        QCOMPARE(readAll(path), "edit " + QByteArray::number(round));
    }

    // An edit that refuses or has nothing to change writes nothing; anything but a regular file is
    // refused unread (a FIFO would block the reader for good).
    void refusalsLeaveTheFileAlone() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("config.toml");
        writePlain(path, "a = 1\n");
        const QDateTime before = QFileInfo(path).lastModified();
        QCOMPARE(editFileChecked(path,
                                 [](const QByteArray&) {
                                     return FileEditResult{std::nullopt, QString("a key twice")};
                                 }),
                 std::optional<QString>("a key twice"));
        QCOMPARE(editFileChecked(path, [](const QByteArray&) { return FileEditResult{}; }), std::nullopt);
        QCOMPARE(readAll(path), QByteArray("a = 1\n"));
        QCOMPARE(QFileInfo(path).lastModified(), before);

        const QString fifo = dir.filePath("settings.json");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        bool edited = false;
        const auto failure = editFileChecked(fifo, [&](const QByteArray&) {
            edited = true;
            return FileEditResult{};
        });
        QCOMPARE(failure, std::optional<QString>("it is not a regular file"));
        QVERIFY(!edited);
    }

    // The app's private folder: made 0700, and an existing one opened up by an earlier version closed.
    void privateFolders() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fresh = dir.filePath("a/b/.vestrel");
        QCOMPARE(ensurePrivateFolder(fresh), std::nullopt);
        QCOMPARE(modeOf(fresh), 0700);
        const QString open = dir.filePath(".open");
        QVERIFY(QDir().mkpath(open));
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        QCOMPARE(ensurePrivateFolder(open), std::nullopt);
        QCOMPARE(modeOf(open), 0700);
        writePlain(dir.filePath("file"), "x");
        QVERIFY(ensurePrivateFolder(dir.filePath("file")));
    }
};

QUORVEL_TEST_GUILESS_MAIN(AtomicFileWriteTest)

} // namespace atomic_file_write_test

#include "test_atomic_file_write.moc"
