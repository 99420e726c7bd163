#include "support/TestMain.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalKeyEncoder.h"

#include <QtTest>

namespace terminal_emulator_test {

using namespace quorvel;

// Everything the emulator sends towards the program.
struct Capture {
    QByteArray bytes;
    explicit Capture(TerminalEmulator& emulator) {
        emulator.onOutput = [this](const char* data, size_t length) {
            bytes.append(data, static_cast<qsizetype>(length));
        };
    }
};

VTermScreenCell cellAt(const TerminalEmulator& emulator, int line, int column) {
    std::vector<VTermScreenCell> cells;
    emulator.line(line, cells);
    return cells[static_cast<size_t>(column)];
}

class TerminalEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    // Lines that scroll off keep their characters and styles in the history.
    void scrollbackKeepsTextAndStyles() {
        TerminalEmulator emulator(3, 20, 100);
        emulator.feed(
            "\x1b[1;31mred\x1b[0m \x1b[38;2;1;2;3mrgb\x1b[0m \xe4\xb8\xad\xe6\x96\x87 e\xcc\x81!\r\n");
        emulator.feed("\x1b[7mrev\x1b[0m \x1b[4;3munder\x1b[0m\r\n");
        for (int i = 0; i < 5; ++i)
            emulator.feed(QByteArray("filler ") + QByteArray::number(i) + "\r\n");

        QCOMPARE(emulator.scrollback().count(), 5);
        QCOMPARE(emulator.lineText(0), QString::fromUtf8("red rgb 中文 e\xcc\x81!"));
        QCOMPARE(emulator.lineText(1), QStringLiteral("rev under"));

        const VTermScreenCell red = cellAt(emulator, 0, 0);
        QVERIFY(red.attrs.bold);
        QVERIFY(VTERM_COLOR_IS_INDEXED(&red.fg));
        QVERIFY(red.fg.indexed.idx == 1 || red.fg.indexed.idx == 9); // bold may brighten
        const VTermScreenCell rgb = cellAt(emulator, 0, 4);
        QVERIFY(VTERM_COLOR_IS_RGB(&rgb.fg));
        QCOMPARE(int(rgb.fg.rgb.blue), 3);
        const VTermScreenCell wide = cellAt(emulator, 0, 8);
        QCOMPARE(int(wide.width), 2);
        QCOMPARE(wide.chars[0], uint32_t(0x4E2D));
        QCOMPARE(cellAt(emulator, 0, 9).chars[0], uint32_t(-1));
        const VTermScreenCell combined = cellAt(emulator, 0, 13);
        QCOMPARE(combined.chars[0], uint32_t('e'));
        QCOMPARE(combined.chars[1], uint32_t(0x301));
        QVERIFY(cellAt(emulator, 1, 0).attrs.reverse);
        QVERIFY(!cellAt(emulator, 1, 3).attrs.reverse);
        QVERIFY(cellAt(emulator, 1, 4).attrs.underline);
        QVERIFY(cellAt(emulator, 1, 4).attrs.italic);
        const VTermScreenCell blank = cellAt(emulator, 1, 15);
        QVERIFY(VTERM_COLOR_IS_DEFAULT_BG(&blank.bg));
    }

    void scrollbackIsBoundedAndShrinks() {
        TerminalEmulator emulator(2, 10, 5);
        for (int i = 0; i < 20; ++i)
            emulator.feed("line " + QByteArray::number(i) + "\r\n");
        // 20 lines and a cursor line: 19 scrolled off, 5 kept (14..18), 19 on screen.
        QCOMPARE(emulator.scrollback().count(), 5);
        QCOMPARE(emulator.lineText(0), QStringLiteral("line 14"));
        QCOMPARE(emulator.screenText(0), QStringLiteral("line 19"));
        QCOMPARE(emulator.scrollback().droppedCount(), uint64_t(14));

        emulator.scrollback().setLimit(2);
        QCOMPARE(emulator.scrollback().count(), 2);
        QCOMPARE(emulator.lineText(0), QStringLiteral("line 17"));
        emulator.scrollback().setLimit(0);
        emulator.feed("more\r\n");
        QCOMPARE(emulator.scrollback().count(), 0);
    }

    // Growing the screen brings history back onto it; shrinking pushes it out again.
    void resizeMovesLinesBetweenScreenAndHistory() {
        TerminalEmulator emulator(4, 12, 100);
        for (int i = 0; i < 10; ++i)
            emulator.feed("row " + QByteArray::number(i) + (i < 9 ? "\r\n" : ""));
        QCOMPARE(emulator.scrollback().count(), 6);
        emulator.resize(8, 12);
        QCOMPARE(emulator.scrollback().count(), 2);
        QCOMPARE(emulator.screenText(0), QStringLiteral("row 2"));
        QCOMPARE(emulator.screenText(7), QStringLiteral("row 9"));
        QCOMPARE(emulator.cursor().row, 7);
        emulator.resize(3, 12);
        QCOMPARE(emulator.screenText(2), QStringLiteral("row 9"));
        QCOMPARE(emulator.lineText(emulator.scrollback().count() - 1), QStringLiteral("row 6"));
    }

    // Shrinking with the cursor above the last written line keeps the cursor's line on screen
    // (and the emulator in bounds) and cuts what no longer fits below it.
    void shrinkingKeepsTheCursorLineOnScreen() {
        TerminalEmulator emulator(12, 40, 100);
        emulator.feed("top\x1b[12;1Hbottom\x1b[H");
        emulator.resize(5, 40);
        QCOMPARE(emulator.cursor().row, 0);
        emulator.feed("abc");
        QCOMPARE(emulator.screenText(0), QStringLiteral("abc"));
        QCOMPARE(emulator.scrollback().count(), 0);
        for (int row = 1; row < 5; ++row)
            QVERIFY(emulator.screenText(row).isEmpty());
    }

    void alternateScreenKeepsHistoryOut() {
        TerminalEmulator emulator(3, 10, 100);
        emulator.feed("a\r\nb\r\nc\r\nd");
        const int before = emulator.scrollback().count();
        emulator.feed("\x1b[?1049h");
        QVERIFY(emulator.altScreen());
        for (int i = 0; i < 10; ++i)
            emulator.feed("x\r\n");
        QCOMPARE(emulator.scrollback().count(), before);
        emulator.feed("\x1b[?1049l");
        QVERIFY(!emulator.altScreen());
        QCOMPARE(emulator.screenText(2), QStringLiteral("d"));
    }

    // Screen edits that move parts of the screen: scroll regions, line and character
    // insertion and deletion, reverse index, erasing.
    void screenOperations_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("screen");
        QTest::addColumn<int>("history");
        const QByteArray four = "one\r\ntwo\r\nthree\r\nfour";
        QTest::newRow("plain scroll")
            << four + "\r\nfive" << QStringList{"two", "three", "four", "five"} << 1;
        QTest::newRow("scroll region keeps the rows outside")
            << four + "\x1b[2;3r\x1b[3;1H\nnew" << QStringList{"one", "three", "new", "four"} << 0;
        QTest::newRow("region from the top feeds the history")
            << four + "\x1b[1;3r\x1b[3;1H\nnew" << QStringList{"two", "three", "new", "four"} << 1;
        QTest::newRow("insert line") << four + "\x1b[2;1H\x1b[L" << QStringList{"one", "", "two", "three"}
                                     << 0;
        QTest::newRow("delete line") << four + "\x1b[2;1H\x1b[M" << QStringList{"one", "three", "four", ""}
                                     << 0;
        QTest::newRow("insert characters")
            << four + "\x1b[3;2H\x1b[2@XY" << QStringList{"one", "two", "tXYhree", "four"} << 0;
        QTest::newRow("delete characters")
            << four + "\x1b[3;2H\x1b[2P" << QStringList{"one", "two", "tee", "four"} << 0;
        QTest::newRow("reverse index at the top")
            << four + "\x1b[1;1H\x1bMtop" << QStringList{"top", "one", "two", "three"} << 0;
        QTest::newRow("erase display") << four + "\x1b[2;2H\x1b[J" << QStringList{"one", "t", "", ""} << 0;
        QTest::newRow("wide character overwritten")
            << QByteArray("\xe4\xb8\xad\xe6\x96\x87\r\x1b[3Cx") << QStringList{"\u4E2D x", "", "", ""} << 0;
    }

    void screenOperations() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, screen);
        QFETCH(int, history);
        TerminalEmulator emulator(4, 10, 100);
        emulator.feed(input);
        QStringList actual;
        for (int row = 0; row < 4; ++row)
            actual << emulator.screenText(row);
        QCOMPARE(actual, screen);
        QCOMPARE(emulator.scrollback().count(), history);
    }

    // Erasing takes the current background colour (as xterm does).
    void eraseUsesTheCurrentBackground() {
        TerminalEmulator emulator(3, 10, 100);
        emulator.feed("ab\x1b[44m\x1b[K\x1b[0m\r\n\x1b[42m\r\n");
        const VTermScreenCell erased = cellAt(emulator, 0, 5);
        QVERIFY(VTERM_COLOR_IS_INDEXED(&erased.bg));
        QCOMPARE(int(erased.bg.indexed.idx), 4);
        const VTermScreenCell plain = cellAt(emulator, 0, 1);
        QVERIFY(VTERM_COLOR_IS_DEFAULT_BG(&plain.bg));
        // A line scrolled in while a background is set gets it.
        emulator.feed("\r\n");
        const VTermScreenCell scrolledIn = cellAt(emulator, emulator.scrollback().count() + 2, 3);
        QCOMPARE(int(scrolledIn.bg.indexed.idx), 2);
    }

    // Erases to the end of a row in different colours, then text written past them: each cell
    // keeps what was last put there, on the screen and in the history.
    void erasedRowEndsKeepTheirCellsIntoHistory() {
        TerminalEmulator emulator(3, 12, 100);
        emulator.feed("abcdef\x1b[4G\x1b[44m\x1b[K\x1b[0m\x1b[7G\x1b[K\x1b[10GX");
        QCOMPARE(cellAt(emulator, 0, 2).chars[0], uint32_t('c'));
        QCOMPARE(int(cellAt(emulator, 0, 5).bg.indexed.idx), 4);
        const VTermScreenCell defaultBlank = cellAt(emulator, 0, 6);
        QVERIFY(VTERM_COLOR_IS_DEFAULT_BG(&defaultBlank.bg));
        QCOMPARE(cellAt(emulator, 0, 8).chars[0], uint32_t(0));
        QCOMPARE(cellAt(emulator, 0, 9).chars[0], uint32_t('X'));
        emulator.feed("\r\n\r\n\r\n");
        QCOMPARE(emulator.scrollback().count(), 1);
        QCOMPARE(emulator.lineText(0), QStringLiteral("abc      X"));
        QCOMPARE(int(cellAt(emulator, 0, 3).bg.indexed.idx), 4);
        const VTermScreenCell historyBlank = cellAt(emulator, 0, 7);
        QVERIFY(VTERM_COLOR_IS_DEFAULT_BG(&historyBlank.bg));
        QCOMPARE(emulator.screenText(2), QString());
    }

    // Output that makes libvterm 0.1.4 write outside its memory or loop for ever is defused:
    // more than sixteen arguments (the rest are ignored), a repeat of a glyph without width,
    // C1 codes written as UTF-8 (width -1 in libvterm).
    void hostileOutput() {
        TerminalEmulator emulator(4, 20, 10);
        QByteArray many = "\x1b[";
        for (int i = 0; i < 15; ++i)
            many += "0;";
        emulator.feed(many + "1mB\x1b[0m");
        many.clear();
        many = "\x1b[";
        for (int i = 0; i < 200; ++i)
            many += "0;";
        emulator.feed(many + "1mN");
        QCOMPARE(emulator.screenText(0), QStringLiteral("BN"));
        QVERIFY(cellAt(emulator, 0, 0).attrs.bold);  // the sixteenth argument counts
        QVERIFY(!cellAt(emulator, 0, 1).attrs.bold); // the 201st does not

        // A lone combining mark has no width; the zero-width space joins the X before it.
        emulator.feed("\r\n\xcc\x81\x1b[5bX\xe2\x80\x8b\x1b[3bY");
        QCOMPARE(emulator.screenText(1),
                 QString::fromUtf8("X\xe2\x80\x8bX\xe2\x80\x8bX\xe2\x80\x8bX\xe2\x80\x8bY"));

        emulator.feed("\r\na\xc2\x85\xc2\x9b\x1b[4hb\xc2");
        emulator.feed("\x80"
                      "c\x1b[4l\x1bH");
        // A read that ends in text after a cut character (libvterm decodes one character more
        // than the read holds).
        TerminalEmulator cut(2, 10, 0);
        cut.feed("z\xe2\n");
        cut.feed("y");
        QCOMPARE(cut.screenText(1), QString::fromUtf8(" \xef\xbf\xbdy"));
        // The lead bytes left waiting show as replacement characters, as any cut sequence.
        QCOMPARE(emulator.screenText(2), QString::fromUtf8("a\xef\xbf\xbd"
                                                           "b\xef\xbf\xbd"
                                                           "c"));
        QCOMPARE(emulator.cursor().col, 5);
    }

    // A window made smaller keeps the cursor and the saved cursor on the screen, whatever the
    // program's margins (as when a full-screen program exits after the window shrank).
    void shrinkingWithMarginsAndSavedCursor() {
        TerminalEmulator emulator(30, 100, 100);
        emulator.feed("\x1b[?1049h\x1b[20;28r\x1b[?69h\x1b[60;90s\x1b[25;80H");
        emulator.feed("\x1b[?1049l");
        emulator.feed("\x1b[28;95H\x1b"
                      "7");
        emulator.resize(10, 40);
        QCOMPARE(emulator.cursor().row, 9);
        QCOMPARE(emulator.cursor().col, 39);
        emulator.feed("\x1b"
                      "8");
        QCOMPARE(emulator.cursor().row, 9);
        QCOMPARE(emulator.cursor().col, 39);
        // A line feed on the bottom row scrolls the whole screen, the old margins being gone.
        emulator.feed("\x1b[4hin\x1b[L\x1b[P\x1b[4l\r\nlast\n");
        QCOMPARE(emulator.screenText(8), QStringLiteral("last"));
        QCOMPARE(emulator.cursor().row, 9);
        QCOMPARE(emulator.cursor().col, 4);
        emulator.feed("\x1b[?1049h\x1b[?1049l\x1b[Hfirst\r\nsecond");
        QCOMPARE(emulator.screenText(0), QStringLiteral("first"));
        QCOMPARE(emulator.screenText(1), QStringLiteral("second"));
    }

    // The title and the current directory survive being split anywhere between reads.
    void titleAndDirectoryAcrossSplitWrites() {
        const QByteArray stream =
            "before\x1b]2;Build \xe2\x9c\x93 done\x07mid\x1b]7;file://host/tmp/a%20b\x1b\\after"
            "\x1b]0;second\x1b\\";
        for (int split = 1; split < stream.size(); ++split) {
            TerminalEmulator emulator(3, 40, 10);
            QStringList titles;
            std::optional<QString> directory;
            emulator.onTitleChanged = [&](const QString& title) { titles << title; };
            emulator.onDirectoryChanged = [&](const std::optional<QString>& d) { directory = d; };
            emulator.feed(stream.left(split));
            emulator.feed(stream.mid(split));
            QCOMPARE(titles, QStringList({QStringLiteral("Build ✓ done"), QStringLiteral("second")}));
            QCOMPARE(directory, std::optional<QString>(QStringLiteral("/tmp/a b")));
            QCOMPARE(emulator.screenText(0), QStringLiteral("beforemidafter"));
        }
    }

    void directoryThatIsNoFileUrlIsNone() {
        TerminalEmulator emulator(3, 40, 10);
        emulator.feed("\x1b]7;file://host/home/me\x07");
        QCOMPARE(emulator.currentDirectory(), std::optional<QString>(QStringLiteral("/home/me")));
        emulator.feed("\x1b]7;http://host/x\x07");
        QCOMPARE(emulator.currentDirectory(), std::nullopt);
    }

    void keyEncoding_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applicationCursor");
        QTest::addColumn<QByteArray>("expected");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                  alt = Qt::AltModifier;
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << false << QByteArray("a");
        QTest::newRow("utf-8 text") << int(Qt::Key_unknown) << none << "é中" << false << QByteArray("é中");
        QTest::newRow("enter") << int(Qt::Key_Return) << none << "\r" << false << QByteArray("\r");
        QTest::newRow("shift+enter") << int(Qt::Key_Return) << shift << "\r" << false
                                     << QByteArray("\x1b[13;2u");
        QTest::newRow("tab") << int(Qt::Key_Tab) << none << "\t" << false << QByteArray("\t");
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << shift << "" << false << QByteArray("\x1b[Z");
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b" << false << QByteArray("\x7f");
        QTest::newRow("ctrl+backspace")
            << int(Qt::Key_Backspace) << ctrl << "" << false << QByteArray("\x08");
        QTest::newRow("alt+backspace")
            << int(Qt::Key_Backspace) << alt << "" << false << QByteArray("\x1b\x7f");
        QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b" << false << QByteArray("\x1b");
        QTest::newRow("up") << int(Qt::Key_Up) << none << "" << false << QByteArray("\x1b[A");
        QTest::newRow("up, application mode")
            << int(Qt::Key_Up) << none << "" << true << QByteArray("\x1bOA");
        QTest::newRow("ctrl+left") << int(Qt::Key_Left) << ctrl << "" << false << QByteArray("\x1b[1;5D");
        QTest::newRow("shift+right") << int(Qt::Key_Right) << shift << "" << true << QByteArray("\x1b[1;2C");
        QTest::newRow("alt+down") << int(Qt::Key_Down) << alt << "" << false << QByteArray("\x1b[1;3B");
        QTest::newRow("home") << int(Qt::Key_Home) << none << "" << false << QByteArray("\x1b[H");
        QTest::newRow("end, application mode")
            << int(Qt::Key_End) << none << "" << true << QByteArray("\x1bOF");
        QTest::newRow("page up") << int(Qt::Key_PageUp) << none << "" << false << QByteArray("\x1b[5~");
        QTest::newRow("ctrl+page down")
            << int(Qt::Key_PageDown) << ctrl << "" << false << QByteArray("\x1b[6;5~");
        QTest::newRow("insert") << int(Qt::Key_Insert) << none << "" << false << QByteArray("\x1b[2~");
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << "" << false << QByteArray("\x1b[3~");
        QTest::newRow("shift+delete")
            << int(Qt::Key_Delete) << shift << "" << false << QByteArray("\x1b[3;2~");
        QTest::newRow("f1") << int(Qt::Key_F1) << none << "" << false << QByteArray("\x1bOP");
        QTest::newRow("ctrl+f1") << int(Qt::Key_F1) << ctrl << "" << false << QByteArray("\x1b[1;5P");
        QTest::newRow("f5") << int(Qt::Key_F5) << none << "" << false << QByteArray("\x1b[15~");
        QTest::newRow("shift+f5") << int(Qt::Key_F5) << shift << "" << false << QByteArray("\x1b[15;2~");
        QTest::newRow("f12") << int(Qt::Key_F12) << none << "" << false << QByteArray("\x1b[24~");
        QTest::newRow("ctrl+c") << int(Qt::Key_C) << ctrl << "\x03" << false << QByteArray("\x03");
        QTest::newRow("ctrl+shift+a")
            << int(Qt::Key_A) << (ctrl | shift) << "" << false << QByteArray("\x01");
        QTest::newRow("ctrl+space") << int(Qt::Key_Space) << ctrl << "" << false << QByteArray("\x00", 1);
        QTest::newRow("ctrl+[") << int(Qt::Key_BracketLeft) << ctrl << "" << false << QByteArray("\x1b");
        QTest::newRow("ctrl+\\") << int(Qt::Key_Backslash) << ctrl << "" << false << QByteArray("\x1c");
        QTest::newRow("ctrl+/") << int(Qt::Key_Slash) << ctrl << "" << false << QByteArray("\x1f");
        QTest::newRow("ctrl+i") << int(Qt::Key_I) << ctrl << "" << false << QByteArray("\t");
        QTest::newRow("alt+x (meta)") << int(Qt::Key_X) << alt << "x" << false << QByteArray("\x1bx");
        QTest::newRow("alt+shift+x") << int(Qt::Key_X) << (alt | shift) << "X" << false
                                     << QByteArray("\x1bX");
        QTest::newRow("ctrl+alt+c") << int(Qt::Key_C) << (ctrl | alt) << "" << false
                                    << QByteArray("\x1b\x03");
        QTest::newRow("alt+é") << int(Qt::Key_Eacute) << alt << "é" << false << QByteArray("\x1bé");
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << shift << "" << false << QByteArray();
    }

    void keyEncoding() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, applicationCursor);
        QFETCH(QByteArray, expected);
        TerminalEmulator emulator(5, 20, 10);
        if (applicationCursor)
            emulator.feed("\x1b[?1h");
        Capture capture(emulator);
        const bool sent = encodeKeyPress(emulator, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(sent, !expected.isEmpty());
        QCOMPARE(capture.bytes, expected);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TerminalEmulatorTest)

} // namespace terminal_emulator_test

#include "test_terminal_emulator.moc"
