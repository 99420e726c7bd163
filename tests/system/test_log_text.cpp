// Outside text inside log lines: whatever a name holds, it stays on its one line.
#include "support/TestMain.h"
#include "system/LogText.h"

#include <QtTest>

namespace log_text_test {

using namespace quorvel;

class LogTextTest : public QObject {
    Q_OBJECT

private slots:
    void escapesWhatCouldEndOrForgeALine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain text stays") << QString("feat/42-login page") << QString("feat/42-login page");
        QTest::newRow("letters and emoji stay")
            << QString::fromUtf8("Grüße 🔵 東京") << QString::fromUtf8("Grüße 🔵 東京");
        QTest::newRow("line feed") << QString("bug\n[Links] forged") << QString("bug\\n[Links] forged");
        QTest::newRow("carriage return and line feed") << QString("a\r\nb") << QString("a\\r\\nb");
        QTest::newRow("tab") << QString("a\tb") << QString("a\\tb");
        QTest::newRow("backslash, so escapes stay unambiguous") << QString("a\\nb") << QString("a\\\\nb");
        QTest::newRow("escape and delete") << QString("\x1b[2J\x7f") << QString("\\x1B[2J\\x7F");
        QTest::newRow("next line and separators")
            << QString::fromUtf16(u"a\u0085b\u2028c\u2029d") << QString("a\\u0085b\\u2028c\\u2029d");
        QTest::newRow("NUL") << QString(QChar(0)) << QString("\\x00");
    }

    void escapesWhatCouldEndOrForgeALine() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(logText(text), logged);
    }
};

QUORVEL_TEST_GUILESS_MAIN(LogTextTest)

} // namespace log_text_test

#include "test_log_text.moc"
