#include "model/ShellQuoting.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QtTest>

namespace shell_quoting_test {

using namespace quorvel;

class ShellQuotingTest : public QObject {
    Q_OBJECT

private slots:
    void theShellReadsBackTheExactValue_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank and semicolon") << QStringLiteral("a b; touch pwned");
        QTest::newRow("single quotes") << QStringLiteral("it's 'quoted' ''");
        QTest::newRow("expansions") << QStringLiteral("$(id) `id` $HOME ${PATH} *");
        QTest::newRow("backslashes and newline") << QStringLiteral("a\\'b\\\nc\"d");
        QTest::newRow("leading dash") << QStringLiteral("-n");
        QTest::newRow("non-ASCII") << QStringLiteral("Projekt Ä/ü 🚀");
    }

    void theShellReadsBackTheExactValue() {
        QFETCH(QString, value);
        // printf prints its second argument unchanged: the quoted value must reach it as one word.
        QProcess shell;
        shell.start(QStringLiteral("/bin/bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("printf '%s|%s' ") + shellQuoted(value) + QStringLiteral(" end")});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), value + QStringLiteral("|end"));
    }

    void quotesAreWrittenTheStandardWay() {
        QCOMPARE(shellQuoted(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
        QCOMPARE(shellQuoted(QString()), QStringLiteral("''"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(ShellQuotingTest)

} // namespace shell_quoting_test

#include "test_shell_quoting.moc"
