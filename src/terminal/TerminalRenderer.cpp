#include "terminal/TerminalRenderer.h"

#include "terminal/TerminalEmulator.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <optional>

namespace quorvel {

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

const QFont& TerminalRenderer::fontFor(const VTermScreenCellAttrs& attrs) const {
    return m_fonts[static_cast<size_t>((attrs.bold ? 1 : 0) + (attrs.italic ? 2 : 0))];
}

bool TerminalRenderer::fitsCell(char32_t c) {
    if (c > 0x20 && c < 0x7f)
        return true;
    auto found = m_fitsCell.constFind(c);
    if (found != m_fitsCell.constEnd())
        return *found;
    const QFontMetricsF metrics(m_fonts[0]);
    const bool fits = metrics.inFontUcs4(c) &&
                      std::abs(metrics.horizontalAdvance(QString::fromUcs4(&c, 1)) - m_cell.width()) < 0.01;
    m_fitsCell.insert(c, fits);
    return fits;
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
            if (!simple) {
                QString text;
                for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k) {
                    const char32_t c = cell.chars[k];
                    text.append(QString::fromUcs4(&c, 1));
                }
                painter.setFont(fontFor(style.attrs));
                painter.setPen(style.fg);
                const QRectF box(column * cw, top, cell.width * cw, ch);
                painter.save();
                painter.setClipRect(box);
                painter.drawText(QPointF(box.left(), baseline), text);
                painter.restore();
                column += std::max<int>(cell.width, 1);
                continue;
            }
            // A one-cell character the font has: its glyph joins the frame's batch.
            const int font = (style.attrs.bold ? 1 : 0) + (style.attrs.italic ? 2 : 0);
            const quint32 glyph = glyphFor(font, first);
            if (glyph) {
                addGlyph(font, style.fg, glyph, QPointF(column * cw, baseline));
            } else {
                const char32_t c = first;
                painter.setFont(fontFor(style.attrs));
                painter.setPen(style.fg);
                painter.drawText(QPointF(column * cw, baseline), QString::fromUcs4(&c, 1));
            }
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
        const qreal baseline = top + m_ascent;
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
                QString text;
                for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k) {
                    const char32_t c = cell.chars[k];
                    text.append(QString::fromUcs4(&c, 1));
                }
                painter.setFont(fontFor(cell.attrs));
                painter.setPen(m_colors.background);
                painter.drawText(QPointF(box.left(), baseline), text);
            }
        }
    }
}

} // namespace quorvel
