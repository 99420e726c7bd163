#include "git/GitOutputParsing.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestMain.h"

#include <QtTest>

Q_DECLARE_METATYPE(QList<quorvel::BranchDiffSummary::FileChange>)
Q_DECLARE_METATYPE(std::optional<quorvel::AheadBehind>)

namespace QTest {
template <>
char* toString(const QList<quorvel::BranchDiffSummary::FileChange>& changes) {
    QStringList parts;
    for (const auto& change : changes)
        parts << QStringLiteral("%1:%2").arg(int(change.status)).arg(change.path);
    return qstrdup(qPrintable(parts.join(QStringLiteral(", "))));
}
template <>
char* toString(const std::optional<QString>& value) {
    return qstrdup(value ? qPrintable(QLatin1Char('"') + *value + QLatin1Char('"')) : "none");
}
} // namespace QTest

namespace git_output_parsing_test {

using namespace quorvel;
using Status = BranchDiffSummary::FileChange::Status;
using Changes = QList<BranchDiffSummary::FileChange>;

// NUL-terminated fields, as git prints them with -z.
QByteArray nul(std::initializer_list<const char*> fields) {
    QByteArray out;
    for (const char* field : fields)
        out += QByteArray(field) + '\0';
    return out;
}

class GitOutputParsingTest : public QObject {
    Q_OBJECT

private slots:
    void lineBreaksOfEveryKindSplitLines() {
        const QString text = QStringLiteral("a\r\nb\u2028c\u0085d\u2029e\x0b"
                                            "f\x0c\n\ng");
        QCOMPARE(gitparse::nonEmptyLines(text), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
        QVERIFY(gitparse::nonEmptyLines(QString()).isEmpty());
    }

    void nameStatus_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<Changes>("expected");
        QTest::newRow("rename under its new path")
            << nul({"R087", "old/a.txt", "new/a.txt"}) << Changes{{"new/a.txt", Status::renamed}};
        QTest::newRow("copy is modified, second path")
            << nul({"C075", "a.txt", "b.txt"}) << Changes{{"b.txt", Status::modified}};
        QTest::newRow("letters in order")
            << nul({"A", "n e w.txt", "M", "m.txt", "D", "gone", "T", "t", "U", "u"})
            << Changes{{"n e w.txt", Status::added},
                       {"m.txt", Status::modified},
                       {"gone", Status::deleted},
                       {"t", Status::modified},
                       {"u", Status::modified}};
        QTest::newRow("unusual names kept exactly")
            << nul({"M", "tab\there \"q\" \xc3\xa9"})
            << Changes{{QString::fromUtf8("tab\there \"q\" é"), Status::modified}};
        QTest::newRow("truncated record dropped")
            << nul({"M", "a", "R100", "only-old"}) << Changes{{"a", Status::modified}};
        QTest::newRow("empty") << QByteArray() << Changes{};
    }

    void nameStatus() {
        QFETCH(QByteArray, output);
        QFETCH(Changes, expected);
        QCOMPARE(gitparse::parseNameStatus(output), expected);
    }

    void statusColumns_data() {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<int>("expected");
        QTest::newRow("untracked") << "??" << int(Status::added);
        QTest::newRow("AD is deleted") << "AD" << int(Status::deleted);
        QTest::newRow("A staged") << "A " << int(Status::added);
        QTest::newRow("RM is renamed") << "RM" << int(Status::renamed);
        QTest::newRow("UU") << "UU" << int(Status::modified);
        QTest::newRow("MM") << "MM" << int(Status::modified);
        QTest::newRow(" D") << " D" << int(Status::deleted);
    }

    void statusColumns() {
        QFETCH(QString, columns);
        QFETCH(int, expected);
        QCOMPARE(int(gitparse::statusFromColumns(columns)), expected);
    }

    void statusRecords() {
        // Porcelain -z: the rename's source path is its own field and must not become an entry.
        const QByteArray output =
            nul({"R  new name.txt", "old name.txt", " M src/a.c", "?? newdir/", "M", "?? \xc3\xa9 x"});
        const auto entries = gitparse::parseStatus(output);
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).columns, QStringLiteral("R "));
        QCOMPARE(entries.at(0).path, QStringLiteral("new name.txt"));
        QCOMPARE(entries.at(1).columns, QStringLiteral(" M")); // the leading blank is kept
        QCOMPARE(entries.at(1).path, QStringLiteral("src/a.c"));
        QCOMPARE(entries.at(2).path, QStringLiteral("newdir/"));
        QCOMPARE(entries.at(3).path, QString::fromUtf8("é x"));
    }

    void statTotals_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<qint64>("insertions");
        QTest::addColumn<qint64>("deletions");
        QTest::newRow("singular insertion") << " 1 file changed, 1 insertion(+)" << qint64(1) << qint64(0);
        QTest::newRow("deletions only") << " 2 files changed, 5 deletions(-)" << qint64(0) << qint64(5);
        QTest::newRow("both, after file lines")
            << " a.txt | 3 ++-\n changed.txt | 1 +\n 3 files changed, 10 insertions(+), 2 deletions(-)"
            << qint64(10) << qint64(2);
        QTest::newRow("empty") << "" << qint64(0) << qint64(0);
        QTest::newRow("too large") << "1 file changed, 99999999999999999999 insertions(+), 3 deletions(-)"
                                   << qint64(0) << qint64(3);
    }

    void statTotals() {
        QFETCH(QString, output);
        QFETCH(qint64, insertions);
        QFETCH(qint64, deletions);
        const auto totals = gitparse::parseStatTotals(output);
        QCOMPARE(totals.insertions, insertions);
        QCOMPARE(totals.deletions, deletions);
    }

    void mostChangedDirectory_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("one top folder, deeper sub-folder wins")
            << QStringList{"Sources/App/a.swift", "Sources/App/b.swift", "Sources/App/c.swift",
                           "Sources/Lib/d.swift", "README.md"}
            << std::optional<QString>("App");
        QTest::newRow("several top folders")
            << QStringList{"docs/a", "docs/b", "src/c"} << std::optional<QString>("docs");
        QTest::newRow("one folder, nothing deeper")
            << QStringList{"src/a.c", "src/b.c"} << std::optional<QString>("src");
        QTest::newRow("only top-level files") << QStringList{"a", "b"} << std::optional<QString>();
        QTest::newRow("untracked folder") << QStringList{"newdir/", "x"} << std::optional<QString>("newdir");
        QTest::newRow("tie goes to the first met")
            << QStringList{"b/1", "a/1", "a/2", "b/2"} << std::optional<QString>("b");
    }

    void mostChangedDirectory() {
        QFETCH(QStringList, paths);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(gitparse::mostChangedDirectory(paths), expected);
    }

    void issueNumbersOfEveryMatch() {
        const QStringList lines{"abc123 Fix #12 and #7", "def456 Again #12",
                                "0a0a0a #123456789012345678901234567890 big", "1b1b1b no number #x"};
        QCOMPARE(gitparse::issueNumbers(lines), (QSet<qint64>{7, 12}));
    }

    void aheadBehind_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<std::optional<AheadBehind>>("expected");
        QTest::newRow("behind then ahead") << "3\t5" << std::optional<AheadBehind>(AheadBehind{5, 3});
        QTest::newRow("signs and blanks") << " +0 \t -1 " << std::optional<AheadBehind>(AheadBehind{-1, 0});
        QTest::newRow("single number") << "3" << std::optional<AheadBehind>();
        QTest::newRow("not a number") << "3\tfive" << std::optional<AheadBehind>();
        QTest::newRow("three numbers") << "1\t2\t3" << std::optional<AheadBehind>();
        QTest::newRow("trailing garbage") << "1\t2x" << std::optional<AheadBehind>();
    }

    void aheadBehind() {
        QFETCH(QString, output);
        QFETCH(std::optional<AheadBehind>, expected);
        QCOMPARE(gitparse::parseAheadBehind(output), expected);
    }

    void branchNamesKeepWholeNames() {
        const QString remote = QStringLiteral("refs/remotes/origin/HEAD\nrefs/remotes/origin/main\n"
                                              "refs/remotes/origin/feature/x\nrefs/remotes/origin/-f\n");
        QCOMPARE(gitparse::branchNames(remote, QStringLiteral("refs/remotes/origin/"), 10),
                 (QStringList{"main", "feature/x", "-f"}));
        QCOMPARE(gitparse::branchNames(remote, QStringLiteral("refs/remotes/origin/"), 1),
                 QStringList{"main"});
        const QString local = QStringLiteral("refs/heads/main\nrefs/heads/feature\nrefs/heads/HEAD\n");
        QCOMPARE(gitparse::branchNames(local, QStringLiteral("refs/heads/"), 1), QStringList{"main"});
        QCOMPARE(gitparse::branchNames(local, QStringLiteral("refs/heads/"), 0), QStringList{});
        // Locally "HEAD" can only be a real branch of that name.
        QCOMPARE(gitparse::branchNames(local, QStringLiteral("refs/heads/"), 5),
                 (QStringList{"main", "feature", "HEAD"}));
    }

    void defaultBranchKeepsSlashes_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("plain") << "refs/remotes/origin/develop" << std::optional<QString>("develop");
        QTest::newRow("with slash") << "refs/remotes/origin/release/2.0"
                                    << std::optional<QString>("release/2.0");
        QTest::newRow("nothing after prefix") << "refs/remotes/origin/" << std::optional<QString>();
        QTest::newRow("another remote") << "refs/remotes/upstream/main" << std::optional<QString>();
    }

    void defaultBranchKeepsSlashes() {
        QFETCH(QString, output);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(gitparse::defaultBranchFromSymbolicRef(output), expected);
    }
};

QUORVEL_TEST_GUILESS_MAIN(GitOutputParsingTest)

} // namespace git_output_parsing_test

#include "test_git_output_parsing.moc"
