#include "terminal/TerminalRenderer.h"

#include "terminal/TerminalEmulator.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <unicode/uchar.h>

namespace quorvel {

namespace terminal_renderer {

// Glyphs from other fonts keep this far inside their cells' sides, so that their anti-aliased
// edges do not reach the next cell.
constexpr qreal kInkInset = 0.5;

QString cellText(const VTermScreenCell& cell) {
    QString text;
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k) {
        const char32_t c = cell.chars[k];
        text.append(QString::fromUcs4(&c, 1));
    }
    return text;
}

bool isBlank(const VTermScreenCell& cell) {
    return cell.chars[0] == 0 || cell.chars[0] == ' ';
}

// Where the ink of `text` lies around its baseline's start in `font`.
QRectF inkOf(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(text);
    if (ink.width() > 0 && ink.height() > 0)
        return ink;
    return QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(text),
                  metrics.ascent() + metrics.descent());
}

// The outline of `text` in `font` around its baseline's start (empty for bitmap glyphs).
QRectF outlineOf(const QFont& font, const QString& text) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.boundingRect();
}

void scaleFont(QFont& font, qreal scale) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * scale))));
}

} // namespace terminal_renderer

QColor TerminalColors::indexed(int index) const {
    if (index < 16)
        return ansi[static_cast<size_t>(std::max(index, 0))];
    if (index < 232) {
        const int i = index - 16;
        static constexpr int steps[] = {0, 95, 135, 175, 215, 255};
        return QColor(steps[i / 36], steps[(i / 6) % 6], steps[i % 6]);
    }
    const int grey = 8 + (index - 232) * 10;
    return QColor(grey, grey, grey);
}

QColor TerminalColors::resolve(const VTermColor& color, bool isForeground) const {
    if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color))
        return isForeground ? foreground : background;
    if (VTERM_COLOR_IS_INDEXED(&color))
        return indexed(color.indexed.idx);
    return QColor(color.rgb.red, color.rgb.green, color.rgb.blue);
}

TerminalRenderer::TerminalRenderer() {
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
}

void TerminalRenderer::setFont(const QFont& font) {
    QFont regular = font;
    regular.setKerning(false);
    regular.setStyleStrategy(QFont::PreferAntialias);
    m_fonts[0] = regular;
    m_fonts[1] = regular;
    m_fonts[1].setBold(true);
    m_fonts[2] = regular;
    m_fonts[2].setItalic(true);
    m_fonts[3] = m_fonts[1];
    m_fonts[3].setItalic(true);
    const QFontMetricsF metrics(regular);
    m_cell = QSizeF(metrics.horizontalAdvance(QLatin1Char('M')), std::ceil(metrics.height()));
    m_ascent = metrics.ascent() + (m_cell.height() - metrics.height()) / 2;
    m_underline = std::min(m_ascent + std::max(metrics.underlinePos(), 1.0), m_cell.height() - 1);
    m_lineWidth = std::max(metrics.lineWidth(), 1.0);
    m_fitsCell.clear();
    m_cellArt.clear();
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        m_rawFonts[i] = QRawFont::fromFont(m_fonts[i]);
        m_glyphs[i].clear();
        for (char32_t c = 0; c < 128; ++c) {
            quint32 glyph = 0;
            int count = 1;
            const QChar ch(static_cast<char16_t>(c));
            if (c > 0x20 && c < 0x7f && m_rawFonts[i].isValid() &&
                m_rawFonts[i].glyphIndexesForChars(&ch, 1, &glyph, &count) && count == 1)
                m_asciiGlyphs[i][c] = glyph;
            else
                m_asciiGlyphs[i][c] = 0;
        }
    }
}

bool TerminalRenderer::fitsCell(char32_t c) {
    if (c > 0x20 && c < 0x7f)
        return true;
    auto found = m_fitsCell.constFind(c);
    if (found != m_fitsCell.constEnd())
        return *found;
    // Only the terminal's own font counts (Qt's fallback fonts are not drawn on the grid), and
    // characters shown as emoji are pictures, drawn apart.
    const QFontMetricsF metrics(m_fonts[0]);
    const bool fits = m_rawFonts[0].isValid() && m_rawFonts[0].supportsCharacter(static_cast<uint>(c)) &&
                      !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION) &&
                      std::abs(metrics.horizontalAdvance(QString::fromUcs4(&c, 1)) - m_cell.width()) < 0.01;
    m_fitsCell.insert(c, fits);
    return fits;
}

const TerminalRenderer::CellArt& TerminalRenderer::cellArt(const QString& text, int style, int cells) {
    using namespace terminal_renderer;
    const QString key = QString::number(style * 8 + cells) + QLatin1Char(':') + text;
    auto found = m_cellArt.constFind(key);
    if (found != m_cellArt.constEnd())
        return *found;

    const QFont& terminal = m_fonts[static_cast<size_t>(style)];
    QFont font = terminal;
    bool ownFont = true;
    bool symbol = false;
    const char32_t base = text.isEmpty() ? 0 : text.toUcs4().constFirst();
    if (hasEmojiPresentation(text)) {
        if (!m_fallback.emojiFamily().isEmpty()) {
            font.setFamilies({m_fallback.emojiFamily()});
            font.setBold(false);
            font.setItalic(false);
            ownFont = false;
        }
    } else if (!m_rawFonts[static_cast<size_t>(style)].supportsCharacter(static_cast<uint>(base))) {
        const QString family = m_fallback.symbolFamilyFor(base);
        if (!family.isEmpty()) {
            font.setFamilies({family});
            ownFont = false;
            symbol = true;
            // Sized like the text around it: the symbol font's capitals drawn as tall as the
            // terminal font's (symbol fonts draw smaller or larger at the same point size, and
            // their metric tables do not say by how much).
            const qreal theirs = outlineOf(font, QStringLiteral("H")).height();
            const qreal ours = outlineOf(terminal, QStringLiteral("H")).height();
            if (theirs > 0 && ours > 0)
                scaleFont(font, std::clamp(ours / theirs, 0.5, 2.0));
        }
    }

    // The box the glyph must stay in; a glyph larger than it is drawn smaller, never cut. A
    // symbol in the text's colour may fill its cell as the terminal font's own symbols do; a
    // picture keeps clear of its neighbours.
    const qreal inset = symbol ? 0 : kInkInset;
    const QRectF box = QRectF(0, 0, cells * m_cell.width(), m_cell.height()).adjusted(inset, 0, -inset, 0);
    // A symbol's outline gives its ink exactly; the hinted tight box rounds it out by up to a pixel
    // on each side, which would shrink it for no reason. Colour pictures have no outline.
    const auto measure = [symbol](const QFont& f, const QString& t) {
        const QRectF outline = symbol ? outlineOf(f, t) : QRectF();
        return outline.width() > 0 && outline.height() > 0 ? outline : inkOf(f, t);
    };
    QRectF ink = measure(font, text);
    for (int attempt = 0; attempt < 3 && (ink.width() > box.width() || ink.height() > box.height());
         ++attempt) {
        scaleFont(font, std::min(box.width() / ink.width(), box.height() / ink.height()) * 0.98);
        ink = measure(font, text);
        ownFont = false;
    }
    QPointF origin(0, m_ascent);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (ownFont && advance <= cells * m_cell.width() + 0.01)
        origin.setX((cells * m_cell.width() - advance) / 2); // on the grid, as its neighbours
    else
        origin.setX(box.left() + (box.width() - ink.width()) / 2 - ink.left());
    if (origin.y() + ink.top() < box.top() || origin.y() + ink.bottom() > box.bottom())
        origin.setY(box.top() + (box.height() - ink.height()) / 2 - ink.top());
    return *m_cellArt.insert(key, CellArt{font, origin});
}

void TerminalRenderer::drawCellText(QPainter& painter, const QString& text, int style, int cells,
                                    const QPointF& topLeft, const QColor& colour) {
    const CellArt& art = cellArt(text, style, cells);
    painter.setFont(art.font);
    painter.setPen(colour);
    painter.drawText(topLeft + art.origin, text);
}

quint32 TerminalRenderer::glyphFor(int font, char32_t c) {
    if (c < 128)
        return m_asciiGlyphs[static_cast<size_t>(font)][c];
    QHash<char32_t, quint32>& cache = m_glyphs[static_cast<size_t>(font)];
    auto found = cache.constFind(c);
    if (found != cache.constEnd())
        return *found;
    quint32 glyph = 0;
    const QRawFont& raw = m_rawFonts[static_cast<size_t>(font)];
    if (raw.isValid() && raw.supportsCharacter(static_cast<uint>(c))) {
        const QString text = QString::fromUcs4(&c, 1);
        int count = 2;
        quint32 glyphs[2] = {0, 0};
        if (!raw.glyphIndexesForChars(text.constData(), text.size(), glyphs, &count) || count != 1)
            glyphs[0] = 0;
        glyph = glyphs[0];
    }
    cache.insert(c, glyph);
    return glyph;
}

void TerminalRenderer::addGlyph(int font, const QColor& colour, quint32 glyph, const QPointF& position) {
    const QRgb rgb = colour.rgba();
    for (GlyphBatch& batch : m_batches) {
        if (batch.colour == rgb && batch.font == font) {
            batch.glyphs.append(glyph);
            batch.positions.append(position);
            return;
        }
    }
    m_batches.push_back(GlyphBatch{rgb, font, {glyph}, {position}});
}

void TerminalRenderer::paint(QPainter& painter, const TerminalEmulator& emulator, int firstLine, int count,
                             const TerminalSelection& selection, const TerminalCursorState& cursor) {
    const qreal cw = m_cell.width();
    const qreal ch = m_cell.height();
    const int columns = emulator.columns();
    const bool screenReversed = emulator.reverseVideo();
    m_batches.clear();
    std::optional<VTermScreenCell> cursorCell;
    qreal cursorTop = 0;

    struct Style {
        QColor fg;
        QColor bg;
        VTermScreenCellAttrs attrs;
    };
    std::vector<Style> styles(static_cast<size_t>(columns));

    for (int row = 0; row < count; ++row) {
        const int lineIndex = firstLine + row;
        emulator.line(lineIndex, m_cells);
        const qreal top = row * ch;

        // Resolve colours once per cell.
        for (int column = 0; column < columns; ++column) {
            const VTermScreenCell& cell = m_cells[static_cast<size_t>(column)];
            Style& style = styles[static_cast<size_t>(column)];
            QColor fg = m_colors.resolve(cell.fg, true);
            QColor bg = m_colors.resolve(cell.bg, false);
            if (cell.attrs.reverse != screenReversed)
                std::swap(fg, bg);
            if (selection.contains(lineIndex, column))
                bg = m_colors.selection;
            style.fg = fg;
            style.bg = bg;
            style.attrs = cell.attrs;
        }

        // Backgrounds, merged into runs; the default background is already there.
        for (int column = 0; column < columns;) {
            const QColor bg = styles[static_cast<size_t>(column)].bg;
            int end = column + 1;
            while (end < columns && styles[static_cast<size_t>(end)].bg == bg)
                ++end;
            if (bg != m_colors.background)
                painter.fillRect(QRectF(column * cw, top, (end - column) * cw, ch), bg);
            column = end;
        }

        // Text.
        const qreal baseline = top + m_ascent;
        for (int column = 0; column < columns;) {
            const VTermScreenCell& cell = m_cells[static_cast<size_t>(column)];
            const Style& style = styles[static_cast<size_t>(column)];
            const uint32_t first = cell.chars[0];
            if (first == static_cast<uint32_t>(-1) || first == 0 || first == ' ') {
                ++column;
                continue;
            }
            const bool simple = cell.width == 1 && cell.chars[1] == 0 && fitsCell(first);
            const int font = (style.attrs.bold ? 1 : 0) + (style.attrs.italic ? 2 : 0);
            const quint32 glyph = simple ? glyphFor(font, first) : 0;
            if (!glyph) {
                const QString text = terminal_renderer::cellText(cell);
                int cells = std::max<int>(cell.width, 1);
                // An emoji the program counted as one cell spreads over a blank neighbour.
                if (cells == 1 && column + 1 < columns &&
                    terminal_renderer::isBlank(m_cells[static_cast<size_t>(column + 1)]) &&
                    hasEmojiPresentation(text))
                    cells = 2;
                drawCellText(painter, text, font, cells, QPointF(column * cw, top), style.fg);
                column += std::max<int>(cell.width, 1);
                continue;
            }
            // A one-cell character the font has: its glyph joins the frame's batch.
            addGlyph(font, style.fg, glyph, QPointF(column * cw, baseline));
            ++column;
        }

        // Underline and strike-through, per cell run of the same style.
        for (int column = 0; column < columns; ++column) {
            const Style& style = styles[static_cast<size_t>(column)];
            if (style.attrs.underline) {
                const QRectF line(column * cw, top + m_underline, cw, m_lineWidth);
                painter.fillRect(line, style.fg);
                if (style.attrs.underline == VTERM_UNDERLINE_DOUBLE)
                    painter.fillRect(line.translated(0, -2 * m_lineWidth), style.fg);
            }
            if (style.attrs.strike)
                painter.fillRect(QRectF(column * cw, top + ch / 2, cw, m_lineWidth), style.fg);
        }

        if (cursor.line == lineIndex && cursor.column >= 0 && cursor.column < columns) {
            cursorCell = m_cells[static_cast<size_t>(cursor.column)];
            cursorTop = top;
        }
    }

    // The batched glyphs, one draw per colour and font style.
    for (const GlyphBatch& batch : m_batches) {
        QGlyphRun run;
        run.setRawFont(m_rawFonts[static_cast<size_t>(batch.font)]);
        run.setGlyphIndexes(batch.glyphs);
        run.setPositions(batch.positions);
        painter.setPen(QColor::fromRgba(batch.colour));
        painter.drawGlyphRun(QPointF(0, 0), run);
    }

    if (cursorCell) {
        const VTermScreenCell& cell = *cursorCell;
        const qreal top = cursorTop;
        const qreal width = cw * std::max<int>(cell.width, 1);
        const QRectF box(cursor.column * cw, top, width, ch);
        if (!cursor.focused) {
            painter.setPen(QPen(m_colors.cursor, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        } else if (cursor.shape == VTERM_PROP_CURSORSHAPE_UNDERLINE) {
            painter.fillRect(QRectF(box.left(), box.bottom() - 2, width, 2), m_colors.cursor);
        } else if (cursor.shape == VTERM_PROP_CURSORSHAPE_BAR_LEFT) {
            painter.fillRect(QRectF(box.left(), box.top(), 2, ch), m_colors.cursor);
        } else {
            painter.fillRect(box, m_colors.cursor);
            if (cell.chars[0] && cell.chars[0] != static_cast<uint32_t>(-1)) {
                const int font = (cell.attrs.bold ? 1 : 0) + (cell.attrs.italic ? 2 : 0);
                drawCellText(painter, terminal_renderer::cellText(cell), font, std::max<int>(cell.width, 1),
                             box.topLeft(), m_colors.background);
            }
        }
    }
}

} // namespace quorvel
