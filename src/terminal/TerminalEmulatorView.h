#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Why the GPU renderer could not be switched on.
struct GpuRendererError {
    QString message;
    QString description() const { return message; }
};

// What the terminal manager and the view bridge use of a terminal view: the terminal-emulator
// view running one process under a pseudo-terminal. TerminalView is the real one; tests put
// a scripted one in its place.
class TerminalEmulatorView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using QAbstractScrollArea::QAbstractScrollArea;

    // Lines of history kept (applies to the view and its emulator).
    virtual void setScrollbackLines(int lines) = 0;
    virtual int scrollbackLines() const = 0;

    // Starts `executable` with `arguments` under a pseudo-terminal shown by the view.
    // Without an environment the child gets the terminal's default one; without a folder it
    // starts in the current one. Does nothing while a process runs.
    virtual void startProcess(const QString& executable, const QStringList& arguments,
                              const std::optional<QStringList>& environment = std::nullopt,
                              const std::optional<QString>& workingDirectory = std::nullopt) = 0;
    // Hangs up the process; no processTerminated follows.
    virtual void terminate() = 0;

    // Draws through OpenGL from now on; the error when no OpenGL context can be had (the
    // view then keeps drawing as before).
    virtual std::optional<GpuRendererError> enableGpuRendering() = 0;

    // The line of the buffer shown at the top of the viewport.
    virtual int displayOffset() const = 0;
    // The cursor's row on the screen.
    virtual int cursorRow() const = 0;
    virtual void scrollToBottom() = 0;

    // The last `lines` lines of output that hold text (scrollback included), oldest first.
    virtual QStringList lastLines(int lines) const {
        Q_UNUSED(lines);
        return {};
    }
    // After the process has ended: keeps the last screen and shows `note` dimmed on one line
    // below it, without a cursor.
    virtual void showEndNote(const QString& note) { Q_UNUSED(note); }

    // Sets the geometry and, unlike setGeometry() on a hidden widget, lets the view learn its
    // new size at once, so a hidden terminal's child is told about the resize now.
    void setFrame(const QRect& frame);

signals:
    void sizeChanged(int columns, int rows);
    void titleChanged(const QString& title);
    void currentDirectoryChanged(const std::optional<QString>& directory);
    // The process ended: its exit status, or 128 + the ending signal; none when it could not
    // be started at all.
    void processTerminated(std::optional<int> exitCode);
};

} // namespace quorvel
