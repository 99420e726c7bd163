#include "terminal/TerminalEmulator.h"

#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quorvel {

namespace {

// Shorter runs cost libvterm less than the bookkeeping of drawing them here.
constexpr size_t kShortestDrawnRun = 3;

void appendCell(QString& text, const VTermScreenCell& cell) {
    if (cell.chars[0] == static_cast<uint32_t>(-1))
        return;
    if (cell.chars[0] == 0) {
        text.append(QLatin1Char(' '));
        return;
    }
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k) {
        const char32_t c = cell.chars[k];
        text.append(QString::fromUcs4(&c, 1));
    }
}

} // namespace

TerminalEmulator::TerminalEmulator(int rows, int columns, int scrollbackLines)
    : m_scrollback(scrollbackLines)
    , m_rows(std::max(rows, 1))
    , m_columns(std::max(columns, 1)) {
    TerminalScrollback::blankCell(m_defaultBlank);
    m_pen = m_defaultBlank;
    m_primary.cells.assign(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns), m_defaultBlank);
    m_alternate.cells = m_primary.cells;
    resetExtents(m_primary, m_rows, 0, m_defaultBlank);
    resetExtents(m_alternate, m_rows, 0, m_defaultBlank);

    m_vterm = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &TerminalEmulator::outputCallback, this);
    m_state = vterm_obtain_state(m_vterm);
    static const VTermStateCallbacks callbacks = [] {
        VTermStateCallbacks c;
        std::memset(&c, 0, sizeof c);
        c.putglyph = &TerminalEmulator::putGlyphCallback;
        c.movecursor = &TerminalEmulator::moveCursorCallback;
        c.scrollrect = &TerminalEmulator::scrollRectCallback;
        c.moverect = &TerminalEmulator::moveRectCallback;
        c.erase = &TerminalEmulator::eraseCallback;
        c.initpen = &TerminalEmulator::initPenCallback;
        c.setpenattr = &TerminalEmulator::penAttributeCallback;
        c.settermprop = &TerminalEmulator::propertyCallback;
        c.resize = &TerminalEmulator::resizeCallback;
        c.setlineinfo = &TerminalEmulator::lineInfoCallback;
        return c;
    }();
    vterm_state_set_callbacks(m_state, &callbacks, this);
    vterm_state_set_bold_highbright(m_state, 1);
    vterm_state_reset(m_state, 1);
}

TerminalEmulator::~TerminalEmulator() {
    vterm_free(m_vterm);
}

size_t TerminalEmulator::incompleteCharacterStart(const char* data, size_t length) {
    // Up to five continuation bytes after a lead byte, as libvterm's decoder reads them.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    size_t lead = length;
    while (lead > 0 && length - lead < 6 && bytes[lead - 1] >= 0x80 && bytes[lead - 1] < 0xc0)
        --lead;
    if (lead == 0)
        return length;
    const unsigned char c = bytes[--lead];
    const size_t needed = c < 0xc0   ? 0
                          : c < 0xe0 ? 2
                          : c < 0xf0 ? 3
                          : c < 0xf8 ? 4
                          : c < 0xfc ? 5
                          : c < 0xfe ? 6
                                     : 0;
    return length - lead < needed ? lead : length;
}

size_t TerminalEmulator::unfinishedSequenceStart(const char* data, size_t length) {
    // Longer ones (many arguments) are rare, and are cancelled by a resize.
    constexpr size_t kLongest = 64;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const size_t first = length > kLongest ? length - kLongest : 0;
    size_t escape = length;
    while (escape > first && bytes[escape - 1] != 0x1b)
        --escape;
    if (escape == first)
        return length;
    // After the ESC only what goes on a sequence: intermediates, or "[" then parameters and
    // intermediates, with control characters among them (executed without ending it).
    bool controlSequence = false;
    bool begun = false;
    for (size_t i = escape; i < length; ++i) {
        const unsigned char c = bytes[i];
        if (c == 0x18 || c == 0x1a)
            return length;
        if (c < 0x20 || c == 0x7f)
            continue;
        if (!begun && c == '[')
            controlSequence = true;
        else if (c > (controlSequence ? 0x3f : 0x2f))
            return length;
        begun = true;
    }
    return escape - 1;
}

void TerminalEmulator::feed(const char* data, size_t length) {
    // A character cut between two reads is put back together before libvterm sees it: its
    // decoders are chosen afresh for each run of text, so the halves would be read apart. So is
    // a control sequence: libvterm 0.1.4 misreads a string terminator (ESC \) cut after its
    // ESC, and a resize is best made with no sequence begun.
    if (!m_heldBack.empty()) {
        m_joined.assign(m_heldBack);
        m_joined.append(data, length);
        m_heldBack.clear();
        data = m_joined.data();
        length = m_joined.size();
    }
    size_t complete = unfinishedSequenceStart(data, length);
    if (complete == length)
        complete = incompleteCharacterStart(data, length);
    m_heldBack.assign(data + complete, length - complete);
    process(data, complete);
}

void TerminalEmulator::process(const char* data, size_t length) {
    if (length == 0)
        return;
    size_t offset = 0;
    size_t delivered = 0;
    TerminalInputShadow::Span span;
    while (m_shadow.next(data, length, offset, span)) {
        using Kind = TerminalInputShadow::SpanKind;
        if (span.kind == Kind::PlainText &&
            (!m_plainTextShortcut || span.end - span.begin < kShortestDrawnRun))
            continue;
        // Only styles lie between a run whose cursor movement is held back and the next.
        if (span.kind != Kind::PlainText || span.begin != m_deferredRun)
            moveDeferredCursor();
        if (span.kind == Kind::Command) {
            // The string's end goes in one write with what comes before it: libvterm 0.1.4
            // takes the string's length as -1 when a write starts with the backslash of ESC \.
            write(data + delivered, span.end - delivered);
            delivered = span.end;
            handleOsc(QByteArray::fromStdString(m_shadow.command()));
            continue;
        }
        if (span.afterText)
            writeText(data + delivered, span.begin - delivered);
        else
            write(data + delivered, span.begin - delivered);
        delivered = span.end;
        switch (span.kind) {
        case Kind::PlainText:
            m_deferredRun = TerminalInputShadow::styledRunAfter(data, length, span.end, kShortestDrawnRun);
            drawPlainText(data + span.begin, span.end - span.begin, span.settled,
                          m_deferredRun != static_cast<size_t>(-1));
            break;
        case Kind::Withheld:
            break;
        case Kind::Repeat:
            // libvterm repeats its last glyph by advancing by its width: none, or a negative
            // one, would never end. Such a repeat is cancelled (CAN) instead.
            write(m_lastGlyphWidth > 0 ? data + span.begin : "\x18", 1);
            break;
        case Kind::Restore: {
            write(data + span.begin, 1);
            // Back inside the screen: each cursor movement clamps both coordinates.
            VTermPos cursor;
            vterm_state_get_cursorpos(m_state, &cursor);
            if (cursor.row >= m_rows)
                write("\x1b[" + QByteArray::number(cursor.row - m_rows + 1) + "A");
            else if (cursor.col >= m_columns)
                write("\x1b[" + QByteArray::number(cursor.col - m_columns + 1) + "D");
            break;
        }
        case Kind::Command:
            break;
        case Kind::Cancel:
            write("\x18", 1);
            break;
        case Kind::DeviceControl:
            // libvterm's own reading of the string is dropped (CAN in place of its end).
            write("\x18", 1);
            answerDeviceControl(m_shadow.command());
            break;
        case Kind::Alignment:
            // The test pattern's glyphs are not the last glyph a repeat would draw.
            m_aligning = true;
            write(data + span.begin, 1);
            m_aligning = false;
            break;
        }
    }
    moveDeferredCursor();
    m_deferredRun = static_cast<size_t>(-1);
    const size_t trailing = m_shadow.trailingText();
    if (trailing != static_cast<size_t>(-1) && trailing >= delivered) {
        write(data + delivered, trailing - delivered);
        writeText(data + trailing, length - trailing);
    } else {
        write(data + delivered, length - delivered);
    }
    if (m_changed) {
        m_changed = false;
        if (onChanged)
            onChanged();
    }
}

void TerminalEmulator::answerDeviceControl(const std::string& text) {
    // The status requests (DECRQSS) libvterm answers reach it whole, in one write; any other is
    // answered as not understood here (libvterm 0.1.4 would pass a number as a string to
    // sprintf for it). Other device control strings mean nothing to libvterm.
    static const char* const answered[] = {"$qm", "$qr", "$qs", "$q q", "$q\"q"};
    if (std::find(std::begin(answered), std::end(answered), text) != std::end(answered)) {
        write("\x1bP" + QByteArray::fromStdString(text) + "\x1b\\");
    } else if (text.starts_with("$q") && onOutput) {
        static const char notUnderstood[] = "\x1bP0$r\x1b\\";
        onOutput(notUnderstood, sizeof notUnderstood - 1);
    }
}

void TerminalEmulator::write(const char* data, size_t length) {
    if (length > 0)
        vterm_input_write(m_vterm, data, length);
}

void TerminalEmulator::writeText(const char* data, size_t length) {
    if (length == 0)
        return;
    // The NUL (which libvterm skips) ends the text before the write does: see trailingText().
    m_textCopy.assign(data, length);
    m_textCopy.push_back('\0');
    vterm_input_write(m_vterm, m_textCopy.data(), m_textCopy.size());
}

void TerminalEmulator::moveDeferredCursor() {
    if (m_deferredColumns == 0)
        return;
    char move[16] = "\x1b[";
    char* const end = std::to_chars(move + 2, move + sizeof move - 1, m_deferredColumns).ptr;
    *end = 'C';
    write(move, static_cast<size_t>(end + 1 - move));
    m_deferredColumns = 0;
}

void TerminalEmulator::drawPlainText(const char* text, size_t length, bool settled, bool styledRunFollows) {
    // Each row's stretch of the run is drawn here up to the last column but one, libvterm's
    // cursor is moved past it, and libvterm draws the character after: its own state (wrap
    // pending at the last column, the glyph to combine with, the glyph to repeat) is then what
    // drawing the whole run would have left. Where that state is not known (a wrap may be
    // pending: the cursor near the right edge, or double-width lines since the last reset; a
    // half-read character waits in the decoder), libvterm draws one character first, which
    // settles it. When another run follows after nothing but styles, a run that ends before the
    // last column is drawn here whole and libvterm's cursor moved once for both: the next run
    // leaves libvterm's state as it should be.
    char move[24] = "\x1b[";
    size_t i = 0;
    bool stalled = false;
    while (i < length) {
        VTermPos cursor;
        vterm_state_get_cursorpos(m_state, &cursor);
        cursor.col += m_deferredColumns;
        if (static_cast<unsigned>(cursor.row) >= static_cast<unsigned>(m_rows) ||
            static_cast<unsigned>(cursor.col) >= static_cast<unsigned>(m_columns)) [[unlikely]] {
            // Whatever put libvterm's cursor off the screen, nothing is drawn there.
            moveDeferredCursor();
            writeText(text + i, length - i);
            return;
        }
        const VTermLineInfo* line = vterm_state_get_lineinfo(m_state, cursor.row);
        if (line->doublewidth || line->doubleheight) {
            moveDeferredCursor();
            writeText(text + i, length - i);
            return;
        }
        if (!settled || cursor.col >= m_columns - 2 || m_shadow.hadDoubleWidthLines()) {
            moveDeferredCursor();
            settled = true;
            const char probe[2] = {text[i], '\0'};
            m_probe = Probe{};
            m_probe.active = true;
            write(probe, 2);
            m_probe.active = false;
            ++i;
            const VTermPos before = cursor;
            vterm_state_get_cursorpos(m_state, &cursor);
            if (m_probe.glyphs == 0 || m_probe.first != static_cast<unsigned char>(probe[0]) ||
                m_probe.second != 0 || m_probe.width != 1 || m_probe.position.row != cursor.row) {
                writeText(text + i, length - i);
                return;
            }
            // Still on the last column: wrapping is off, and every further character lands
            // there again.
            const bool stuck = cursor.col != m_probe.position.col + 1;
            if (stuck && stalled) {
                writeText(text + i, length - i);
                return;
            }
            stalled = stuck && cursor.row == before.row;
            continue;
        }
        stalled = false;
        const size_t left = length - i;
        const size_t room = static_cast<size_t>(m_columns - 1 - cursor.col);
        if (styledRunFollows && left <= room) {
            drawAscii(cursor.row, cursor.col, text + i, static_cast<int>(left));
            m_deferredColumns += static_cast<int>(left);
            return;
        }
        // Leaves at least the run's last character to libvterm.
        const size_t count = std::min(room, left - 1);
        if (count < 2) {
            moveDeferredCursor();
            writeText(text + i, left);
            return;
        }
        drawAscii(cursor.row, cursor.col, text + i, static_cast<int>(count));
        i += count;
        char* const moveEnd =
            std::to_chars(move + 2, move + sizeof move - 3, count + static_cast<size_t>(m_deferredColumns))
                .ptr;
        m_deferredColumns = 0;
        moveEnd[0] = 'C';
        moveEnd[1] = text[i++];
        moveEnd[2] = '\0';
        write(move, static_cast<size_t>(moveEnd + 3 - move));
    }
}

void TerminalEmulator::drawAscii(int row, int column, const char* text, int count) {
    const size_t physical = static_cast<size_t>(physicalRow(row));
    VTermScreenCell* const cells = m_buffer->cells.data() + physical * static_cast<size_t>(m_columns);
    int& end = m_buffer->extent[physical];
    const int last = column + count;
    // What drawing glyph by glyph does to wide characters: one whose right half is written over
    // loses its left half, one whose left half is written over loses its right half. Past the
    // extent there are none.
    if (column < end) {
        constexpr auto rightHalf = static_cast<uint32_t>(-1);
        if (column > 0 && cells[column].chars[0] == rightHalf) {
            VTermScreenCell& left = cells[column - 1];
            left.chars[0] = 0;
            left.chars[1] = 0;
            left.width = 1;
        }
        if (last < end && cells[last].chars[0] == rightHalf) {
            cells[last].chars[0] = 0;
            cells[last].width = 1;
        }
    }
    const VTermScreenCellAttrs attrs = m_pen.attrs;
    const VTermColor foreground = m_pen.fg;
    const VTermColor background = m_pen.bg;
    for (int k = 0; k < count; ++k) {
        VTermScreenCell& cell = cells[column + k];
        cell.chars[0] = static_cast<unsigned char>(text[k]);
        cell.chars[1] = 0;
        cell.width = 1;
        cell.attrs = attrs;
        cell.fg = foreground;
        cell.bg = background;
    }
    end = std::max(end, last);
    m_changed = true;
}

void TerminalEmulator::resize(int rows, int columns) {
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    if (rows == m_rows && columns == m_columns)
        return;
    if (rows < m_rows || columns < m_columns) {
        // libvterm 0.1.4 keeps a top or left margin that a smaller screen no longer has, and
        // then scrolls an upside-down region (writing outside its line table). Margins are
        // reset before, the cursor put back where it was. Reads keep back a sequence they end
        // inside, so that nothing but a string can be unfinished here: that one is cancelled
        // (by libvterm and the shadow parser alike) and opened again after.
        const std::string unfinished = m_shadow.reopening();
        VTermPos cursor;
        vterm_state_get_cursorpos(m_state, &cursor);
        process((m_shadow.idle() ? "" : "\x18") + QByteArray("\x1b[r\x1b[s\x1b[") +
                QByteArray::number(cursor.row + 1) + ";" + QByteArray::number(cursor.col + 1) + "H" +
                QByteArray::fromStdString(unfinished));
    }
    // libvterm calls resizeCallback, which reshapes the buffers.
    vterm_set_size(m_vterm, rows, columns);
    vterm_state_get_cursorpos(m_state, &m_cursor);
    m_cursor = onScreen(m_cursor);
    m_changed = false;
    if (onChanged)
        onChanged();
}

void TerminalEmulator::eraseCells(VTermScreenCell* cells, int count, const VTermScreenCell& blank) const {
    if (count <= 0)
        return;
    // One copy from a row of blanks: far cheaper than one assignment per 40-byte cell. Two rows
    // are kept, as the erasing pen often changes back and forth (a bold line wraps, a plain one
    // follows).
    const auto holds = [&](const std::vector<VTermScreenCell>& row) {
        return row.size() >= static_cast<size_t>(count) && std::memcmp(row.data(), &blank, sizeof blank) == 0;
    };
    if (!holds(m_blankRows[0])) {
        std::swap(m_blankRows[0], m_blankRows[1]);
        if (!holds(m_blankRows[0]))
            m_blankRows[0].assign(static_cast<size_t>(std::max(count, m_columns)), blank);
    }
    std::memcpy(static_cast<void*>(cells), m_blankRows[0].data(),
                static_cast<size_t>(count) * sizeof(VTermScreenCell));
}

void TerminalEmulator::eraseRow(int index, int first, int last, const VTermScreenCell& blank) {
    if (last <= first)
        return;
    const size_t physical = static_cast<size_t>(physicalRow(index));
    VTermScreenCell* cells = m_buffer->cells.data() + physical * static_cast<size_t>(m_columns);
    int& end = m_buffer->extent[physical];
    VTermScreenCell& tail = m_buffer->tail[physical];
    const bool sameTail = std::memcmp(&tail, &blank, sizeof blank) == 0;
    if (last >= m_columns) {
        // To the end of the row: the cells past the extent already hold the tail.
        eraseCells(cells + first, (sameTail ? std::max(end, first) : m_columns) - first, blank);
        if (!sameTail)
            tail = blank;
        end = sameTail ? std::min(end, first) : first;
    } else if (!sameTail || first < end) {
        eraseCells(cells + first, last - first, blank);
        end = std::max(end, last);
    }
}

void TerminalEmulator::copyRow(int from, int to) {
    const size_t source = static_cast<size_t>(physicalRow(from));
    const size_t target = static_cast<size_t>(physicalRow(to));
    const size_t columns = static_cast<size_t>(m_columns);
    std::copy_n(m_buffer->cells.data() + source * columns, columns,
                m_buffer->cells.data() + target * columns);
    m_buffer->extent[target] = m_buffer->extent[source];
    m_buffer->tail[target] = m_buffer->tail[source];
}

void TerminalEmulator::resetExtents(Buffer& buffer, int rows, int extent, const VTermScreenCell& tail) {
    buffer.extent.assign(static_cast<size_t>(rows), extent);
    buffer.tail.assign(static_cast<size_t>(rows), tail);
}

void TerminalEmulator::line(int index, std::vector<VTermScreenCell>& cells) const {
    cells.resize(static_cast<size_t>(m_columns));
    const int history = m_scrollback.count();
    if (index < history) {
        m_scrollback.line(index, m_columns, cells.data());
        return;
    }
    const int screenRow = index - history;
    if (screenRow >= m_rows) {
        std::fill(cells.begin(), cells.end(), m_defaultBlank);
        return;
    }
    const VTermScreenCell* source = row(screenRow);
    std::copy(source, source + m_columns, cells.begin());
}

void TerminalEmulator::scrollUp(int top, int bottom, int count, bool toHistory) {
    const int height = bottom - top;
    count = std::min(count, height);
    if (toHistory) {
        for (int i = 0; i < count; ++i) {
            m_scrollback.push(m_columns, row(top + i), extent(top + i));
            ++m_pushed;
        }
    }
    const VTermScreenCell& blank = penBlank();
    if (top == 0 && bottom == m_rows) {
        // The whole screen: rotate the ring.
        m_buffer->top = (m_buffer->top + count) % m_rows;
    } else {
        for (int r = top; r < bottom - count; ++r)
            copyRow(r + count, r);
    }
    for (int r = bottom - count; r < bottom; ++r)
        eraseRow(r, 0, m_columns, blank);
}

void TerminalEmulator::scrollDown(int top, int bottom, int count) {
    const int height = bottom - top;
    count = std::min(count, height);
    const VTermScreenCell& blank = penBlank();
    if (top == 0 && bottom == m_rows) {
        m_buffer->top = (m_buffer->top - count % m_rows + m_rows) % m_rows;
    } else {
        for (int r = bottom - 1; r >= top + count; --r)
            copyRow(r - count, r);
    }
    for (int r = top; r < top + count; ++r)
        eraseRow(r, 0, m_columns, blank);
}

void TerminalEmulator::reshape(Buffer& buffer, int oldRows, int oldColumns, int rows, int columns) {
    VTermScreenCell blank;
    TerminalScrollback::blankCell(blank);
    std::vector<VTermScreenCell> cells(static_cast<size_t>(rows) * columns, blank);
    const int keepRows = std::min(rows, oldRows);
    const int keepColumns = std::min(columns, oldColumns);
    resetExtents(buffer, rows, 0, blank);
    std::fill_n(buffer.extent.begin(), keepRows, keepColumns);
    for (int r = 0; r < keepRows; ++r) {
        const VTermScreenCell* source =
            buffer.cells.data() + static_cast<size_t>((buffer.top + r) % oldRows) * oldColumns;
        std::copy(source, source + keepColumns, cells.begin() + static_cast<ptrdiff_t>(r) * columns);
    }
    buffer.cells = std::move(cells);
    buffer.top = 0;
}

QString TerminalEmulator::lineText(int index) const {
    return text(index, 0, index, m_columns - 1);
}

QString TerminalEmulator::text(int fromLine, int fromColumn, int toLine, int toColumn) const {
    QString result;
    std::vector<VTermScreenCell> cells;
    for (int index = fromLine; index <= toLine; ++index) {
        line(index, cells);
        const int first = index == fromLine ? std::clamp(fromColumn, 0, m_columns) : 0;
        const int last = index == toLine ? std::clamp(toColumn, -1, m_columns - 1) : m_columns - 1;
        QString row;
        for (int column = first; column <= last; ++column)
            appendCell(row, cells[static_cast<size_t>(column)]);
        while (row.endsWith(QLatin1Char(' ')))
            row.chop(1);
        if (index > fromLine)
            result.append(QLatin1Char('\n'));
        result.append(row);
    }
    return result;
}

int TerminalEmulator::takePushedLines() {
    return std::exchange(m_pushed, 0);
}

void TerminalEmulator::key(VTermKey key, VTermModifier modifiers) {
    vterm_keyboard_key(m_vterm, key, modifiers);
}

void TerminalEmulator::character(uint32_t codePoint, VTermModifier modifiers) {
    vterm_keyboard_unichar(m_vterm, codePoint, modifiers);
}

void TerminalEmulator::startPaste() {
    vterm_keyboard_start_paste(m_vterm);
}

void TerminalEmulator::endPaste() {
    vterm_keyboard_end_paste(m_vterm);
}

void TerminalEmulator::mouseMove(int row, int column, VTermModifier modifiers) {
    vterm_mouse_move(m_vterm, row, column, modifiers);
}

void TerminalEmulator::mouseButton(int button, bool pressed, VTermModifier modifiers) {
    vterm_mouse_button(m_vterm, button, pressed, modifiers);
}

void TerminalEmulator::focusIn() {
    vterm_state_focus_in(m_state);
}

void TerminalEmulator::focusOut() {
    vterm_state_focus_out(m_state);
}

void TerminalEmulator::sendBytes(const QByteArray& bytes) {
    if (onOutput && !bytes.isEmpty())
        onOutput(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void TerminalEmulator::handleOsc(const QByteArray& command) {
    const qsizetype separator = command.indexOf(';');
    if (separator < 0)
        return;
    const QByteArray number = command.left(separator);
    const QByteArray payload = command.mid(separator + 1);
    if (number == "0" || number == "2") {
        m_title = QString::fromUtf8(payload);
        if (onTitleChanged)
            onTitleChanged(m_title);
    } else if (number == "7") {
        const QUrl url(QString::fromUtf8(payload), QUrl::StrictMode);
        std::optional<QString> directory;
        if (url.isValid() && url.scheme() == QLatin1String("file") && !url.path().isEmpty())
            directory = url.path();
        m_directory = directory;
        if (onDirectoryChanged)
            onDirectoryChanged(m_directory);
    }
}

int TerminalEmulator::putGlyphCallback(VTermGlyphInfo* info, VTermPos pos, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    if (!self->m_aligning) [[likely]]
        self->m_lastGlyphWidth = info->width;
    if (self->m_probe.active) [[unlikely]] {
        Probe& probe = self->m_probe;
        ++probe.glyphs;
        probe.position = pos;
        probe.first = info->chars[0];
        probe.second = info->chars[0] ? info->chars[1] : 0;
        probe.width = info->width;
    }
    const int columns = self->m_columns;
    if (static_cast<unsigned>(pos.row) >= static_cast<unsigned>(self->m_rows) ||
        static_cast<unsigned>(pos.col) >= static_cast<unsigned>(columns) || info->width < 0)
        return 1;
    Buffer& buffer = *self->m_buffer;
    const size_t physical = static_cast<size_t>(self->physicalRow(pos.row));
    self->putCell(info, pos.col, buffer.cells.data() + physical * static_cast<size_t>(columns),
                  buffer.extent[physical]);
    return 1;
}

inline void TerminalEmulator::putCell(const VTermGlyphInfo* info, int column, VTermScreenCell* cells,
                                      int& end) {
    VTermScreenCell& cell = cells[column];
    // The common glyph: one code point, one column, over no half of a wide character. Past the
    // extent no cell is such a half (blanks have no characters), and the row need not be read.
    const uint32_t* chars = info->chars;
    if (info->width == 1 && chars[0] != 0 && chars[1] == 0 &&
        (column >= end ||
         (cell.chars[0] != static_cast<uint32_t>(-1) &&
          (column + 1 >= m_columns || cells[column + 1].chars[0] != static_cast<uint32_t>(-1))))) [[likely]] {
        cell.chars[0] = chars[0];
        cell.chars[1] = 0;
        cell.width = 1;
        cell.attrs = m_pen.attrs;
        cell.fg = m_pen.fg;
        cell.bg = m_pen.bg;
        end = std::max(end, column + 1);
        m_changed = true;
        return;
    }
    putGlyph(info, column, cells, end);
}

void TerminalEmulator::putGlyph(const VTermGlyphInfo* info, int column, VTermScreenCell* cells, int& end) {
    const int columns = m_columns;
    VTermScreenCell& cell = cells[column];
    const int width = info->width;
    // Half of a wide character cannot stay: writing over either half blanks the other.
    if (cell.chars[0] == static_cast<uint32_t>(-1) && column > 0) {
        VTermScreenCell& left = cells[column - 1];
        left.chars[0] = 0;
        left.chars[1] = 0;
        left.width = 1;
    }
    const int after = column + std::max(width, 1);
    if (after < columns && cells[after].chars[0] == static_cast<uint32_t>(-1) &&
        !(cell.width == 2 && width == 2)) {
        cells[after].chars[0] = 0;
        cells[after].width = 1;
    }
    const uint32_t* chars = info->chars;
    cell.chars[0] = chars[0];
    if (chars[0] != 0) {
        int i = 1;
        for (; i < VTERM_MAX_CHARS_PER_CELL && chars[i]; ++i)
            cell.chars[i] = chars[i];
        if (i < VTERM_MAX_CHARS_PER_CELL)
            cell.chars[i] = 0;
    }
    cell.width = static_cast<char>(width);
    cell.attrs = m_pen.attrs;
    cell.fg = m_pen.fg;
    cell.bg = m_pen.bg;
    for (int right = 1; right < width && column + right < columns; ++right) {
        VTermScreenCell& half = cells[column + right];
        half = cell;
        half.chars[0] = static_cast<uint32_t>(-1);
        half.chars[1] = 0;
        half.width = 1;
    }
    if (end < after)
        end = std::min(after, columns);
    m_changed = true;
}

int TerminalEmulator::moveCursorCallback(VTermPos pos, VTermPos, int, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    self->m_cursor = self->onScreen(pos);
    self->m_changed = true;
    return 1;
}

int TerminalEmulator::scrollRectCallback(VTermRect rect, int downward, int rightward, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    // Sideways and partial-width scrolls are rare: libvterm does them with moves and erases.
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != self->m_columns)
        return 0;
    const int top = std::max(rect.start_row, 0);
    const int bottom = std::min(rect.end_row, self->m_rows);
    if (bottom <= top)
        return 1;
    if (downward > 0)
        self->scrollUp(top, bottom, downward,
                       top == 0 && self->m_buffer == &self->m_primary && self->m_scrollback.limit() > 0);
    else if (downward < 0)
        self->scrollDown(top, bottom, -downward);
    self->m_changed = true;
    return 1;
}

int TerminalEmulator::moveRectCallback(VTermRect dest, VTermRect src, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    // Only the part of the move whose source and destination both lie on the screen.
    const int down = dest.start_row - src.start_row;
    const int right = dest.start_col - src.start_col;
    const int firstRow = std::max({src.start_row, 0, -down});
    const int endRow = std::min({src.end_row, self->m_rows, self->m_rows - down});
    const int firstColumn = std::max({src.start_col, 0, -right});
    const int endColumn = std::min({src.end_col, self->m_columns, self->m_columns - right});
    if (endRow <= firstRow || endColumn <= firstColumn)
        return 1;
    const int width = endColumn - firstColumn;
    const int height = endRow - firstRow;
    const auto copyRow = [&](int r) {
        VTermScreenCell* from = self->row(firstRow + r) + firstColumn;
        VTermScreenCell* to = self->row(firstRow + down + r) + firstColumn + right;
        std::memmove(static_cast<void*>(to), from, static_cast<size_t>(width) * sizeof(VTermScreenCell));
        int& end = self->extent(firstRow + down + r);
        end = std::max(end, firstColumn + right + width);
    };
    if (down < 0) {
        for (int r = 0; r < height; ++r)
            copyRow(r);
    } else {
        for (int r = height - 1; r >= 0; --r)
            copyRow(r);
    }
    self->m_changed = true;
    return 1;
}

int TerminalEmulator::eraseCallback(VTermRect rect, int, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    const VTermScreenCell& blank = self->penBlank();
    const int end = std::min(rect.end_row, self->m_rows);
    const int first = std::max(rect.start_col, 0);
    const int last = std::min(rect.end_col, self->m_columns);
    for (int r = std::max(rect.start_row, 0); r < end; ++r)
        self->eraseRow(r, first, last, blank);
    self->m_changed = true;
    return 1;
}

int TerminalEmulator::initPenCallback(void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    self->m_pen = self->m_defaultBlank;
    return 1;
}

int TerminalEmulator::penAttributeCallback(VTermAttr attr, VTermValue* value, void* user) {
    VTermScreenCell& pen = static_cast<TerminalEmulator*>(user)->m_pen;
    switch (attr) {
    case VTERM_ATTR_BOLD:
        pen.attrs.bold = value->boolean;
        break;
    case VTERM_ATTR_UNDERLINE:
        pen.attrs.underline = value->number;
        break;
    case VTERM_ATTR_ITALIC:
        pen.attrs.italic = value->boolean;
        break;
    case VTERM_ATTR_BLINK:
        pen.attrs.blink = value->boolean;
        break;
    case VTERM_ATTR_REVERSE:
        pen.attrs.reverse = value->boolean;
        break;
    case VTERM_ATTR_STRIKE:
        pen.attrs.strike = value->boolean;
        break;
    case VTERM_ATTR_FONT:
        pen.attrs.font = value->number;
        break;
    case VTERM_ATTR_FOREGROUND:
        pen.fg = value->color;
        break;
    case VTERM_ATTR_BACKGROUND:
        pen.bg = value->color;
        break;
    default:
        break;
    }
    return 1;
}

int TerminalEmulator::propertyCallback(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        self->m_cursorVisible = value->boolean;
        break;
    case VTERM_PROP_CURSORBLINK:
        self->m_cursorBlink = value->boolean;
        break;
    case VTERM_PROP_CURSORSHAPE:
        self->m_cursorShape = value->number;
        break;
    case VTERM_PROP_ALTSCREEN:
        self->m_altScreen = value->boolean;
        self->m_buffer = self->m_altScreen ? &self->m_alternate : &self->m_primary;
        if (self->m_altScreen) {
            self->m_alternate.top = 0;
            std::fill(self->m_alternate.cells.begin(), self->m_alternate.cells.end(), self->m_defaultBlank);
            resetExtents(self->m_alternate, self->m_rows, 0, self->m_defaultBlank);
        }
        break;
    case VTERM_PROP_MOUSE:
        self->m_mouseMode = value->number;
        break;
    case VTERM_PROP_REVERSE:
        self->m_reverseVideo = value->boolean;
        break;
    default:
        // The title comes from our own reading of the sequence (TerminalInputShadow::command).
        return 1;
    }
    self->m_changed = true;
    return 1;
}

int TerminalEmulator::resizeCallback(int rows, int columns, VTermPos* delta, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    const int oldRows = self->m_rows;
    const int oldColumns = self->m_columns;
    const bool primary = self->m_buffer == &self->m_primary;

    // Fewer rows: the lines above the cursor that no longer fit go to the history, blank
    // lines below the cursor are simply dropped.
    if (primary && rows < oldRows) {
        int last = oldRows - 1;
        for (; last >= rows; --last) {
            const VTermScreenCell* cells = self->row(last);
            const bool blank = std::all_of(cells, cells + oldColumns,
                                           [](const VTermScreenCell& c) { return c.chars[0] == 0; });
            if (!blank || self->m_cursor.row == last)
                break;
        }
        // Never push the cursor's own line off the top: libvterm does not clamp a cursor moved
        // above row 0 and would write outside the screen. Content below the cursor that still
        // does not fit is cut at the bottom instead.
        const int firstBlank = last + 1;
        const int pushed = std::min(firstBlank - rows, self->m_cursor.row);
        if (pushed > 0) {
            self->scrollUp(0, oldRows, pushed, self->m_scrollback.limit() > 0);
            delta->row -= pushed;
        }
    }
    reshape(self->m_primary, oldRows, oldColumns, rows, columns);
    reshape(self->m_alternate, oldRows, oldColumns, rows, columns);
    self->m_rows = rows;
    self->m_columns = columns;

    // More rows: history comes back onto the top of the screen.
    if (primary && rows > oldRows) {
        std::vector<VTermScreenCell> cells(static_cast<size_t>(columns));
        for (int added = rows - oldRows; added > 0; --added) {
            if (!self->m_scrollback.pop(columns, cells.data()))
                break;
            self->m_pushed = std::max(self->m_pushed - 1, 0);
            self->scrollDown(0, rows, 1);
            std::copy(cells.begin(), cells.end(), self->row(0));
            self->extent(0) = columns;
            delta->row++;
        }
    }
    self->m_changed = true;
    return 1;
}

int TerminalEmulator::lineInfoCallback(int, const VTermLineInfo*, const VTermLineInfo*, void*) {
    return 1;
}

void TerminalEmulator::outputCallback(const char* data, size_t length, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    if (self->onOutput)
        self->onOutput(data, length);
}

} // namespace quorvel
