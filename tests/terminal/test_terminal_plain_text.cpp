// Plain ASCII text is drawn by the emulator itself rather than glyph by glyph through libvterm.
// These tests feed the same random program output, cut at random places, to an emulator doing
// that and to one leaving everything to libvterm, and require the same screen, history and
// cursor after every piece.
#include "support/TerminalScreens.h"
#include "support/TestMain.h"
#include "terminal/TerminalEmulator.h"

#include <QtTest>

#include <random>

namespace terminal_plain_text_test {

using namespace quorvel;

QByteArray number(int value) {
    return QByteArray::number(value);
}

// Program output of the kinds that change how text is drawn: wrapping, character sets,
// insert and origin mode, margins, double-width lines, wide and combining characters,
// broken UTF-8, strings, cancelled sequences.
class OutputGenerator {
public:
    explicit OutputGenerator(unsigned seed)
        : m_random(seed) {}

    QByteArray next(int pieces) {
        QByteArray out;
        for (int i = 0; i < pieces; ++i)
            out += piece();
        return out;
    }

private:
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    QByteArray text() {
        // Mostly short runs, sometimes longer than a row.
        const int length = below(4) == 0 ? below(300) + 1 : below(24) + 1;
        QByteArray run;
        for (int i = 0; i < length; ++i)
            run += static_cast<char>(0x20 + below(0x5f));
        return run;
    }

    QByteArray piece() {
        static const char* const fixed[] = {
            "\r\n",
            "\n",
            "\r",
            "\b",
            "\t",
            "\x0e",
            "\x0f",
            "\x1bN",
            "\x1bO",
            "\x1bn",
            "\x1bo",
            "\x1b(0",
            "\x1b(B",
            "\x1b)0",
            "\x1b(A",
            "\x1b*0",
            "\x1b(u",
            "\x1b[4h",
            "\x1b[4l",
            "\x1b[?7l",
            "\x1b[?7h",
            "\x1b[?6h",
            "\x1b[?6l",
            "\x1b[?69h",
            "\x1b[?69l",
            "\x1b[20h",
            "\x1b[20l",
            "\x1b#6",
            "\x1b#5",
            "\x1b#3",
            "\x1b#4",
            "\x1b#8",
            "\x1b"
            "c",
            "\x1b"
            "7",
            "\x1b"
            "8",
            "\x1b[?1049h",
            "\x1b[?1049l",
            "\x1b[r",
            "\x1b[K",
            "\x1b[1K",
            "\x1b[2J",
            "\x1b[H",
            "\x1b]0;title\x07",
            "\x1b]2;split\x1b\\",
            "\x1bPq#0;1\x1b\\",
            "\x1b[1;2\x18",
            "\x1b[3\x1a",
            "\x1b",
            "\x00",
            "\x7f",
            "\xc3\xa9",
            "\xe4\xb8\xad",
            "\xf0\x9f\x98\x80",
            "e\xcc\x81",
            "\xcc\x81",
            "\xff",
            "\xe2\x94",
            "\x80",
            "\xc2\x85",
            "\xe2\x80\x8b",
            "\x1b[?25l",
            "\x1b[?25h",
            "\x1b[m",
            "\x1b[1m",
            "\x1b[7m",
            "\x1b[0;4;31m",
            "\x1b[38;5;202m",
            "\x1b[48;2;1;2;3m",
            "\x1b[?5h",
            "\x1b[?5l",
            "\x1b[2;4m\x1b[?",
        };
        switch (below(12)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return text();
        case 4:
            return "\x1b[" + number(below(30)) + ";" + number(below(90)) + "H";
        case 5: {
            static const char moves[] = "ABCDEGHIJKLMPSTXZ@`abde";
            return "\x1b[" + number(below(12)) + moves[below(sizeof moves - 1)];
        }
        case 6:
            return "\x1b[" + number(below(12) + 1) + ";" + number(below(30) + 1) + "r";
        case 7:
            return "\x1b[?69h\x1b[" + number(below(20) + 1) + ";" + number(below(90) + 1) + "s";
        default: {
            const QByteArray item = fixed[below(sizeof fixed / sizeof fixed[0])];
            // The NUL entry is one byte long, not empty.
            return item.isEmpty() ? QByteArray(1, '\0') : item;
        }
        }
    }

    std::mt19937 m_random;
};

class TerminalPlainTextTest : public QObject {
    Q_OBJECT

private slots:
    void sameScreenAsLibvterm_data() {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        for (unsigned seed = 1; seed <= 24; ++seed)
            QTest::addRow("seed %u", seed) << seed << int(3 + seed % 9) << int(8 + (seed * 37) % 90);
    }

    void sameScreenAsLibvterm() {
        QFETCH(unsigned, seed);
        QFETCH(int, rows);
        QFETCH(int, columns);
        TerminalEmulator drawn(rows, columns, 50);
        TerminalEmulator reference(rows, columns, 50);
        reference.setPlainTextShortcut(false);
        QByteArray replies[2];
        drawn.onOutput = [&](const char* data, size_t length) { replies[0].append(data, qsizetype(length)); };
        reference.onOutput = [&](const char* data, size_t length) {
            replies[1].append(data, qsizetype(length));
        };

        OutputGenerator generator(seed);
        std::mt19937 cuts(seed * 7919u);
        QByteArray fed;
        for (int round = 0; round < 40; ++round) {
            const QByteArray output = generator.next(60);
            qsizetype offset = 0;
            while (offset < output.size()) {
                const qsizetype length = std::min<qsizetype>(
                    output.size() - offset, std::uniform_int_distribution<int>(1, 200)(cuts));
                const QByteArray piece = output.mid(offset, length);
                offset += length;
                drawn.feed(piece);
                reference.feed(piece);
                fed += piece;
                const QString differs = terminalDifference(drawn, reference);
                if (!differs.isEmpty())
                    QFAIL(qPrintable(differs +
                                     QStringLiteral(" after %1 bytes, the last: %2")
                                         .arg(fed.size())
                                         .arg(QString::fromLatin1(fed.right(80).toPercentEncoding(" ")))));
            }
            if (round % 10 == 9) {
                const int newRows = 3 + int(cuts() % 12);
                const int newColumns = 8 + int(cuts() % 100);
                drawn.resize(newRows, newColumns);
                reference.resize(newRows, newColumns);
            }
        }
        QCOMPARE(replies[0], replies[1]);
    }

    // Random bytes, heavy on escape-sequence material, with resizes down to one cell.
    void randomBytesAgree() {
        static const char alphabet[] = "\x1b[;0123456789?>!\"$' #()*+ABCDEFGHJKLMPSTXZ@`abdefghlmnoprsuc78"
                                       "\x07\x08\x09\x0a\x0d\x0e\x0f\x18\x1a\x7f\x80\x85\x9b\x9c\xc2\xcc\x81"
                                       "\xe2\x94\xf0\x9f\x98\xff]P\\xyz";
        for (unsigned seed = 1; seed <= 6; ++seed) {
            std::mt19937 random(seed);
            const auto below = [&](int bound) { return int(random() % unsigned(bound)); };
            const int rows = 2 + below(20);
            const int columns = 2 + below(120);
            TerminalEmulator drawn(rows, columns, 30);
            TerminalEmulator reference(rows, columns, 30);
            reference.setPlainTextShortcut(false);
            drawn.onOutput = [](const char*, size_t) {};
            reference.onOutput = [](const char*, size_t) {};
            for (int round = 0; round < 600; ++round) {
                QByteArray piece;
                for (int i = below(120) + 1; i > 0; --i)
                    piece += below(4) == 0 ? char(random()) : alphabet[below(sizeof alphabet - 1)];
                drawn.feed(piece);
                reference.feed(piece);
                const QString differs = terminalDifference(drawn, reference);
                if (!differs.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("seed %1 round %2: ").arg(seed).arg(round) + differs));
                if (below(40) == 0) {
                    const int newRows = 1 + below(25);
                    const int newColumns = 1 + below(130);
                    drawn.resize(newRows, newColumns);
                    reference.resize(newRows, newColumns);
                }
            }
        }
    }

    // Long runs wrap across rows and scroll into the history exactly as libvterm draws them,
    // whatever the pen, and a combining mark or a repeat after a run still applies to its last
    // character.
    void runsAcrossRowsKeepTheirLastCharacter() {
        TerminalEmulator emulator(3, 10, 20);
        emulator.feed("\x1b[1;32m0123456789abcdefghijKLMNOPQRST\x1b[0m");
        emulator.feed("\r\nabcde\xcc\x81");
        emulator.feed("\x1b[3bxyz");
        QCOMPARE(emulator.scrollback().count(), 2);
        QCOMPARE(emulator.lineText(0), QStringLiteral("0123456789"));
        QCOMPARE(emulator.lineText(1), QStringLiteral("abcdefghij"));
        QCOMPARE(emulator.screenText(0), QStringLiteral("KLMNOPQRST"));
        QCOMPARE(emulator.screenText(1), QString::fromUtf8("abcde\xcc\x81"
                                                           "e\xcc\x81"
                                                           "e\xcc\x81"
                                                           "e\xcc\x81"
                                                           "xy"));
        QCOMPARE(emulator.screenText(2), QStringLiteral("z"));
        QCOMPARE(emulator.cursor().row, 2);
        QCOMPARE(emulator.cursor().col, 1);
        std::vector<VTermScreenCell> cells;
        emulator.line(0, cells);
        QVERIFY(cells[0].attrs.bold);
        emulator.line(emulator.scrollback().count() + 2, cells);
        QVERIFY(!cells[0].attrs.bold);
    }

    // A wrap pending at the last column is honoured by the next run; with wrapping off the run
    // keeps overwriting the last column.
    void pendingWrapAndNoWrap() {
        TerminalEmulator emulator(3, 10, 20);
        emulator.feed("123456789Xabcdefgh");
        QCOMPARE(emulator.screenText(0), QStringLiteral("123456789X"));
        QCOMPARE(emulator.screenText(1), QStringLiteral("abcdefgh"));
        emulator.feed("\x1b[?7l\r\n0123456789abcdefghij");
        QCOMPARE(emulator.screenText(2), QStringLiteral("012345678j"));
    }

    // Character sets and insert mode change what a run draws.
    void charsetsAndInsertMode() {
        TerminalEmulator emulator(3, 20, 20);
        emulator.feed("\x1b(0lqqqqqqk\x1b(B plain text");
        QCOMPARE(emulator.screenText(0), QString::fromUtf8("┌──────┐ plain text"));
        emulator.feed("\r\n0123456789\r\x1b[4hinserted\x1b[4l");
        QCOMPARE(emulator.screenText(1), QStringLiteral("inserted0123456789"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TerminalPlainTextTest)

} // namespace terminal_plain_text_test

#include "test_terminal_plain_text.moc"
