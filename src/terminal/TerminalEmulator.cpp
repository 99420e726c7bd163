#include "terminal/TerminalEmulator.h"

#include <QUrl>

#include <algorithm>
#include <cstring>

namespace quorvel {

namespace {

constexpr qsizetype kMaxOscLength = 8192;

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
    m_vterm = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &TerminalEmulator::outputCallback, this);
    m_screen = vterm_obtain_screen(m_vterm);
    m_state = vterm_obtain_state(m_vterm);
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c;
        std::memset(&c, 0, sizeof c);
        c.damage = &TerminalEmulator::damageCallback;
        c.movecursor = &TerminalEmulator::moveCursorCallback;
        c.settermprop = &TerminalEmulator::propertyCallback;
        c.bell = &TerminalEmulator::bellCallback;
        c.sb_pushline = &TerminalEmulator::pushLineCallback;
        c.sb_popline = &TerminalEmulator::popLineCallback;
        return c;
    }();
    vterm_screen_set_callbacks(m_screen, &callbacks, this);
    vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(m_screen, 1);
    vterm_state_set_bold_highbright(m_state, 1);
    vterm_screen_reset(m_screen, 1);
}

TerminalEmulator::~TerminalEmulator() {
    vterm_free(m_vterm);
}

void TerminalEmulator::feed(const char* data, size_t length) {
    if (length == 0)
        return;
    scanOsc(data, length);
    vterm_input_write(m_vterm, data, length);
    vterm_screen_flush_damage(m_screen);
    if (m_changed) {
        m_changed = false;
        if (onChanged)
            onChanged();
    }
}

void TerminalEmulator::resize(int rows, int columns) {
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    if (rows == m_rows && columns == m_columns)
        return;
    m_rows = rows;
    m_columns = columns;
    vterm_set_size(m_vterm, rows, columns);
    vterm_screen_flush_damage(m_screen);
    vterm_state_get_cursorpos(m_state, &m_cursor);
    m_changed = false;
    if (onChanged)
        onChanged();
}

void TerminalEmulator::line(int index, std::vector<VTermScreenCell>& cells) const {
    cells.resize(static_cast<size_t>(m_columns));
    const int history = m_scrollback.count();
    if (index < history) {
        m_scrollback.line(index, m_columns, cells.data());
        return;
    }
    const int row = index - history;
    if (row >= m_rows) {
        for (VTermScreenCell& cell : cells)
            TerminalScrollback::blankCell(cell);
        return;
    }
    for (int column = 0; column < m_columns; ++column)
        vterm_screen_get_cell(m_screen, VTermPos{row, column}, &cells[static_cast<size_t>(column)]);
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

void TerminalEmulator::scanOsc(const char* data, size_t length) {
    size_t i = 0;
    while (i < length) {
        switch (m_oscState) {
        case OscState::Text: {
            const void* escape = std::memchr(data + i, 0x1b, length - i);
            if (!escape)
                return;
            i = static_cast<size_t>(static_cast<const char*>(escape) - data) + 1;
            m_oscState = OscState::Escape;
            break;
        }
        case OscState::Escape:
            if (data[i] == ']') {
                m_osc.clear();
                m_oscState = OscState::Command;
                ++i;
            } else {
                m_oscState = OscState::Text;
            }
            break;
        case OscState::Command: {
            const char c = data[i++];
            if (c == 0x07) {
                handleOsc(m_osc);
                m_oscState = OscState::Text;
            } else if (c == 0x1b) {
                m_oscState = OscState::CommandEscape;
            } else if (c == 0x18 || c == 0x1a) {
                m_oscState = OscState::Text;
            } else if (m_osc.size() < kMaxOscLength) {
                m_osc.append(c);
            }
            break;
        }
        case OscState::CommandEscape:
            if (data[i] == '\\') {
                handleOsc(m_osc);
                m_oscState = OscState::Text;
                ++i;
            } else {
                // Another escape sequence begins: the command was cut short.
                m_oscState = OscState::Escape;
            }
            break;
        }
    }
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

int TerminalEmulator::damageCallback(VTermRect, void* user) {
    static_cast<TerminalEmulator*>(user)->m_changed = true;
    return 1;
}

int TerminalEmulator::moveCursorCallback(VTermPos pos, VTermPos, int visible, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    self->m_cursor = pos;
    Q_UNUSED(visible);
    self->m_changed = true;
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
        break;
    case VTERM_PROP_MOUSE:
        self->m_mouseMode = value->number;
        break;
    case VTERM_PROP_REVERSE:
        self->m_reverseVideo = value->boolean;
        break;
    default:
        // The title comes from our own reading of the sequence (see scanOsc).
        return 1;
    }
    self->m_changed = true;
    return 1;
}

int TerminalEmulator::bellCallback(void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    if (self->onBell)
        self->onBell();
    return 1;
}

int TerminalEmulator::pushLineCallback(int columns, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    self->m_scrollback.push(columns, cells);
    ++self->m_pushed;
    return 1;
}

int TerminalEmulator::popLineCallback(int columns, VTermScreenCell* cells, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    if (!self->m_scrollback.pop(columns, cells))
        return 0;
    self->m_pushed = std::max(self->m_pushed - 1, 0);
    return 1;
}

void TerminalEmulator::outputCallback(const char* data, size_t length, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    if (self->onOutput)
        self->onOutput(data, length);
}

} // namespace quorvel
