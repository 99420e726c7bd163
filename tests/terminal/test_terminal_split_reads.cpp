// Program output reaches the terminal in reads cut wherever the pseudo-terminal happens to cut
// it. What the terminal shows must not depend on where.
#include "support/TerminalScreens.h"
#include "terminal/TerminalEmulator.h"

#include <QtTest>

using namespace quorvel;

namespace {

// Feeds `stream` cut at `cuts` (ascending offsets) into a fresh emulator.
std::unique_ptr<TerminalEmulator> fedInPieces(const QByteArray& stream, const QList<qsizetype>& cuts,
                                              int rows, int columns) {
    auto emulator = std::make_unique<TerminalEmulator>(rows, columns, 50);
    emulator->onOutput = [](const char*, size_t) {};
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        emulator->feed(stream.mid(from, cut - from));
        from = cut;
    }
    emulator->feed(stream.mid(from));
    return emulator;
}

} // namespace

class TerminalSplitReadsTest : public QObject {
    Q_OBJECT

private slots:
    // Greek, CJK, emoji (with a skin-tone modifier), box drawing, combining marks, styles, wide
    // characters wrapping at the right edge, lines scrolling into the history: cut at any
    // byte, or fed one byte per read, the screen and the history are those of the whole.
    void charactersCutBetweenReads_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("columns");
        QTest::newRow("mixed scripts") << QByteArray("Ελληνικά κείμενα\r\n"
                                                     "中文字符和日本語のかな\r\n"
                                                     "\xf0\x9f\x98\x80\xf0\x9f\x9a\x80 emoji "
                                                     "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd\r\n"
                                                     "┌──┬──┐\r\n│ab│cd│\r\n└──┴──┘\r\n"
                                                     "e\xcc\x81 a\xcc\x88 n\xcc\x83\xcc\xa3 x\r\n"
                                                     "\x1b[1;31mκόκκινο\x1b[0m 表 ✓ done")
                                       << 13;
        QTest::newRow("text beside sequences")
            << QByteArray("\x1b]0;τίτλος\x07a→\x1b[32mb中\x1b[0mc\xe2\x94\x80\x1b[2Cd\xc3\xa9\r\n"
                          "\x1b(0qq\x1b(Bo\xce\xa9\tx\xe6\x97\xa5\x08y\xe6\x9c\xac\r\n")
            << 20;
    }

    void charactersCutBetweenReads() {
        QFETCH(QByteArray, stream);
        QFETCH(int, columns);
        const auto whole = fedInPieces(stream, {}, 4, columns);
        QVERIFY(!whole->lineText(0).contains(QChar(0xFFFD)));
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            const auto split = fedInPieces(stream, {cut}, 4, columns);
            const QString differs = terminalDifference(*split, *whole);
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("cut at %1: ").arg(cut) + differs));
        }
        QList<qsizetype> everyByte;
        for (qsizetype cut = 1; cut < stream.size(); ++cut)
            everyByte << cut;
        const QString differs = terminalDifference(*fedInPieces(stream, everyByte, 4, columns), *whole);
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("one byte per read: ") + differs));
    }

    // A program that writes half a character, waits, and writes the rest.
    void characterFinishedByALaterWrite() {
        TerminalEmulator emulator(3, 30, 10);
        emulator.feed("abc \xce");
        QCOMPARE(emulator.screenText(0), QStringLiteral("abc"));
        emulator.feed("\xa9 after\r\n");
        QCOMPARE(emulator.screenText(0), QString::fromUtf8("abc Ω after"));
        // Bytes that cannot finish a character still show as one replacement character.
        emulator.feed("x\xe2\x94");
        emulator.feed("y");
        QCOMPARE(emulator.screenText(1), QString::fromUtf8("x\xef\xbf\xbdy"));
    }
};

QTEST_GUILESS_MAIN(TerminalSplitReadsTest)
#include "test_terminal_split_reads.moc"
