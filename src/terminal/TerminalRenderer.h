#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <QVector>

#include "terminal/TerminalGlyphFallback.h"

#include <array>
#include <vector>
#include <vterm.h>

class QPainter;

namespace quorvel {

class TerminalEmulator;

// A span of buffer lines and columns, inclusive at both ends, in line numbers of the buffer.
struct TerminalSelection {
    int startLine = 0;
    int startColumn = 0;
    int endLine = -1;
    int endColumn = -1;
    bool isEmpty() const { return endLine < startLine || (endLine == startLine && endColumn < startColumn); }
    bool contains(int line, int column) const {
        if (isEmpty() || line < startLine || line > endLine)
            return false;
        if (line == startLine && column < startColumn)
            return false;
        if (line == endLine && column > endColumn)
            return false;
        return true;
    }
};

// Colours of the terminal: defaults, the 16 ANSI colours, the 256-colour cube and greys.
struct TerminalColors {
    QColor foreground{0xc5, 0xc8, 0xc6};
    QColor background{0x1d, 0x1f, 0x21};
    QColor cursor{0xe0, 0xe0, 0xe0};
    QColor selection{0x37, 0x4b, 0x6e};
    std::array<QColor, 16> ansi{{{0x1d, 0x1f, 0x21},
                                 {0xcc, 0x66, 0x66},
                                 {0xb5, 0xbd, 0x68},
                                 {0xf0, 0xc6, 0x74},
                                 {0x81, 0xa2, 0xbe},
                                 {0xb2, 0x94, 0xbb},
                                 {0x8a, 0xbe, 0xb7},
                                 {0xc5, 0xc8, 0xc6},
                                 {0x66, 0x66, 0x66},
                                 {0xd5, 0x4e, 0x53},
                                 {0xb9, 0xca, 0x4a},
                                 {0xe7, 0xc5, 0x47},
                                 {0x7a, 0xa6, 0xda},
                                 {0xc3, 0x97, 0xd8},
                                 {0x70, 0xc0, 0xb1},
                                 {0xea, 0xea, 0xea}}};

    QColor indexed(int index) const;
    // A cell colour; `foreground` says which default applies.
    QColor resolve(const VTermColor& color, bool foreground) const;
};

// How the cursor is drawn this frame.
struct TerminalCursorState {
    int line = -1; // buffer line, -1: not drawn
    int column = 0;
    int shape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool focused = true;
};

// Paints buffer lines with a fixed-width font on a cell grid: background runs; the glyphs of
// every one-cell character the font has, placed on the grid without text shaping and drawn
// in one call per colour and font style for the whole frame; single cells elsewhere (wide
// CJK, symbols from other fonts, emoji, combining marks), each fitted inside its cells;
// underline, strike-through, cursor.
class TerminalRenderer {
public:
    TerminalRenderer();

    void setFont(const QFont& font);
    QFont font() const { return m_fonts[0]; }
    QSizeF cellSize() const { return m_cell; }
    TerminalColors& colors() { return m_colors; }
    const TerminalColors& colors() const { return m_colors; }

    // Paints `count` lines of `emulator` starting at buffer line `firstLine`, the first at
    // the painter's origin.
    void paint(QPainter& painter, const TerminalEmulator& emulator, int firstLine, int count,
               const TerminalSelection& selection, const TerminalCursorState& cursor);

private:
    // Glyphs of one colour and font style gathered over a frame.
    struct GlyphBatch {
        QRgb colour;
        int font;
        QVector<quint32> glyphs;
        QVector<QPointF> positions;
    };

    // How one cell's text is drawn when it is not a plain glyph of the terminal's font: in
    // which font, from which point of its box (the baseline's start).
    struct CellArt {
        QFont font;
        QPointF origin;
    };

    bool fitsCell(char32_t c);
    const CellArt& cellArt(const QString& text, int font, int cells);
    // Draws a cell's text that is not a plain glyph, inside `cells` cells from `topLeft`.
    void drawCellText(QPainter& painter, const QString& text, int font, int cells, const QPointF& topLeft,
                      const QColor& colour);
    // The glyph of `c` in font style `font`, 0 when the font has none.
    quint32 glyphFor(int font, char32_t c);
    void addGlyph(int font, const QColor& colour, quint32 glyph, const QPointF& position);

    std::array<QFont, 4> m_fonts;
    QSizeF m_cell;
    qreal m_ascent = 0;
    qreal m_underline = 0;
    qreal m_lineWidth = 1;
    TerminalColors m_colors;
    QHash<char32_t, bool> m_fitsCell;
    QHash<QString, CellArt> m_cellArt;
    TerminalGlyphFallback m_fallback;
    std::array<QRawFont, 4> m_rawFonts;
    std::array<std::array<quint32, 128>, 4> m_asciiGlyphs{};
    std::array<QHash<char32_t, quint32>, 4> m_glyphs;
    std::vector<GlyphBatch> m_batches;
    std::vector<VTermScreenCell> m_cells;
};

} // namespace quorvel
