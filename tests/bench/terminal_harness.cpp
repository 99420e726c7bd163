// One terminal view in a window, running one command: for comparing the embedded terminal with
// other terminals on the same workload (tests/bench/terminal-vs-xterm.sh).
//
//   terminal-harness [--gpu] [--columns N] [--rows N] -- command [arguments…]
//
// Exits when the command has ended and its output has been drawn, printing "name value unit"
// lines: the time from start to the command's exit and to the last painted frame, the CPU time
// and peak memory of this process (the command's own not counted).
#include "terminal/TerminalEnvironment.h"
#include "terminal/TerminalView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QtMath>

#include <cstdio>
#include <sys/resource.h>

using namespace quorvel;

namespace {

// Paints of the view's viewport, timed.
class FrameClock : public QObject {
public:
    explicit FrameClock(const QElapsedTimer& clock)
        : m_clock(clock) {}
    qint64 lastFrameMs = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            lastFrameMs = m_clock.elapsed();
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

int usage() {
    std::fprintf(stderr,
                 "usage: terminal-harness [--gpu] [--columns N] [--rows N] -- command [arguments...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    bool gpu = false;
    int columns = 120;
    int rows = 40;
    qsizetype at = 0;
    for (; at < arguments.size() && arguments[at] != QLatin1String("--"); ++at) {
        if (arguments[at] == QLatin1String("--gpu"))
            gpu = true;
        else if (arguments[at] == QLatin1String("--columns") && at + 1 < arguments.size())
            columns = arguments[++at].toInt();
        else if (arguments[at] == QLatin1String("--rows") && at + 1 < arguments.size())
            rows = arguments[++at].toInt();
        else
            return usage();
    }
    if (at + 1 >= arguments.size() || columns < 2 || rows < 1)
        return usage();
    // The child is started as named, without a search of PATH.
    const QString found = QStandardPaths::findExecutable(arguments[at + 1]);
    const QString program = found.isEmpty() ? arguments[at + 1] : found;
    const QStringList programArguments = arguments.mid(at + 2);

    QElapsedTimer clock;
    clock.start();
    TerminalView view;
    view.setWindowTitle(QStringLiteral("terminal-harness"));
    const QSizeF cell = view.cellSize();
    const int scrollBar = view.verticalScrollBar()->sizeHint().width();
    const QPointF margin = view.cellRect(0, 0).topLeft();
    view.resize(qCeil(cell.width() * columns + 2 * margin.x()) + scrollBar,
                qCeil(cell.height() * rows + 2 * margin.y()));
    view.show();
    if (gpu) {
        // Measured as it is, whatever renderer this machine's OpenGL has.
        TerminalView::acceptSoftwareOpenGL(true);
        if (const auto error = view.enableGpuRendering()) {
            std::fprintf(stderr, "terminal-harness: %s\n", qPrintable(error->description()));
            return 1;
        }
    }
    FrameClock frames(clock);
    view.viewport()->installEventFilter(&frames);

    qint64 exitMs = -1;
    int exitCode = 0;
    QObject::connect(&view, &TerminalView::processTerminated, &app, [&](std::optional<int> code) {
        exitMs = clock.elapsed();
        exitCode = code.value_or(127);
        // The output read last is drawn at the next frame: give it a few.
        QTimer::singleShot(200, &app, [&] {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            const double cpuMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
                                 usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
            std::printf("exit_ms %lld ms\n", static_cast<long long>(exitMs));
            std::printf("last_frame_ms %lld ms\n", static_cast<long long>(frames.lastFrameMs));
            std::printf("cpu_ms %.0f ms\n", cpuMs);
            std::printf("peak_rss_kb %ld kB\n", usage.ru_maxrss);
            std::printf("grid %d x %d cells\n", view.columns(), view.rows());
            std::fflush(stdout);
            app.exit(exitCode);
        });
    });
    view.startProcess(program, programArguments,
                      defaultTerminalEnvironment() << QStringLiteral("PATH=") + qEnvironmentVariable("PATH"));
    return app.exec();
}
