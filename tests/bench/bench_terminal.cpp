// Terminal speed and memory: emulator throughput through the scrollback, full-screen paint,
// scrollback memory. Prints "name value unit" lines.
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalRenderer.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <malloc.h>

using namespace quorvel;

namespace {

constexpr qint64 kFeedBytes = 200ll * 1000 * 1000;
constexpr qsizetype kReadSize = 64 * 1024;

QByteArray plainText() {
    QByteArray text;
    int i = 0;
    while (text.size() < 4 * 1024 * 1024) {
        text += "src/module" + QByteArray::number(i % 37) + "/file" + QByteArray::number(i % 101) +
                ".cpp: compiled object " + QByteArray::number(i) + " with flags -O2 -Wall -Wextra done\n";
        ++i;
    }
    return text;
}

QByteArray colouredText() {
    QByteArray text;
    int i = 0;
    while (text.size() < 4 * 1024 * 1024) {
        const QByteArray line = QByteArray::number(i % 900 + 10);
        text += "\x1b[1msrc/parser/Node" + QByteArray::number(i % 53) + ".cpp:" + line +
                ":17: \x1b[1;31merror: \x1b[0m\x1b[1mexpected ';' after expression\x1b[0m\n"
                "  " +
                line +
                " |     auto value = compute(\x1b[32mitem\x1b[0m, index)\n"
                "      |                                         \x1b[1;32m^\x1b[0m\n"
                "\x1b[38;5;244m[" +
                QByteArray::number(i % 100) + "%]\x1b[0m Building CXX object \x1b[36mNode.o\x1b[0m\n";
        ++i;
    }
    return text;
}

// What the terminal reads when a program writes `text` to its pseudo-terminal: the line
// discipline turns each line feed into carriage return and line feed (ONLCR).
QByteArray throughTerminal(QByteArray text) {
    return text.replace("\n", "\r\n");
}

double throughput(const QByteArray& sample) {
    TerminalEmulator emulator(50, 160, 10000);
    emulator.onOutput = [](const char*, size_t) {};
    QElapsedTimer timer;
    timer.start();
    qint64 fed = 0;
    while (fed < kFeedBytes) {
        for (qsizetype offset = 0; offset < sample.size() && fed < kFeedBytes; offset += kReadSize) {
            const qsizetype length = std::min(kReadSize, sample.size() - offset);
            emulator.feed(sample.constData() + offset, static_cast<size_t>(length));
            fed += length;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    return fed / 1e6 / seconds;
}

double paintFullScreen() {
    TerminalEmulator emulator(60, 200, 1000);
    QByteArray screen;
    for (int row = 0; row < 60; ++row) {
        for (int word = 0; word < 20; ++word)
            screen += "\x1b[3" + QByteArray::number((row + word) % 8) + (word % 3 == 0 ? ";1" : "") +
                      "mword" + QByteArray::number(word) + "\x1b[0m" + (word % 4 == 0 ? "\x1b[44m" : "") +
                      "-x-\x1b[0m ";
        if (row < 59)
            screen += "\r\n";
    }
    emulator.feed(screen);
    TerminalRenderer renderer;
    renderer.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QSizeF cell = renderer.cellSize();
    QImage image(QSizeF(cell.width() * 200, cell.height() * 60).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    TerminalCursorState cursor;
    cursor.line = emulator.scrollback().count() + 10;
    cursor.column = 5;
    const auto frame = [&] {
        QPainter painter(&image);
        painter.fillRect(image.rect(), renderer.colors().background);
        renderer.paint(painter, emulator, emulator.scrollback().count(), 60, TerminalSelection{}, cursor);
    };
    for (int i = 0; i < 10; ++i)
        frame(); // warm the glyph caches
    constexpr int frames = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i)
        frame();
    return timer.nsecsElapsed() / 1e6 / frames;
}

double scrollbackMegabytes() {
    const size_t before = mallinfo2().uordblks;
    auto* emulator = new TerminalEmulator(24, 80, 20000);
    const QByteArray sample = colouredText() + plainText();
    qsizetype offset = 0;
    while (emulator->scrollback().count() < 20000) {
        const qsizetype length = std::min(kReadSize, sample.size() - offset);
        emulator->feed(sample.constData() + offset, static_cast<size_t>(length));
        offset = (offset + length) % sample.size();
    }
    // Keep only the emulator's growth: the sample itself is freed first.
    const size_t after = mallinfo2().uordblks;
    const double megabytes = (after - before) / 1e6;
    delete emulator;
    return megabytes;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("throughput_plain_mbps %.1f MB/s\n", throughput(throughTerminal(plainText())));
    std::printf("throughput_color_mbps %.1f MB/s\n", throughput(throughTerminal(colouredText())));
    // The same text with bare line feeds, as a program gets it with output processing off:
    // every line starts where the last one ended, so rows fill edge to edge.
    std::printf("throughput_plain_bare_lf_mbps %.1f MB/s\n", throughput(plainText()));
    std::printf("throughput_color_bare_lf_mbps %.1f MB/s\n", throughput(colouredText()));
    std::printf("paint_full_screen_ms %.2f ms\n", paintFullScreen());
    std::printf("scrollback_20k_mb %.2f MB\n", scrollbackMegabytes());
    return 0;
}
