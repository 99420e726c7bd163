// The byte-level helpers of the agents' line files: UTF-8 checking and line splitting, which read
// long runs 16 bytes at a time, give what a byte-by-byte reading gives wherever in a run the byte
// that matters falls.
#include "sessions/AgentFileText.h"
#include "support/TestMain.h"

#include <QTest>

namespace agent_file_text_test {

using namespace quorvel;

class AgentFileTextTest : public QObject {
    Q_OBJECT

private slots:
    void utf8CheckedAtEveryOffset_data();
    void utf8CheckedAtEveryOffset();
    void lineBreaksFoundAtEveryOffset_data();
    void lineBreaksFoundAtEveryOffset();
};

void AgentFileTextTest::utf8CheckedAtEveryOffset_data() {
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<bool>("valid");
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9") << true;
    QTest::newRow("three-byte") << QByteArray("\xE2\x82\xAC") << true;
    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("stray continuation") << QByteArray("\x80") << false;
    QTest::newRow("0xFF") << QByteArray("\xFF") << false;
    QTest::newRow("cut short") << QByteArray("\xE2\x82") << false;
    QTest::newRow("overlong") << QByteArray("\xC0\x80") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
}

void AgentFileTextTest::utf8CheckedAtEveryOffset() {
    QFETCH(QByteArray, inserted);
    QFETCH(bool, valid);
    for (int at = 0; at <= 40; ++at) {
        const QByteArray bytes = QByteArray(at, 'a') + inserted + QByteArray(40 - at, 'b');
        QVERIFY2(isValidUtf8(bytes) == valid, qPrintable(QString("at %1").arg(at)));
        // At the very end, where no full run of 16 follows.
        QVERIFY2(isValidUtf8(QByteArray(at, 'a') + inserted) == valid, qPrintable(QString("end %1").arg(at)));
    }
}

void AgentFileTextTest::lineBreaksFoundAtEveryOffset_data() {
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<bool>("breaks");
    QTest::newRow("line feed") << QByteArray("\n") << true;
    QTest::newRow("vertical tab") << QByteArray("\v") << true;
    QTest::newRow("form feed") << QByteArray("\f") << true;
    QTest::newRow("carriage return") << QByteArray("\r") << true;
    QTest::newRow("U+0085") << QByteArray("\xC2\x85") << true;
    QTest::newRow("U+2028") << QByteArray("\xE2\x80\xA8") << true;
    QTest::newRow("U+2029") << QByteArray("\xE2\x80\xA9") << true;
    QTest::newRow("tab") << QByteArray("\t") << false;
    QTest::newRow("U+000E") << QByteArray("\x0E") << false;
    QTest::newRow("U+00A0") << QByteArray("\xC2\xA0") << false;
    QTest::newRow("U+2027") << QByteArray("\xE2\x80\xA7") << false;
    QTest::newRow("U+2068") << QByteArray("\xE2\x81\xA8") << false;
}

void AgentFileTextTest::lineBreaksFoundAtEveryOffset() {
    QFETCH(QByteArray, inserted);
    QFETCH(bool, breaks);
    for (int at = 1; at <= 40; ++at) {
        const QByteArray before(at, 'a');
        const QByteArray after(41 - at, 'b');
        QList<QByteArray> pieces;
        forEachPiece(before + inserted + after, [&](QByteArrayView piece) {
            pieces.append(piece.toByteArray());
            return true;
        });
        const QList<QByteArray> expected =
            breaks ? QList<QByteArray>{before, after} : QList<QByteArray>{before + inserted + after};
        QVERIFY2(pieces == expected, qPrintable(QString("at %1").arg(at)));
        QCOMPARE(endOfLastLine(before + inserted + after), breaks ? at + inserted.size() : 0);
    }
}

QUORVEL_TEST_GUILESS_MAIN(AgentFileTextTest)

} // namespace agent_file_text_test

#include "test_agent_file_text.moc"
