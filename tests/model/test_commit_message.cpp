#include "model/BranchDiffSummary.h"
#include "model/CommitMessage.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestMain.h"

#include <QtTest>

namespace commit_message_test {

using namespace quorvel;

class CommitMessageTest : public QObject {
    Q_OBJECT

private slots:
    void messageFromIssueCountAndFolder_data() {
        QTest::addColumn<std::optional<qint64>>("issue");
        QTest::addColumn<qint64>("files");
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("issue, files, folder")
            << std::optional<qint64>(42) << qint64(3) << std::optional<QString>("Sources")
            << "Update #42: 3 files in Sources";
        QTest::newRow("one file, no folder")
            << std::optional<qint64>() << qint64(1) << std::optional<QString>() << "Update 1 file";
        QTest::newRow("one file in folder") << std::optional<qint64>() << qint64(1)
                                            << std::optional<QString>("docs") << "Update 1 file in docs";
        QTest::newRow("issue, no files")
            << std::optional<qint64>(7) << qint64(0) << std::optional<QString>("any") << "Update #7";
        QTest::newRow("nothing") << std::optional<qint64>() << qint64(0) << std::optional<QString>("any")
                                 << "Update";
        QTest::newRow("negative count")
            << std::optional<qint64>() << qint64(-1) << std::optional<QString>() << "Update";
    }

    void messageFromIssueCountAndFolder() {
        QFETCH(std::optional<qint64>, issue);
        QFETCH(qint64, files);
        QFETCH(std::optional<QString>, folder);
        QFETCH(QString, message);
        QCOMPARE(defaultCommitMessage(issue, changedFilesSummary(files, folder)), message);
    }

    void displayLabelRemovesEveryOrigin_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("label");
        QTest::newRow("origin/main") << "origin/main"
                                     << "Diff to local main";
        QTest::newRow("no origin") << "develop"
                                   << "Diff to local develop";
        QTest::newRow("every occurrence") << "origin/team/origin/x"
                                          << "Diff to local team/x";
    }

    void displayLabelRemovesEveryOrigin() {
        QFETCH(QString, base);
        QFETCH(QString, label);
        BranchDiffSummary summary;
        summary.baseBranch = base;
        QCOMPARE(summary.displayLabel(), label);
    }
};

QUORVEL_TEST_GUILESS_MAIN(CommitMessageTest)

} // namespace commit_message_test

#include "test_commit_message.moc"
