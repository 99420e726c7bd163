#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/FileAccessChecker.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

namespace file_access_test {

using namespace quorvel;

class FileAccessTest : public QObject {
    Q_OBJECT

private slots:
    void claudeFolderReadability() {
        test::TempHome home;
        QVERIFY(!FileAccessChecker::canReadClaudeFolder()); // missing
        QCOMPARE(FileAccessChecker::fileAccessFolder(), home.path());

        home.write(".claude", "a file where the folder should be");
        QVERIFY(!FileAccessChecker::canReadClaudeFolder());
        QCOMPARE(FileAccessChecker::fileAccessFolder(), home.path());
        QVERIFY(QFile::remove(home.filePath(".claude")));

        QVERIFY(QDir(home.path()).mkdir(".claude"));
        QVERIFY(FileAccessChecker::canReadClaudeFolder()); // empty counts as readable
        QCOMPARE(FileAccessChecker::fileAccessFolder(), home.filePath(".claude"));

        home.write(".claude/history.jsonl", "{}\n");
        QVERIFY(FileAccessChecker::canReadClaudeFolder());
    }

    void unreadableFolder() {
        if (::geteuid() == 0)
            QSKIP("root reads every folder whatever its permissions");
        test::TempHome home;
        QVERIFY(QDir(home.path()).mkdir(".claude"));
        QVERIFY(QFile::setPermissions(home.filePath(".claude"), QFileDevice::WriteOwner));
        QVERIFY(!FileAccessChecker::canReadClaudeFolder());
        QVERIFY(QFile::setPermissions(home.filePath(".claude"), QFileDevice::ReadOwner |
                                                                    QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner));
    }
};

QUORVEL_TEST_GUILESS_MAIN(FileAccessTest)

} // namespace file_access_test

#include "test_file_access.moc"
