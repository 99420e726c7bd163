// Program output reaches the terminal in reads cut wherever the pseudo-terminal happens to cut
// it. What the terminal shows must not depend on where.
#include "support/TerminalScreens.h"
#include "support/TestMain.h"
#include "terminal/TerminalEmulator.h"

#include <QtTest>

#include <random>

namespace terminal_split_reads_test {

using namespace quorvel;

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

// Where a cell holds a C1 code or a negative width, or the cursor is off the screen; empty if
// nowhere.
QString outOfPlace(const TerminalEmulator& emulator) {
    const VTermPos cursor = emulator.cursor();
    if (cursor.row < 0 || cursor.row >= emulator.rows() || cursor.col < 0 || cursor.col >= emulator.columns())
        return QStringLiteral("cursor at (%1,%2)").arg(cursor.row).arg(cursor.col);
    std::vector<VTermScreenCell> cells;
    for (int line = 0; line < emulator.lineCount(); ++line) {
        emulator.line(line, cells);
        for (size_t column = 0; column < cells.size(); ++column) {
            const VTermScreenCell& cell = cells[column];
            for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] && cell.chars[k] != uint32_t(-1);
                 ++k) {
                if (cell.chars[k] >= 0x80 && cell.chars[k] < 0xa0)
                    return QStringLiteral("U+%1 at line %2 column %3")
                        .arg(cell.chars[k], 4, 16)
                        .arg(line)
                        .arg(column);
            }
            if (cell.width < 0)
                return QStringLiteral("width %1 at line %2 column %3")
                    .arg(int(cell.width))
                    .arg(line)
                    .arg(column);
        }
    }
    return {};
}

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
            << QByteArray("\x1b]0;τίτλος\x07"
                          "a→\x1b[32mb中\x1b[0mc\xe2\x94\x80\x1b[2Cd\xc3\xa9\r\n"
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

    // U+0080..U+009F written as UTF-8 are control codes: libvterm would draw them with a width of
    // -1 and move its cursor off the screen. However the two bytes reach the decoder that joins
    // them (cut between reads, apart in one read while another set reads the text between,
    // after a single shift), they never become a glyph and the cursor stays on the screen.
    void c1CodesNeverBecomeGlyphs_data() {
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<QStringList>("bottom");
        QTest::newRow("line drawing between the two bytes, three reads")
            << QByteArrayList{"\x1b(0\x1b[999;999H\xc2\x1b[m", "}\x87", "\x1b(B hello"}
            << QStringList{QString::fromUtf8("                   £"), QStringLiteral(" hello")};
        QTest::newRow("line drawing between the two bytes, one read")
            << QByteArrayList{"\x1b(0\x1b[4;1H\xc2\x1b[1mq\x85\x1b(Bafter"}
            << QStringList{QString(), QString::fromUtf8("─after")};
        QTest::newRow("cut after the lead byte, before a control")
            << QByteArrayList{"\x1b(0\x1b[4;1Hx\xc2", "\r}\x9b", "\x1b(Bz"}
            << QStringList{QString(), QString::fromUtf8("£z")};
        QTest::newRow("single shift of a UTF-8 set")
            << QByteArrayList{"\x1b[4;1H\x1bO\xc2", "\x96", "k"}
            << QStringList{QString(), QString::fromUtf8("\xef\xbf\xbdk")};
    }

    void c1CodesNeverBecomeGlyphs() {
        QFETCH(QByteArrayList, reads);
        QFETCH(QStringList, bottom);
        TerminalEmulator emulator(4, 20, 10);
        for (const QByteArray& read : reads) {
            emulator.feed(read);
            const QString wrong = outOfPlace(emulator);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        QCOMPARE(QStringList({emulator.screenText(2), emulator.screenText(3)}), bottom);
    }

    // Random output heavy in character sets, shifts and the bytes of C1 codes, cut anywhere,
    // with resizes down to one cell: no C1 glyph, no negative width, the cursor on the screen.
    void c1CodesInRandomOutput() {
        static const QByteArrayList pieces = {"\x1b(0",
                                              "\x1b(B",
                                              "\x1b)0",
                                              "\x1b(A",
                                              "\x1b*0",
                                              "\x0e",
                                              "\x0f",
                                              "\x1bN",
                                              "\x1bO",
                                              "\x1bn",
                                              "\x1bo",
                                              "\x1b"
                                              "c",
                                              "\xc2",
                                              "\x80",
                                              "\x85",
                                              "\x9b",
                                              "\x9f",
                                              "\xa0",
                                              "\xe2",
                                              "\x94",
                                              "}",
                                              "q",
                                              "ab",
                                              "\x1b[m",
                                              "\x1b[999;999H",
                                              "\r\n",
                                              "\x1b[2J",
                                              "\x1b[4h",
                                              "\x1b[4l",
                                              "\x1b[?6h",
                                              "\x1b[?6l",
                                              "\x1b#6",
                                              "\x1b"
                                              "8",
                                              "\x1b"
                                              "7",
                                              "\xcc\x81",
                                              "\x1b[3b",
                                              "\x7f",
                                              "\x00",
                                              "\xff",
                                              "\xf0\x9f"};
        for (unsigned seed = 1; seed <= 8; ++seed) {
            std::mt19937 random(seed);
            const auto below = [&](int bound) { return int(random() % unsigned(bound)); };
            TerminalEmulator emulator(1 + below(8), 1 + below(30), 10);
            emulator.onOutput = [](const char*, size_t) {};
            QByteArray stream;
            for (int i = 0; i < 4000; ++i)
                stream += pieces[below(int(pieces.size()))];
            for (qsizetype at = 0; at < stream.size();) {
                const qsizetype length = 1 + below(12);
                emulator.feed(stream.mid(at, length));
                at += length;
                if (below(30) == 0)
                    emulator.resize(1 + below(8), 1 + below(30));
                const QString wrong = outOfPlace(emulator);
                QVERIFY2(wrong.isEmpty(),
                         qPrintable(QStringLiteral("seed %1 at %2: ").arg(seed).arg(at) + wrong));
            }
        }
    }

    // The window shrinks while the program's output has stopped inside a sequence or a string:
    // the sequence still ends as it began, nothing of it is drawn as text.
    void resizeBetweenTheReadsOfASequence_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("style arguments") << QByteArray("ab\x1b[1;3") << QByteArray("1mred\x1b[m") << "abred"
                                         << "";
        QTest::newRow("escape with an intermediate")
            << QByteArray("ab\x1b(") << QByteArray("0qq\x1b(B") << QString::fromUtf8("ab──") << "";
        QTest::newRow("control character inside") << QByteArray("ab\x1b[\r1") << QByteArray("Cx") << "ax"
                                                  << "";
        QTest::newRow("title") << QByteArray("ab\x1b]0;ti")
                               << QByteArray("tle\x07"
                                             "cd")
                               << "abcd"
                               << "title";
        QTest::newRow("title before its terminator")
            << QByteArray("ab\x1b]2;name\x1b") << QByteArray("\\cd") << "abcd"
            << "name";
        QTest::newRow("device control string")
            << QByteArray("ab\x1bPq#0;1") << QByteArray("~~\x1b\\cd") << "abcd"
            << "";
    }

    void resizeBetweenTheReadsOfASequence() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, screen);
        QFETCH(QString, title);
        TerminalEmulator emulator(6, 30, 10);
        emulator.feed(before);
        emulator.resize(4, 20);
        emulator.feed(after);
        QCOMPARE(emulator.screenText(0), screen);
        QCOMPARE(emulator.title(), title);
        std::vector<VTermScreenCell> cells;
        emulator.line(emulator.scrollback().count(), cells);
        QCOMPARE(bool(cells[2].attrs.bold), before.startsWith("ab\x1b[1"));
    }

    // Status requests (DECRQSS) are answered however the reads cut them; one the terminal does
    // not know is answered as such; other device control strings are read and dropped.
    void deviceControlStringsCutBetweenReads_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("graphic rendition")
            << QByteArray("a\x1b[1;4m\x1bP$qm\x1b\\b") << QByteArray("\x1bP1$r1;4m\x1b\\");
        QTest::newRow("margins, BEL at the end") << QByteArray("\x1b[2;3ra\x1bP$qr\x07"
                                                               "b")
                                                 << QByteArray("\x1bP1$r2;3r\x1b\\");
        QTest::newRow("unknown request") << QByteArray("a\x1bP$q#\x1b\\b") << QByteArray("\x1bP0$r\x1b\\");
        QTest::newRow("sixel image") << QByteArray("a\x1bPq#0;2;0;0;0#0~~@@\x1b\\b") << QByteArray();
    }

    void deviceControlStringsCutBetweenReads() {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, answer);
        for (qsizetype cut = 0; cut < stream.size(); ++cut) {
            TerminalEmulator emulator(4, 20, 10);
            QByteArray answered;
            emulator.onOutput = [&](const char* data, size_t length) {
                answered.append(data, qsizetype(length));
            };
            emulator.feed(stream.left(cut));
            emulator.feed(stream.mid(cut));
            QVERIFY2(answered == answer,
                     qPrintable(QStringLiteral("cut at %1: %2")
                                    .arg(cut)
                                    .arg(QString::fromLatin1(answered.toPercentEncoding()))));
            QCOMPARE(emulator.screenText(0), QStringLiteral("ab"));
        }
    }

    // A control character between the ESC and the backslash of a string's end: libvterm 0.1.4
    // would read the string with a length of -1. The string is dropped, what follows is drawn.
    void controlCharacterInsideAStringTerminator() {
        for (const QByteArray& control : {QByteArray(1, '\0'), QByteArray("\x7f"), QByteArray("\x01")}) {
            TerminalEmulator emulator(3, 20, 10);
            emulator.feed("\x1b]0;ab\x7f\x1b" + control + "\\after");
            QCOMPARE(emulator.screenText(0), QStringLiteral("after"));
            QCOMPARE(emulator.title(), QString());
        }
    }
};

QUORVEL_TEST_GUILESS_MAIN(TerminalSplitReadsTest)

} // namespace terminal_split_reads_test

#include "test_terminal_split_reads.moc"
