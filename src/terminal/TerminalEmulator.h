#pragma once

#include "terminal/TerminalInputShadow.h"
#include "terminal/TerminalScrollback.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <vterm.h>

namespace quorvel {

// The terminal's state without any drawing: libvterm's parser and state machine, our own
// screen buffers and scrollback, and what programs set through escape sequences (title,
// current directory, modes). The screen is ours rather than libvterm's so that scrolling is a
// rotation of a ring of rows, not a move of every cell, and history lines go to the scrollback
// straight from the cells. Lines are numbered over the whole buffer: the scrollback first
// (0 = oldest kept line), then the screen rows.
class TerminalEmulator {
public:
    TerminalEmulator(int rows, int columns, int scrollbackLines);
    ~TerminalEmulator();
    TerminalEmulator(const TerminalEmulator&) = delete;
    TerminalEmulator& operator=(const TerminalEmulator&) = delete;

    // Program output, as read. A character or an escape sequence that the read ends inside is
    // kept until the next read.
    void feed(const char* data, size_t length);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), static_cast<size_t>(bytes.size())); }
    void resize(int rows, int columns);
    // Plain ASCII text is drawn here rather than glyph by glyph through libvterm (the screen is
    // the same either way). On unless turned off, which comparisons in tests do.
    void setPlainTextShortcut(bool enabled) { m_plainTextShortcut = enabled; }

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    TerminalScrollback& scrollback() { return m_scrollback; }
    const TerminalScrollback& scrollback() const { return m_scrollback; }
    int lineCount() const { return m_scrollback.count() + m_rows; }
    // Line `index` of the buffer as columns() cells (a wide character's right half has
    // chars[0] == 0xFFFFFFFF).
    void line(int index, std::vector<VTermScreenCell>& cells) const;
    // The text of a line, trailing blanks removed.
    QString lineText(int index) const;
    // The screen row's text (row 0 = top of the screen).
    QString screenText(int row) const { return lineText(m_scrollback.count() + row); }
    // Text from (line, column) up to and including (line, column), lines joined by "\n".
    QString text(int fromLine, int fromColumn, int toLine, int toColumn) const;
    // Lines pushed into the scrollback since the last call (to keep a scrolled-back view still).
    int takePushedLines();

    VTermPos cursor() const { return m_cursor; }
    bool cursorVisible() const { return m_cursorVisible; }
    bool cursorBlinks() const { return m_cursorBlink; }
    int cursorShape() const { return m_cursorShape; }
    bool altScreen() const { return m_altScreen; }
    int mouseMode() const { return m_mouseMode; }
    bool reverseVideo() const { return m_reverseVideo; }
    QString title() const { return m_title; }
    std::optional<QString> currentDirectory() const { return m_directory; }

    // Input, encoded the way the running program asked for (cursor keys, bracketed paste,
    // mouse protocol, focus events) and handed to onOutput.
    void key(VTermKey key, VTermModifier modifiers);
    void character(uint32_t codePoint, VTermModifier modifiers);
    void startPaste();
    void endPaste();
    void mouseMove(int row, int column, VTermModifier modifiers);
    void mouseButton(int button, bool pressed, VTermModifier modifiers);
    void focusIn();
    void focusOut();
    // Bytes typed as they are (text, control characters).
    void sendBytes(const QByteArray& bytes);

    // Bytes for the program (keys, replies to queries).
    std::function<void(const char* data, size_t length)> onOutput;
    // Something visible changed (screen, cursor, modes).
    std::function<void()> onChanged;
    std::function<void(const QString& title)> onTitleChanged;
    std::function<void(const std::optional<QString>& directory)> onDirectoryChanged;

    // Reads one operating-system command (OSC 0/2 title, OSC 7 directory); public for tests.
    void handleOsc(const QByteArray& command);

private:
    // One screen's cells, rows in a ring starting at `top`. Per physical row, every cell from
    // column `extent` on is a copy of `tail` (the blank of the row's last erase to its end), so
    // erasing and pushing to the scrollback need not look past it.
    struct Buffer {
        mutable std::vector<VTermScreenCell> cells;
        mutable std::vector<int> extent;
        mutable std::vector<VTermScreenCell> tail;
        int top = 0;
    };

    static int putGlyphCallback(VTermGlyphInfo* info, VTermPos pos, void* user);
    static int moveCursorCallback(VTermPos pos, VTermPos old, int visible, void* user);
    static int scrollRectCallback(VTermRect rect, int downward, int rightward, void* user);
    static int moveRectCallback(VTermRect dest, VTermRect src, void* user);
    static int eraseCallback(VTermRect rect, int selective, void* user);
    static int initPenCallback(void* user);
    static int penAttributeCallback(VTermAttr attr, VTermValue* value, void* user);
    static int propertyCallback(VTermProp prop, VTermValue* value, void* user);
    static int resizeCallback(int rows, int columns, VTermPos* delta, void* user);
    static int lineInfoCallback(int row, const VTermLineInfo* info, const VTermLineInfo* old, void* user);
    static void outputCallback(const char* data, size_t length, void* user);
    // Where an escape or control sequence that the data ends inside starts; `length` if none.
    static size_t unfinishedSequenceStart(const char* data, size_t length);
    // Where a UTF-8 character that the data ends before finishing starts; `length` if none.
    static size_t incompleteCharacterStart(const char* data, size_t length);
    // Output that reaches libvterm and the screen.
    void process(const char* data, size_t length);
    void process(const QByteArray& bytes) { process(bytes.constData(), static_cast<size_t>(bytes.size())); }
    // Answers a device control string, as libvterm would if it read them safely.
    void answerDeviceControl(const std::string& text);
    void write(const char* data, size_t length);
    void write(const QByteArray& bytes) { write(bytes.constData(), static_cast<size_t>(bytes.size())); }
    // The same for bytes that end in text.
    void writeText(const char* data, size_t length);
    // One run of printable ASCII that libvterm would draw without translation.
    void drawPlainText(const char* text, size_t length, bool settled, bool styledRunFollows);
    // Moves libvterm's cursor past the runs drawn here whose movement was held back.
    void moveDeferredCursor();
    // ASCII characters at (row, column) onwards in the pen, exactly as glyph by glyph.
    void drawAscii(int row, int column, const char* text, int count);
    // A glyph at `column` of a screen row whose cells and extent are given.
    void putCell(const VTermGlyphInfo* info, int column, VTermScreenCell* cells, int& end);
    // Any glyph at `column` of a screen row: wide ones, combining characters, over halves of
    // wide characters.
    void putGlyph(const VTermGlyphInfo* info, int column, VTermScreenCell* cells, int& end);

    VTermPos onScreen(VTermPos pos) const {
        return {std::clamp(pos.row, 0, m_rows - 1), std::clamp(pos.col, 0, m_columns - 1)};
    }
    int physicalRow(int index) const {
        const int physical = m_buffer->top + index;
        return physical >= m_rows ? physical - m_rows : physical;
    }
    VTermScreenCell* row(int index) const {
        return m_buffer->cells.data() +
               static_cast<size_t>(physicalRow(index)) * static_cast<size_t>(m_columns);
    }
    int& extent(int index) const { return m_buffer->extent[static_cast<size_t>(physicalRow(index))]; }
    void eraseCells(VTermScreenCell* cells, int count, const VTermScreenCell& blank) const;
    // Blanks columns [first, last) of screen row `index`, keeping its extent and tail.
    void eraseRow(int index, int first, int last, const VTermScreenCell& blank);
    // Copies screen row `from` over row `to`, with its extent and tail.
    void copyRow(int from, int to);
    static void resetExtents(Buffer& buffer, int rows, int extent, const VTermScreenCell& tail);
    // The pen's own cell is a blank in its colours: only its style is ever set.
    const VTermScreenCell& penBlank() const { return m_pen; }
    void scrollUp(int top, int bottom, int count, bool toHistory);
    void scrollDown(int top, int bottom, int count);
    static void reshape(Buffer& buffer, int oldRows, int oldColumns, int rows, int columns);

    // The last glyph libvterm drew during one write.
    struct Probe {
        bool active = false;
        int glyphs = 0;
        VTermPos position{0, 0};
        uint32_t first = 0;
        uint32_t second = 0;
        int width = 0;
    };

    VTerm* m_vterm = nullptr;
    VTermState* m_state = nullptr;
    Buffer m_primary;
    Buffer m_alternate;
    Buffer* m_buffer = &m_primary;
    VTermScreenCell m_pen;
    VTermScreenCell m_defaultBlank;
    TerminalScrollback m_scrollback;
    int m_rows;
    int m_columns;
    int m_pushed = 0;
    bool m_changed = false;
    mutable std::vector<VTermScreenCell> m_blankRows[2];
    TerminalInputShadow m_shadow;
    bool m_plainTextShortcut = true;
    Probe m_probe;
    std::string m_textCopy;
    // What the last read ended with and is kept for the next (a cut character or sequence), and
    // that joined to the next read.
    std::string m_heldBack;
    std::string m_joined;
    // Columns libvterm's cursor has yet to move right, and where in the data being fed the run
    // starts that will move it.
    int m_deferredColumns = 0;
    size_t m_deferredRun = static_cast<size_t>(-1);
    // The width of the last glyph libvterm drew from text (the glyph it would repeat).
    int m_lastGlyphWidth = 0;
    bool m_aligning = false;

    VTermPos m_cursor{0, 0};
    bool m_cursorVisible = true;
    bool m_cursorBlink = true;
    int m_cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool m_altScreen = false;
    int m_mouseMode = VTERM_PROP_MOUSE_NONE;
    bool m_reverseVideo = false;
    QString m_title;
    std::optional<QString> m_directory;
};

} // namespace quorvel
