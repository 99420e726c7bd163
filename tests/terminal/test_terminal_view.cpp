#include "support/TestMain.h"
#include "support/XvfbRerun.h"
#include "terminal/OpenGLProbe.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalEnvironment.h"
#include "terminal/TerminalView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QOpenGLWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace terminal_view_test {

using namespace quorvel;

QString screenDump(const TerminalView& view) {
    QStringList lines;
    for (int row = 0; row < view.rows(); ++row)
        lines << view.emulator().screenText(row);
    return lines.join(QLatin1Char('\n'));
}

bool screenContains(const TerminalView& view, const QString& text) {
    for (int row = 0; row < view.rows(); ++row) {
        if (view.emulator().screenText(row).contains(text))
            return true;
    }
    return false;
}

// The default environment plus the test's PATH, for children that look programs up.
QStringList environmentWithPath() {
    return defaultTerminalEnvironment() << QStringLiteral("PATH=") + qEnvironmentVariable("PATH");
}

// Paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    std::function<void()> onPaint;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (onPaint)
                onPaint();
        }
        return false;
    }
};

// Starts a program in `view` that turns on the input modes `modes` (escape sequences as printf
// writes them), says "ready" once its terminal reads bytes as they come, then prints the next
// `count` bytes it reads in hex and ends. Whether it got ready.
bool startByteRecorder(TerminalView& view, const QString& modes, qsizetype count) {
    view.startProcess(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("stty raw -echo opost; printf '%1ready\\n'; head -c %2 | od -An -v -tx1")
             .arg(modes)
             .arg(count)},
        environmentWithPath());
    if (!QTest::qWaitFor([&] { return screenContains(view, QStringLiteral("ready")); }, 5000))
        return false;
    QTest::qWait(100); // let stty and head take the terminal
    return true;
}

// The bytes the recorder printed.
QByteArray recordedBytes(const TerminalView& view) {
    const QString dump = screenDump(view);
    return QByteArray::fromHex(dump.mid(dump.indexOf(QLatin1String("ready")) + 5).toLatin1());
}

bool processExists(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

QPoint cellCenter(const TerminalView& view, int column, int row) {
    return view.cellRect(column, row).center().toPoint();
}

class TerminalViewTest : public QObject {
    Q_OBJECT

private slots:
    void colouredAndWideOutputOfAChild() {
        TerminalView view;
        view.resize(640, 200);
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        QSignalSpy titles(&view, &TerminalView::titleChanged);
        QSignalSpy directories(&view, &TerminalView::currentDirectoryChanged);
        view.startProcess(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("printf '\\033]0;my title\\007\\033]7;file://host/srv/proj\\007"
                                          "\\033[1;32mgreen\\033[0m \\033[48;5;200mbg\\033[0m "
                                          "\\344\\270\\255\\346\\226\\207|e\\314\\201|\\n'")});
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().first().value<std::optional<int>>(), std::optional<int>(0));
        QCOMPARE(view.emulator().screenText(0), QString::fromUtf8("green bg 中文|e\xcc\x81|"));
        std::vector<VTermScreenCell> cells;
        view.emulator().line(view.emulator().scrollback().count(), cells);
        QVERIFY(cells[0].attrs.bold);
        QVERIFY(VTERM_COLOR_IS_INDEXED(&cells[0].fg));
        QCOMPARE(int(cells[6].bg.indexed.idx), 200);
        QCOMPARE(int(cells[9].width), 2);
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first().first().toString(), QStringLiteral("my title"));
        QCOMPARE(directories.first().first().value<std::optional<QString>>(),
                 std::optional<QString>(QStringLiteral("/srv/proj")));
        QVERIFY(!view.grab().isNull());
    }

    // What a child sees when no environment is given: the terminal's own, without PATH, with
    // what agents need of the desktop's (SSH and GPG agents, proxies, their own variables).
    void defaultEnvironment() {
        const QList<QByteArray> passed{"SSH_AUTH_SOCK=/run/user/1000/ssh.sock",
                                       "GPG_AGENT_INFO=/run/user/1000/gnupg/S.gpg-agent:0:1",
                                       "http_proxy=http://127.0.0.1:3128",
                                       "HTTPS_PROXY=http://127.0.0.1:3129",
                                       "no_proxy=localhost",
                                       "ALL_PROXY=socks5://127.0.0.1:1080",
                                       "ANTHROPIC_BASE_URL=http://127.0.0.1:9",
                                       "OPENAI_API_KEY=sk-test",
                                       "CLAUDE_CONFIG_DIR=/tmp/claude",
                                       "CODEX_HOME=/tmp/codex"};
        const QList<QByteArray> kept{"MY_ANTHROPIC_KEY=x", "SOME_PROXY=y", "QUORVEL_UNRELATED=z"};
        for (const QByteArray& variable : passed + kept)
            qputenv(variable.left(variable.indexOf('=')), variable.mid(variable.indexOf('=') + 1));
        const auto unset = qScopeGuard([&] {
            for (const QByteArray& variable : passed + kept)
                qunsetenv(variable.left(variable.indexOf('=')));
        });
        TerminalView view;
        view.resize(800, 400);
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        view.startProcess(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("/usr/bin/tr '\\000' '\\n' < /proc/$$/environ | "
                                                  "/usr/bin/sort | /usr/bin/tr '\\n' '|'")});
        QVERIFY(ended.wait(5000));
        const TerminalEmulator& emulator = view.emulator();
        const QStringList all = emulator.text(0, 0, emulator.lineCount() - 1, emulator.columns() - 1)
                                    .remove(QLatin1Char('\n'))
                                    .split(QLatin1Char('|'), Qt::SkipEmptyParts);
        QVERIFY2(all.contains(QStringLiteral("TERM=xterm-256color")), qPrintable(all.join(' ')));
        QVERIFY(all.contains(QStringLiteral("COLORTERM=truecolor")));
        QVERIFY(all.contains(QStringLiteral("LANG=") + terminalUtf8Locale()));
        QVERIFY(all.contains(QStringLiteral("HOME=") + qEnvironmentVariable("HOME")));
        QVERIFY(!all.join(' ').contains(QStringLiteral("PATH=")));
        for (const QByteArray& variable : passed)
            QVERIFY2(all.contains(QString::fromLatin1(variable)), variable.constData());
        for (const QByteArray& variable : kept)
            QVERIFY2(!all.contains(QString::fromLatin1(variable)), variable.constData());
    }

    void childLearnsTheSizeAfterResize() {
        TerminalView view;
        view.resize(500, 300);
        view.show();
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        QSignalSpy sizes(&view, &TerminalView::sizeChanged);
        view.startProcess(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("stty size; read x; stty size; read y")},
                          environmentWithPath());
        const QString first = QStringLiteral("%1 %2").arg(view.rows()).arg(view.columns());
        QTRY_VERIFY2_WITH_TIMEOUT(screenContains(view, first), qPrintable(screenDump(view)), 5000);

        view.resize(700, 420);
        QVERIFY(!sizes.isEmpty());
        QCOMPARE(sizes.last().at(0).toInt(), view.columns());
        QCOMPARE(sizes.last().at(1).toInt(), view.rows());
        const QString second = QStringLiteral("%1 %2").arg(view.rows()).arg(view.columns());
        QVERIFY(second != first);
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(screenContains(view, second), qPrintable(screenDump(view)), 5000);
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(ended.wait(5000));
    }

    // A long output goes through in full, the history keeps the configured number of lines.
    // A hidden terminal (behind the restoring cover) learns a new frame at once.
    void hiddenViewLearnsItsNewSize() {
        QWidget host;
        host.resize(800, 500);
        host.show();
        auto* view = new TerminalView(&host);
        view->setFrame(QRect(0, 0, 300, 150));
        view->show();
        const int columns = view->columns();
        view->hide();
        QSignalSpy sizes(view, &TerminalView::sizeChanged);
        view->setFrame(QRect(0, 0, 700, 400));
        QCOMPARE(sizes.size(), 1);
        QVERIFY(view->columns() > columns);
        QCOMPARE(sizes.first().at(0).toInt(), view->columns());
    }

    void largeOutputFillsTheScrollback() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 20000; ++i)
            file.write(QStringLiteral("line %1 \033[3%2mcoloured\033[0m text\n")
                           .arg(i, 5, 10, QLatin1Char('0'))
                           .arg(i % 8)
                           .toUtf8());
        file.close();

        TerminalView view;
        view.resize(600, 240);
        view.setScrollbackLines(5000);
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        view.startProcess(QStringLiteral("/bin/cat"), {file.fileName()});
        QVERIFY(ended.wait(20000));
        const TerminalEmulator& emulator = view.emulator();
        QCOMPARE(emulator.scrollback().count(), 5000);
        // The last line sits above the cursor's empty line.
        const int last = emulator.lineCount() - 1 - (emulator.rows() - 1 - emulator.cursor().row) - 1;
        QCOMPARE(emulator.lineText(last), QStringLiteral("line 20000 coloured text"));
        QCOMPARE(emulator.lineText(last - 5000), QStringLiteral("line 15000 coloured text"));
        QCOMPARE(view.displayOffset(), emulator.scrollback().count());
    }

    void exitStatusIsReported_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("exit 3") << "/bin/sh" << QStringList{"-c", "exit 3"} << 3;
        QTest::newRow("killed by SIGTERM")
            << "/bin/sh" << QStringList{"-c", "kill -TERM $$"} << 128 + SIGTERM;
        QTest::newRow("no such program") << "/nonexistent/agent" << QStringList{} << 127;
    }

    void exitStatusIsReported() {
        QFETCH(QString, executable);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        TerminalView view;
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        view.startProcess(executable, arguments);
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().value<std::optional<int>>(), std::optional<int>(status));
        QVERIFY(!view.isProcessRunning());
    }

    // Terminate: no exit report, and a child that ignores the hang-up is killed and reaped.
    void terminateEndsAChildThatIgnoresHangup() {
        auto* view = new TerminalView;
        QSignalSpy ended(view, &TerminalView::processTerminated);
        view->startProcess(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"),
                            QStringLiteral("trap '' HUP TERM; echo ready; while :; do sleep 0.1; done")},
                           environmentWithPath());
        QTRY_VERIFY_WITH_TIMEOUT(screenContains(*view, QStringLiteral("ready")), 5000);
        const qint64 pid = view->processId();
        QVERIFY(pid > 0);
        view->terminate();
        QVERIFY(!view->isProcessRunning());
        delete view;
        QTRY_VERIFY_WITH_TIMEOUT(!processExists(pid), 8000);
        QCOMPARE(ended.size(), 0);
    }

    // A second start while a process runs does nothing.
    void startWhileRunningIsIgnored() {
        TerminalView view;
        view.startProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read x")});
        const qint64 pid = view.processId();
        QVERIFY(pid > 0);
        view.startProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
        QCOMPARE(view.processId(), pid);
    }

    // A full-screen pager driven through keys.
    void lessPagesThroughAFile() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("numbers.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 300; ++i)
            file.write(QByteArray("number ") + QByteArray::number(i) + "\n");
        file.close();

        TerminalView view;
        view.resize(600, 300);
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        QStringList environment = environmentWithPath();
        environment << QStringLiteral("LESS=") << QStringLiteral("LESSHISTFILE=-");
        view.startProcess(QStringLiteral("/usr/bin/less"), {file.fileName()}, environment);
        QTRY_VERIFY2_WITH_TIMEOUT(view.emulator().screenText(0) == QLatin1String("number 1"),
                                  qPrintable(screenDump(view)), 5000);
        QVERIFY(view.emulator().altScreen());

        QTest::keyClick(&view, Qt::Key_Space);
        const QString secondPage = QStringLiteral("number %1").arg(view.rows());
        QTRY_VERIFY2_WITH_TIMEOUT(view.emulator().screenText(0) == secondPage, qPrintable(screenDump(view)),
                                  5000);
        QTest::keyClick(&view, Qt::Key_Down);
        QTRY_VERIFY2_WITH_TIMEOUT(view.emulator().screenText(0) ==
                                      QStringLiteral("number %1").arg(view.rows() + 1),
                                  qPrintable(screenDump(view)), 5000);
        QTest::keyClick(&view, 'G', Qt::ShiftModifier);
        QTRY_VERIFY2_WITH_TIMEOUT(view.emulator().screenText(view.rows() - 2) == QLatin1String("number 300"),
                                  qPrintable(screenDump(view)), 5000);
        QTest::keyClick(&view, Qt::Key_Q);
        QVERIFY(ended.wait(5000));
        QVERIFY(!view.emulator().altScreen());
    }

    // An editor: insert text, leave insert mode, write and quit.
    void viEditsAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.txt"));
        TerminalView view;
        view.resize(600, 300);
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        view.startProcess(QStringLiteral("/usr/bin/vi"),
                          {QStringLiteral("-u"), QStringLiteral("NONE"), QStringLiteral("-N"),
                           QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("NONE"), path},
                          environmentWithPath());
        QTRY_VERIFY2_WITH_TIMEOUT(view.emulator().screenText(1).startsWith(QLatin1Char('~')),
                                  qPrintable(screenDump(view)), 5000);
        QTest::keyClicks(&view, QStringLiteral("ihello terminal"));
        QTRY_VERIFY2_WITH_TIMEOUT(view.emulator().screenText(0) == QLatin1String("hello terminal"),
                                  qPrintable(screenDump(view)), 5000);
        QTest::keyClick(&view, Qt::Key_Escape);
        QTest::keyClicks(&view, QStringLiteral("0dw"));
        QTRY_VERIFY2_WITH_TIMEOUT(view.emulator().screenText(0) == QLatin1String("terminal"),
                                  qPrintable(screenDump(view)), 5000);
        QTest::keyClicks(&view, QStringLiteral(":wq"));
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(ended.wait(5000));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("terminal\n"));
    }

    // Focus reporting, bracketed paste and mouse reporting, as the program asked for them.
    void inputModesReachTheProgram() {
        TerminalView view;
        view.resize(800, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QByteArray expected = "\x1b[I"                      // focus in
                                    "\xc3\xa9"                    // text from an input method
                                    "\x1b[200~a\rb[201~\x1b[201~" // paste, newline as CR, ESC removed
                                    "\x1b[<0;3;2M\x1b[<0;3;2m";   // click at column 3, row 2
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        QVERIFY2(startByteRecorder(view, QStringLiteral("\\033[?2004h\\033[?1004h\\033[?1000h\\033[?1006h"),
                                   expected.size()),
                 qPrintable(screenDump(view)));

        QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(&view, &focusIn);
        QInputMethodEvent composing(QStringLiteral("e"), {});
        QApplication::sendEvent(&view, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("é"));
        QApplication::sendEvent(&view, &committed);
        view.pasteText(QStringLiteral("a\nb\x1b[201~"));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 2, 1));
        QVERIFY(ended.wait(5000));
        QCOMPARE(recordedBytes(view), expected);
    }

    // Pasted text reaches the program as text: no control character but tab and line breaks,
    // so nothing in it ends the bracketed paste early or acts as a typed key.
    void pasteReachesTheProgramAsText_data() {
        QTest::addColumn<bool>("bracketed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("end marker split around another")
            << true << QStringLiteral("x\x1b[20\x1b[201~1~\r\nrm -rf ~\n")
            << QByteArray("\x1b[200~x[20[201~1~\rrm -rf ~\r\x1b[201~");
        QTest::newRow("keys and sequences")
            << true << QStringLiteral("a\x03\tb\x1b[A\x04\x7f\u0085\u009b1m\x00é\r")
            << QByteArray("\x1b[200~a\tb[A1m\xc3\xa9\r\x1b[201~");
        QTest::newRow("without brackets")
            << false << QStringLiteral("ls\x1b[201~\x03 -l\n") << QByteArray("ls[201~ -l\r");
    }

    void pasteReachesTheProgramAsText() {
        QFETCH(bool, bracketed);
        QFETCH(QString, pasted);
        QFETCH(QByteArray, expected);
        TerminalView view;
        view.resize(800, 300);
        view.show();
        QSignalSpy ended(&view, &TerminalView::processTerminated);
        QVERIFY2(
            startByteRecorder(view, bracketed ? QStringLiteral("\\033[?2004h") : QString(), expected.size()),
            qPrintable(screenDump(view)));
        view.pasteText(pasted);
        QVERIFY(ended.wait(5000));
        QCOMPARE(recordedBytes(view), expected);
    }

    void selectionAndCopy() {
        TerminalView view;
        view.resize(600, 200);
        view.show();
        view.emulator().feed("hello world foo\r\nsecond line");
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 7, 0));
        QCOMPARE(view.selectedText(), QStringLiteral("world"));
        // A third click on the same cell takes the line.
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 7, 0));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 7, 0));
        QCOMPARE(view.selectedText(), QStringLiteral("hello world foo"));

        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 6, 0));
        QMouseEvent move(QEvent::MouseMove, cellCenter(view, 3, 1),
                         view.viewport()->mapToGlobal(cellCenter(view, 3, 1)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(view, 3, 1));
        QCOMPARE(view.selectedText(), QStringLiteral("world foo\nseco"));

        QApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("world foo\nseco"));
    }

    // Scrolling back stays on the same text while output goes on; typing returns to the end.
    void scrollingThroughTheHistory() {
        TerminalView view;
        view.resize(600, 200);
        view.show();
        view.setScrollbackLines(1000);
        for (int i = 0; i < 100; ++i)
            view.emulator().feed("out " + QByteArray::number(i) + "\r\n");
        const int history = view.emulator().scrollback().count();
        QVERIFY(history > 80);
        QCOMPARE(view.displayOffset(), history);

        view.scrollBy(10);
        QCOMPARE(view.displayOffset(), history - 10);
        const QString top = view.emulator().lineText(view.displayOffset());
        view.emulator().feed("more 1\r\nmore 2\r\n");
        QCOMPARE(view.emulator().lineText(view.displayOffset()), top);

        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(view.scrolledBack(), 15);
        QTest::keyClick(&view, Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(view.scrolledBack(), 15 + view.rows());

        QTest::keyClick(&view, Qt::Key_X);
        QCOMPARE(view.scrolledBack(), 0);
        view.setScrollbackLines(20);
        QCOMPARE(view.emulator().scrollback().count(), 20);
        QCOMPARE(view.verticalScrollBar()->maximum(), 20);
    }

    void applicationShortcutsPassTheTerminal_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("application");
        QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << false;
        QTest::newRow("ctrl+n") << int(Qt::Key_N) << int(Qt::ControlModifier) << false;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << false;
        QTest::newRow("ctrl+shift+c (copy)")
            << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("ctrl+shift+v (paste)")
            << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("ctrl+shift+n")
            << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("ctrl+,") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << true;
        QTest::newRow("ctrl+q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << true;
        // The pane keys are the window's; Tab in every form stays the program's.
        QTest::newRow("f6") << int(Qt::Key_F6) << int(Qt::NoModifier) << true;
        QTest::newRow("shift+f6") << int(Qt::Key_F6) << int(Qt::ShiftModifier) << true;
        QTest::newRow("ctrl+f6") << int(Qt::Key_F6) << int(Qt::ControlModifier) << false;
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << false;
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
        QTest::newRow("ctrl+tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << false;
    }

    void applicationShortcutsPassTheTerminal() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, application);
        QCOMPARE(TerminalView::isApplicationShortcut(key, Qt::KeyboardModifiers(modifiers)), application);
    }

    // Output arriving faster than the screen shows frames is drawn once per frame, all of it;
    // output after a quiet spell (a keystroke's echo) is drawn at once, not a frame later.
    void outputIsDrawnOncePerFrame() {
        TerminalView view;
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.emulator().feed("[?12l"); // no blinking cursor drawing frames of its own
        const int interval = view.frameInterval();
        QVERIFY(interval >= 1 && interval <= 1000);
        PaintCounter counter(view.viewport());
        QString painted;
        counter.onPaint = [&] { painted = view.emulator().screenText(0); };
        QTest::qWait(3 * interval);

        QElapsedTimer clock;
        clock.start();
        const int before = counter.paints;
        int fed = 0;
        while (clock.elapsed() < 20 * interval) {
            view.emulator().feed("\x1b[H\x1b[2Jredraw " + QByteArray::number(++fed));
            QCoreApplication::processEvents();
        }
        const qint64 elapsed = clock.elapsed();
        const int paints = counter.paints - before;
        QVERIFY2(fed > 4 * paints, qPrintable(QStringLiteral("%1 reads, %2 paints").arg(fed).arg(paints)));
        QVERIFY2(paints <= elapsed / interval + 2,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints).arg(elapsed)));
        // The last output reaches the screen with the next frame, and then nothing is drawn.
        QTRY_COMPARE(painted, QStringLiteral("redraw %1").arg(fed));
        QTest::qWait(3 * interval);
        const int settled = counter.paints;
        QTest::qWait(3 * interval);
        QCOMPARE(counter.paints, settled);

        // After a quiet spell: drawn in the next turns of the event loop, without waiting.
        view.emulator().feed("x");
        for (int turn = 0; turn < 5 && counter.paints == settled; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(counter.paints, settled + 1);
        QCOMPARE(painted, QStringLiteral("redraw %1x").arg(fed));
    }

    // With a context (Mesa under Xvfb) the view draws through OpenGL. Run in a child process
    // on an X server of its own, since the tests' own platform has no OpenGL.
    void gpuRenderingWithContext() {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            TerminalView view;
            view.resize(400, 200);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // Xvfb's OpenGL is Mesa drawing in software: refused, saying so, asked once.
            const OpenGLProbe& probe = openGLProbe();
            QVERIFY(probe.available);
            QVERIFY2(probe.software, qPrintable(probe.renderer));
            for (int attempt = 0; attempt < 2; ++attempt) {
                const auto refused = view.enableGpuRendering();
                QVERIFY(refused.has_value());
                QVERIFY2(refused->description().contains(probe.renderer) &&
                             (probe.renderer.contains(QLatin1String("llvmpipe")) ||
                              probe.renderer.contains(QLatin1String("softpipe"))),
                         qPrintable(refused->description()));
                QVERIFY(!view.isGpuRendering());
                QVERIFY(!qobject_cast<QOpenGLWidget*>(view.viewport()));
            }
            QCOMPARE(&openGLProbe(), &probe);
            // Where software drawing is accepted (to measure it) the OpenGL viewport draws.
            TerminalView::acceptSoftwareOpenGL(true);
            const auto error = view.enableGpuRendering();
            QVERIFY2(!error, error ? qPrintable(error->description()) : "");
            QVERIFY(view.isGpuRendering());
            QVERIFY(qobject_cast<QOpenGLWidget*>(view.viewport()));
            QVERIFY(!view.enableGpuRendering()); // once on, it stays on
            view.emulator().feed("\x1b[42m      \x1b[0m");
            const QPoint inside = cellCenter(view, 2, 0);
            auto* surface = qobject_cast<QOpenGLWidget*>(view.viewport());
            QTRY_COMPARE(surface->grabFramebuffer().pixelColor(inside), TerminalColors().indexed(2));
            // It follows resizes (its framebuffer too) and keeps drawing.
            view.resize(500, 260);
            QTRY_COMPARE(surface->grabFramebuffer().size(),
                         view.viewport()->size() * view.devicePixelRatio());
            view.emulator().feed("\r\x1b[41m      \x1b[0m");
            QTRY_COMPARE(surface->grabFramebuffer().pixelColor(inside), TerminalColors().indexed(1));
            return;
        }
        const test::XvfbRerun run =
            test::rerunUnderXvfb(*this, QStringLiteral("gpuRenderingWithContext"), 60000);
        if (!run.available)
            QSKIP("xvfb-run is not installed");
        QVERIFY2(run.passed, run.output.constData());
    }

    void softwareRenderers_data() {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << "softpipe" << true;
        QTest::newRow("swrast") << "Software Rasterizer" << true;
        QTest::newRow("radeon built with LLVM")
            << "AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0)" << false;
        QTest::newRow("intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        QTest::newRow("nvidia") << "NVIDIA GeForce GTX 1080/PCIe/SSE2" << false;
        QTest::newRow("virgl") << "virgl (NVIDIA GeForce RTX 3070)" << false;
    }

    void softwareRenderers() {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(isSoftwareRenderer(renderer), software);
    }

    // Without an OpenGL context (the offscreen platform) the view says so and keeps painting.
    void gpuRenderingWithoutContext() {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("needs the offscreen platform");
        TerminalView view;
        view.resize(300, 200);
        const auto error = view.enableGpuRendering();
        QVERIFY(error.has_value());
        QVERIFY(!error->description().isEmpty());
        QVERIFY(!view.isGpuRendering());
        view.show();
        view.emulator().feed("still drawn");
        QVERIFY(!view.grab().isNull());
    }
};

QUORVEL_TEST_MAIN(TerminalViewTest)

} // namespace terminal_view_test

#include "test_terminal_view.moc"
