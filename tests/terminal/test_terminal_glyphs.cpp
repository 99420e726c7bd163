#include "support/TestMain.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalFont.h"
#include "terminal/TerminalGlyphFallback.h"
#include "terminal/TerminalView.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QtTest>

#include <cmath>

namespace terminal_glyphs_test {

using namespace quorvel;

const QColor kRed(0xff, 0, 0);

// The columns of pixels a cell rectangle touches, and those it covers whole.
struct PixelSpan {
    int first;
    int last;
};
PixelSpan touched(qreal left, qreal right) {
    return {static_cast<int>(std::floor(left)), static_cast<int>(std::ceil(right)) - 1};
}
PixelSpan covered(qreal left, qreal right) {
    return {static_cast<int>(std::ceil(left)), static_cast<int>(std::floor(right)) - 1};
}

// Pixels of `image` in the span and rows that are not `background`.
QList<QColor> inkIn(const QImage& image, PixelSpan columns, PixelSpan rows, const QColor& background) {
    QList<QColor> ink;
    for (int y = std::max(rows.first, 0); y <= std::min(rows.last, image.height() - 1); ++y)
        for (int x = std::max(columns.first, 0); x <= std::min(columns.last, image.width() - 1); ++x)
            if (image.pixelColor(x, y) != background)
                ink << image.pixelColor(x, y);
    return ink;
}

// A pixel of red text on the terminal's background: only the red channel rises above it.
bool isRedOnBackground(const QColor& pixel, const QColor& background) {
    return pixel.green() <= background.green() + 2 && pixel.blue() <= background.blue() + 2;
}

class TerminalGlyphsTest : public QObject {
    Q_OBJECT

private slots:
    // The symbols agents print most are text by default: they come from a monochrome font in the
    // cell's colour, inside their cell. Emoji are pictures over two cells, fitted, never cut.
    void symbolsTakeTheCellColourAndEmojiFitTwoCells() {
        QVERIFY2(!TerminalGlyphFallback().symbolFamilyFor(U'\u23FA').isEmpty(),
                 "no monochrome font has U+23FA: install fonts-symbola");
        TerminalView view;
        view.resize(600, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // ⏺ ✔ ▶ text by default; ✅ emoji (two cells); ✔ + U+FE0F emoji counted as one cell
        // with a blank beside it; ⏺ + U+FE0E text asked for.
        view.emulator().feed(
            QByteArray("\x1b[?25l\x1b[38;2;255;0;0m") +
            QStringLiteral("\u23FA \u2714 \u25B6 \u2705 \u2714\uFE0F  \u23FA\uFE0E x").toUtf8());
        std::vector<VTermScreenCell> cells;
        view.emulator().line(view.emulator().scrollback().count(), cells);
        QCOMPARE(int(cells[6].width), 2);
        QCOMPARE(int(cells[9].width), 1);

        const QColor background = TerminalColors().background;
        QTRY_VERIFY(
            !inkIn(view.viewport()->grab().toImage(), touched(0, 200), touched(0, 30), background).isEmpty());
        const QImage image = view.viewport()->grab().toImage();
        QCOMPARE(image.devicePixelRatio(), 1.0);
        const QRectF row = view.cellRect(0, 0);
        const PixelSpan rowPixels = touched(row.top(), row.bottom());

        struct Glyph {
            int column;
            int cells;
            bool text;
        };
        const QList<Glyph> glyphs{{0, 1, true},  {2, 1, true},  {4, 1, true}, {6, 2, false},
                                  {9, 2, false}, {12, 1, true}, {14, 1, true}};
        for (const Glyph& glyph : glyphs) {
            const QRectF box =
                view.cellRect(glyph.column, 0).united(view.cellRect(glyph.column + glyph.cells - 1, 0));
            const QList<QColor> ink = inkIn(image, touched(box.left(), box.right()), rowPixels, background);
            QVERIFY2(ink.size() > box.width() * box.height() / 12,
                     qPrintable(QStringLiteral("column %1 is not drawn").arg(glyph.column)));
            const qsizetype red = std::count_if(ink.cbegin(), ink.cend(), [&](const QColor& pixel) {
                return isRedOnBackground(pixel, background);
            });
            if (glyph.text)
                QVERIFY2(red == ink.size(),
                         qPrintable(QStringLiteral("column %1 is not in the text's colour: "
                                                   "%2 of %3 pixels")
                                        .arg(glyph.column)
                                        .arg(ink.size() - red)
                                        .arg(ink.size())));
            else
                QVERIFY2(red < ink.size() / 2,
                         qPrintable(QStringLiteral("column %1 is not a colour picture").arg(glyph.column)));
        }
        // Nothing reaches the blank cells between them, nor the rows above and below.
        for (const int blank : {1, 3, 5, 8, 11, 13}) {
            const QRectF cell = view.cellRect(blank, 0);
            QVERIFY2(inkIn(image, covered(cell.left(), cell.right()), rowPixels, background).isEmpty(),
                     qPrintable(QStringLiteral("ink in blank column %1").arg(blank)));
        }
        const QRectF below = view.cellRect(0, 1);
        QVERIFY(inkIn(image, touched(0, image.width()), covered(below.top(), below.bottom()), background)
                    .isEmpty());
        QVERIFY(inkIn(image, touched(0, image.width()), covered(0, row.top()), background).isEmpty());
    }

    // A symbol the terminal's font lacks (Claude Code's bullet) is drawn as large as that font's
    // own symbols beside it (its black circle), not shrunk to a dot.
    void aSymbolFromAnotherFontIsSizedLikeTheText() {
        TerminalView view;
        view.resize(300, 80);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(QRawFont::fromFont(view.terminalFont()).supportsCharacter(U'\u25CF'));
        QVERIFY(!QRawFont::fromFont(view.terminalFont()).supportsCharacter(U'\u23FA'));
        view.emulator().feed(QByteArray("\x1b[?25l\x1b[38;2;255;0;0m") +
                             QStringLiteral("\u23FA \u25CF").toUtf8());
        const QColor background = TerminalColors().background;
        QTRY_VERIFY(
            !inkIn(view.viewport()->grab().toImage(), touched(0, 100), touched(0, 30), background).isEmpty());
        const QImage image = view.viewport()->grab().toImage();
        // How much of a cell the ink covers, partly covered pixels in part.
        const auto coverage = [&](int column) {
            const QRectF cell = view.cellRect(column, 0);
            qreal sum = 0;
            for (const QColor& pixel : inkIn(image, touched(cell.left() - 1, cell.right() + 1),
                                             touched(cell.top(), cell.bottom()), background))
                sum += qreal(pixel.red() - background.red()) / (255 - background.red());
            return sum;
        };
        const qreal bullet = coverage(0);
        const qreal circle = coverage(2);
        QVERIFY2(bullet >= 0.85 * circle && bullet <= 1.15 * circle,
                 qPrintable(QStringLiteral("%1 against %2").arg(bullet).arg(circle)));
    }

    void emojiPresentation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emoji");
        QTest::newRow("record button") << QStringLiteral("\u23FA") << false;
        QTest::newRow("check mark") << QStringLiteral("\u2714") << false;
        QTest::newRow("play") << QStringLiteral("\u25B6") << false;
        QTest::newRow("box drawing") << QStringLiteral("\u2500") << false;
        QTest::newRow("letter") << QStringLiteral("a") << false;
        QTest::newRow("white check mark") << QStringLiteral("\u2705") << true;
        QTest::newRow("face") << QStringLiteral("\U0001F600") << true;
        QTest::newRow("check mark, emoji asked for") << QStringLiteral("\u2714\uFE0F") << true;
        QTest::newRow("face, text asked for") << QStringLiteral("\U0001F600\uFE0E") << false;
    }

    void emojiPresentation() {
        QFETCH(QString, text);
        QFETCH(bool, emoji);
        QCOMPARE(hasEmojiPresentation(text), emoji);
    }

    // Some desktops give a proportional font as the fixed one: the terminal takes a monospaced
    // font of the same size instead, and keeps a monospaced one as it is.
    void proportionalFixedFontIsReplaced_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("kept");
        QTest::newRow("proportional") << QStringLiteral("DejaVu Sans") << false;
        QTest::newRow("monospaced") << QStringLiteral("DejaVu Sans Mono") << true;
    }

    void proportionalFixedFontIsReplaced() {
        QFETCH(QString, family);
        QFETCH(bool, kept);
        QVERIFY(QFontDatabase::hasFamily(family));
        const QFont given(family, 11);
        QCOMPARE(isMonospaced(given), kept);
        const QFont font = terminalFont(given);
        QVERIFY(isMonospaced(font));
        QCOMPARE(font.pointSizeF(), 11.0);
        if (kept)
            QCOMPARE(font, given);
        else
            QVERIFY(QFontInfo(font).family() != family);
    }

    // The text keeps off the pane's edges; the margin is the terminal's background, not the
    // window's, and the grid fits inside it.
    void textKeepsAnInnerMargin() {
        TerminalView view;
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.emulator().feed("\x1b[41m\x1b[2J\x1b[H");
        const QColor red = TerminalColors().indexed(1);
        QTRY_COMPARE(view.viewport()->grab().toImage().pixelColor(view.cellRect(0, 0).center().toPoint()),
                     red);
        const QImage image = view.viewport()->grab().toImage();
        const QRectF first = view.cellRect(0, 0);
        const QRectF last = view.cellRect(view.columns() - 1, view.rows() - 1);
        QVERIFY(first.left() >= 2 && first.top() >= 2);
        QVERIFY(last.right() <= image.width() - 2 && last.bottom() <= image.height() - 2);
        QCOMPARE(image.pixelColor(0, 0), TerminalColors().background);
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), TerminalColors().background);
        QCOMPARE(image.pixelColor(QPointF(first.left() + 1, first.top() + 1).toPoint()), red);
        QCOMPARE(image.pixelColor(QPointF(last.right() - 1, last.bottom() - 1).toPoint()), red);
        // A click lands on the cell drawn under it.
        view.emulator().feed("\x1b[0mword");
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                           view.cellRect(1, 0).center().toPoint());
        QCOMPARE(view.selectedText(), QStringLiteral("word"));
    }
};

QUORVEL_TEST_MAIN(TerminalGlyphsTest)

} // namespace terminal_glyphs_test

#include "test_terminal_glyphs.moc"
