#pragma once

#include "terminal/TerminalEmulatorView.h"
#include "terminal/TerminalRenderer.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>

#include <memory>

namespace quorvel {

class Pty;
class TerminalEmulator;

// The embedded terminal: libvterm's screen and our scrollback drawn in the system's fixed
// font (a monospaced one in its place when that is proportional), a child under a pseudo-terminal, keyboard
// (xterm encoding, Alt as Meta, input methods), mouse reporting when the program asks for it, focus
// reporting, bracketed paste, selection (word on double click, line on triple), Ctrl+Shift+C / Ctrl+Shift+V,
// and a scroll bar over the history. Resizing tells the child through the pseudo-terminal.
class TerminalView : public TerminalEmulatorView {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);
    ~TerminalView() override;

    void setScrollbackLines(int lines) override;
    int scrollbackLines() const override;
    void startProcess(const QString& executable, const QStringList& arguments,
                      const std::optional<QStringList>& environment = std::nullopt,
                      const std::optional<QString>& workingDirectory = std::nullopt) override;
    void terminate() override;
    std::optional<GpuRendererError> enableGpuRendering() override;
    int displayOffset() const override;
    int cursorRow() const override;
    void scrollToBottom() override;
    void showEndNote(const QString& note) override;
    QStringList lastLines(int lines) const override;

    // Switches to OpenGL also where it draws in software (for measuring that renderer).
    static void acceptSoftwareOpenGL(bool accept);

    bool isProcessRunning() const;
    // A process was started and has ended since: typed keys and pastes go nowhere.
    bool hasProcessEnded() const;
    // The child's process id while it runs, else 0.
    qint64 processId() const;
    bool isGpuRendering() const { return m_gpu; }
    QSizeF cellSize() const { return m_renderer.cellSize(); }
    // Where the cell at `column` of the `row`th visible line is drawn, in the viewport.
    QRectF cellRect(int column, int row) const;
    // The font the text is drawn in.
    QFont terminalFont() const { return m_renderer.font(); }
    int columns() const;
    int rows() const;
    TerminalEmulator& emulator() { return *m_emulator; }
    const TerminalEmulator& emulator() const { return *m_emulator; }
    QString title() const;
    std::optional<QString> currentDirectory() const;
    // Output is drawn at most once per this many milliseconds: the screen's refresh period.
    int frameInterval() const;
    // Lines scrolled back from the bottom of the buffer.
    int scrolledBack() const { return m_scrolledBack; }
    void scrollBy(int lines);

    TerminalSelection selection() const;
    QString selectedText() const;
    void selectAll();
    void copySelection();
    void pasteText(const QString& text);
    void pasteClipboard();

    // Which keys the application's own shortcuts keep while the terminal has the focus:
    // Ctrl+Shift+key (but C and V), Ctrl+, and Ctrl+Q, and the pane keys.
    static bool isApplicationShortcut(int key, Qt::KeyboardModifiers modifiers);
    // F6 and Shift+F6, which move between the window's panes: never sent to the program.
    static bool isPaneKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void setUpViewport();
    void paintContents(QPainter& painter);
    void applyGridSize();
    void outputChanged();
    // Draws the output at the next frame.
    void scheduleFrame();
    void updateScrollBar();
    QPoint cellAt(const QPointF& position) const; // (column, buffer line)
    int firstVisibleLine() const;
    bool reportsMouse(Qt::KeyboardModifiers modifiers) const;
    void selectWord(const QPoint& cell);
    void selectLine(int line);
    void setSelection(QPoint anchor, QPoint head);
    void clearSelection();
    void restartBlink();

    std::unique_ptr<TerminalEmulator> m_emulator;
    Pty* m_pty = nullptr;
    TerminalRenderer m_renderer;
    int m_scrollbackLines = 5000;
    int m_scrolledBack = 0;
    bool m_gpu = false;
    bool m_started = false;

    // Selection in buffer lines counted from the first line ever kept, so that it stays on
    // its text while old lines leave the history.
    bool m_selecting = false;
    bool m_hasSelection = false;
    QPoint m_anchor; // (column, stable line)
    QPoint m_head;
    QElapsedTimer m_lastClick;
    QPoint m_lastClickCell;
    int m_pressedButtons = 0;

    QTimer m_frameTimer;
    // Since the last frame was asked for.
    QElapsedTimer m_sinceFrame;
    QTimer m_blinkTimer;
    bool m_blinkOn = true;
    QString m_preedit;
    qreal m_wheelRemainder = 0;
};

} // namespace quorvel
