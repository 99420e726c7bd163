#include "terminal/TerminalView.h"

#include "terminal/OpenGLProbe.h"
#include "terminal/Pty.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalEnvironment.h"
#include "terminal/TerminalFont.h"
#include "terminal/TerminalKeyEncoder.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>

namespace quorvel {

namespace {

constexpr int kBlinkIntervalMs = 530;
// Space between the pane's edges and the text, in the terminal's background, as terminal
// emulators keep.
constexpr int kInnerMargin = 4;
// Where the screen does not tell its refresh rate.
constexpr qreal kDefaultRefreshRate = 60;

bool softwareOpenGLAccepted = false;

// The OpenGL viewport: the terminal's own painting, done inside paintGL.
class GpuViewport : public QOpenGLWidget {
public:
    explicit GpuViewport(std::function<void(QPainter&)> paint)
        : m_paint(std::move(paint)) {}

protected:
    void paintGL() override {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};
constexpr int kWheelLines = 3;

bool isWordCharacter(uint32_t c) {
    if (c == static_cast<uint32_t>(-1))
        return true;
    if (c == 0)
        return false;
    if (c < 0x80)
        return std::isalnum(static_cast<int>(c)) || std::strchr("-_.~/:@%+#?&=", static_cast<int>(c));
    return !QChar::isSpace(c) && !QChar::isPunct(c);
}

int mouseButtonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

} // namespace

TerminalView::TerminalView(QWidget* parent)
    : TerminalEmulatorView(parent)
    , m_emulator(std::make_unique<TerminalEmulator>(24, 80, m_scrollbackLines)) {
    m_renderer.setFont(quorvel::terminalFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    // Clicks and explicit choices give a terminal the keys, never Tab: the focus moving on from a
    // control that was disabled or hidden would otherwise land in the agent's prompt.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUpViewport();

    m_emulator->onOutput = [this](const char* data, size_t length) {
        if (m_pty)
            m_pty->write(data, static_cast<qsizetype>(length));
    };
    m_emulator->onChanged = [this] { outputChanged(); };
    m_emulator->onTitleChanged = [this](const QString& title) { emit titleChanged(title); };
    m_emulator->onDirectoryChanged = [this](const std::optional<QString>& directory) {
        emit currentDirectoryChanged(directory);
    };

    // Output is drawn once per frame, with all that was read since: a program redrawing its
    // screen faster than the display shows frames costs no more than the frames shown.
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        m_sinceFrame.start();
        updateScrollBar();
        viewport()->update();
    });

    m_blinkTimer.setInterval(kBlinkIntervalMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        viewport()->update();
    });
    updateScrollBar();
}

TerminalView::~TerminalView() {
    terminate();
}

void TerminalView::setUpViewport() {
    QWidget* area = viewport();
    area->setAttribute(Qt::WA_OpaquePaintEvent);
    area->setAutoFillBackground(false);
    area->setCursor(Qt::IBeamCursor);
    area->setMouseTracking(true);
    area->setFocusProxy(this);
}

void TerminalView::setScrollbackLines(int lines) {
    m_scrollbackLines = std::max(lines, 0);
    m_emulator->scrollback().setLimit(m_scrollbackLines);
    m_scrolledBack = std::min(m_scrolledBack, m_emulator->scrollback().count());
    updateScrollBar();
    viewport()->update();
}

int TerminalView::scrollbackLines() const {
    return m_scrollbackLines;
}

void TerminalView::startProcess(const QString& executable, const QStringList& arguments,
                                const std::optional<QStringList>& environment,
                                const std::optional<QString>& workingDirectory) {
    if (isProcessRunning())
        return;
    if (m_pty)
        m_pty->deleteLater();
    m_pty = new Pty(this);
    Pty* pty = m_pty;
    pty->onOutput = [this](const char* data, qsizetype length) {
        m_emulator->feed(data, static_cast<size_t>(length));
    };
    connect(pty, &Pty::finished, this, [this](std::optional<int> code) { emit processTerminated(code); });
    applyGridSize();
    if (!pty->start(executable, arguments, environment.value_or(defaultTerminalEnvironment()),
                    workingDirectory.value_or(QString()), columns(), rows())) {
        // Say so on the screen, and report the end so that a new attempt can be made.
        m_emulator->feed(("\r\n" + pty->errorString() + "\r\n").toUtf8());
        QTimer::singleShot(0, this, [this, pty] {
            if (m_pty == pty)
                emit processTerminated(std::nullopt);
        });
    }
}

void TerminalView::terminate() {
    if (!m_pty)
        return;
    disconnect(m_pty, &Pty::finished, this, nullptr);
    m_pty->terminate();
}

bool TerminalView::isProcessRunning() const {
    return m_pty && m_pty->isRunning();
}

bool TerminalView::hasProcessEnded() const {
    return m_pty && !m_pty->isRunning();
}

QStringList TerminalView::lastLines(int lines) const {
    QStringList result;
    const int total = m_emulator->scrollback().count() + m_emulator->rows();
    // Blank lines below the output do not count; blank lines inside it do.
    int last = total - 1;
    while (last >= 0 && m_emulator->lineText(last).trimmed().isEmpty())
        --last;
    for (int index = std::max(0, last - lines + 1); index <= last; ++index) {
        QString line = m_emulator->lineText(index);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        result.append(line);
    }
    return result;
}

void TerminalView::showEndNote(const QString& note) {
    // Attributes reset, cursor hidden, then the note in grey on the next line (the cursor's own
    // when it starts a line).
    QString text = QStringLiteral("\x1b[0m\x1b[?25l");
    if (m_emulator->cursor().col != 0)
        text.append(QStringLiteral("\r\n"));
    text.append(QStringLiteral("\x1b[90m"));
    for (const QChar c : note)
        if (c.unicode() >= 0x20 && (c.unicode() < 0x7f || c.unicode() > 0x9f))
            text.append(c);
    text.append(QStringLiteral("\x1b[0m"));
    m_emulator->feed(text.toUtf8());
    scrollToBottom();
}

qint64 TerminalView::processId() const {
    return isProcessRunning() ? m_pty->pid() : 0;
}

void TerminalView::acceptSoftwareOpenGL(bool accept) {
    softwareOpenGLAccepted = accept;
}

std::optional<GpuRendererError> TerminalView::enableGpuRendering() {
    if (m_gpu)
        return std::nullopt;
    // Switching a viewport to OpenGL without a working context would crash at the first show.
    const OpenGLProbe& probe = openGLProbe();
    if (!probe.available)
        return GpuRendererError{QStringLiteral("No OpenGL context is available")};
    // A software renderer draws the same pixels on the CPU with far more memory and time.
    if (probe.software && !softwareOpenGLAccepted)
        return GpuRendererError{
            QStringLiteral("OpenGL is drawn in software here (%1); drawing on the CPU directly is faster")
                .arg(probe.renderer)};
    setViewport(new GpuViewport([this](QPainter& painter) { paintContents(painter); }));
    setUpViewport();
    m_gpu = true;
    applyGridSize();
    viewport()->update();
    return std::nullopt;
}

int TerminalView::displayOffset() const {
    return m_emulator->scrollback().count() - m_scrolledBack;
}

int TerminalView::cursorRow() const {
    return m_emulator->cursor().row;
}

void TerminalView::scrollToBottom() {
    if (m_scrolledBack == 0)
        return;
    m_scrolledBack = 0;
    updateScrollBar();
    viewport()->update();
}

int TerminalView::columns() const {
    return m_emulator->columns();
}

int TerminalView::rows() const {
    return m_emulator->rows();
}

QString TerminalView::title() const {
    return m_emulator->title();
}

std::optional<QString> TerminalView::currentDirectory() const {
    return m_emulator->currentDirectory();
}

void TerminalView::scrollBy(int lines) {
    const int scrolled = std::clamp(m_scrolledBack + lines, 0, m_emulator->scrollback().count());
    if (scrolled == m_scrolledBack)
        return;
    m_scrolledBack = scrolled;
    updateScrollBar();
    viewport()->update();
}

int TerminalView::firstVisibleLine() const {
    return m_emulator->scrollback().count() - m_scrolledBack;
}

void TerminalView::applyGridSize() {
    const QSizeF cell = m_renderer.cellSize();
    const QSize area = viewport()->size() - QSize(2 * kInnerMargin, 2 * kInnerMargin);
    const int newColumns = std::max(2, static_cast<int>(area.width() / cell.width()));
    const int newRows = std::max(1, static_cast<int>(area.height() / cell.height()));
    if (newColumns == columns() && newRows == rows())
        return;
    m_emulator->resize(newRows, newColumns);
    if (m_pty)
        m_pty->resize(newColumns, newRows);
    m_scrolledBack = std::min(m_scrolledBack, m_emulator->scrollback().count());
    updateScrollBar();
    viewport()->update();
    emit sizeChanged(newColumns, newRows);
}

void TerminalView::outputChanged() {
    const int pushed = m_emulator->takePushedLines();
    if (m_scrolledBack > 0)
        m_scrolledBack = std::min(m_scrolledBack + pushed, m_emulator->scrollback().count());
    if (!m_emulator->cursorBlinks()) {
        m_blinkTimer.stop();
        m_blinkOn = true;
    } else if (hasFocus() && !m_blinkTimer.isActive()) {
        m_blinkTimer.start();
    }
    scheduleFrame();
}

int TerminalView::frameInterval() const {
    const QScreen* display = screen();
    const qreal rate = display ? display->refreshRate() : 0;
    return static_cast<int>(std::ceil(1000 / (rate >= 1 && rate <= 1000 ? rate : kDefaultRefreshRate)));
}

void TerminalView::scheduleFrame() {
    if (m_frameTimer.isActive())
        return;
    // The first change after a quiet spell (a keystroke's echo) is drawn at once, later ones
    // when a frame's time has passed since.
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : frameInterval();
    m_frameTimer.start(static_cast<int>(std::max<qint64>(0, frameInterval() - since)));
}

void TerminalView::updateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker blocker(bar);
    const int history = m_emulator->scrollback().count();
    bar->setRange(0, history);
    bar->setPageStep(rows());
    bar->setSingleStep(1);
    bar->setValue(history - m_scrolledBack);
}

void TerminalView::scrollContentsBy(int, int) {
    m_scrolledBack = std::clamp(m_emulator->scrollback().count() - verticalScrollBar()->value(), 0,
                                m_emulator->scrollback().count());
    viewport()->update();
}

bool TerminalView::focusNextPrevChild(bool) {
    // Tab belongs to the program in the terminal.
    return false;
}

bool TerminalView::isApplicationShortcut(int key, Qt::KeyboardModifiers modifiers) {
    if (isPaneKey(key, modifiers))
        return true;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (ctrl && shift)
        return key != Qt::Key_C && key != Qt::Key_V;
    return ctrl && (key == Qt::Key_Comma || key == Qt::Key_Q);
}

bool TerminalView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (!isApplicationShortcut(keyEvent->key(), keyEvent->modifiers())) {
            keyEvent->accept();
            return true;
        }
        return TerminalEmulatorView::event(event);
    }
    const bool handled = TerminalEmulatorView::event(event);
    if (event->type() == QEvent::Resize)
        applyGridSize();
    return handled;
}

void TerminalView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    paintContents(painter);
}

bool TerminalView::viewportEvent(QEvent* event) {
    // The OpenGL viewport paints itself (paintGL calls paintContents) and must see its resizes
    // to keep its framebuffer; everything else goes the usual scroll-area way.
    if (m_gpu && event->type() == QEvent::Paint)
        return false;
    if (m_gpu && event->type() == QEvent::Resize) {
        applyGridSize();
        return false;
    }
    return TerminalEmulatorView::viewportEvent(event);
}

void TerminalView::paintContents(QPainter& painter) {
    painter.fillRect(viewport()->rect(), m_emulator->reverseVideo() ? m_renderer.colors().foreground
                                                                    : m_renderer.colors().background);
    TerminalCursorState cursor;
    const VTermPos position = m_emulator->cursor();
    if (m_emulator->cursorVisible() && m_preedit.isEmpty() && (m_blinkOn || !hasFocus())) {
        cursor.line = m_emulator->scrollback().count() + position.row;
        cursor.column = position.col;
    }
    cursor.shape = m_emulator->cursorShape();
    cursor.focused = hasFocus();
    painter.translate(kInnerMargin, kInnerMargin);
    m_renderer.paint(painter, *m_emulator, firstVisibleLine(), rows(), selection(), cursor);

    if (!m_preedit.isEmpty()) {
        const QSizeF cell = m_renderer.cellSize();
        const int row = m_emulator->scrollback().count() + position.row - firstVisibleLine();
        const QPointF origin(position.col * cell.width(), row * cell.height());
        painter.setFont(m_renderer.font());
        const QRectF box(origin, QSizeF(painter.fontMetrics().horizontalAdvance(m_preedit), cell.height()));
        painter.fillRect(box, m_renderer.colors().background);
        painter.setPen(m_renderer.colors().foreground);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, m_preedit);
        painter.drawLine(box.bottomLeft() - QPointF(0, 1), box.bottomRight() - QPointF(0, 1));
    }
}

void TerminalView::resizeEvent(QResizeEvent* event) {
    TerminalEmulatorView::resizeEvent(event);
    applyGridSize();
}

bool TerminalView::isPaneKey(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    return key == Qt::Key_F6 && (plain == Qt::NoModifier || plain == Qt::ShiftModifier);
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (isPaneKey(key, modifiers)) {
        // The window's pane keys: never the agent's, even where no window action takes them.
        event->ignore();
        return;
    }
    const bool ctrlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (ctrlShift && key == Qt::Key_C) {
        copySelection();
        return;
    }
    if ((ctrlShift && key == Qt::Key_V) || (modifiers == Qt::ShiftModifier && key == Qt::Key_Insert)) {
        pasteClipboard();
        return;
    }
    if (modifiers == Qt::ShiftModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown) &&
        !m_emulator->altScreen()) {
        scrollBy(key == Qt::Key_PageUp ? rows() : -rows());
        return;
    }
    if (hasProcessEnded()) {
        // Nothing reads them any more: the ended screen stays as it is.
        event->accept();
        return;
    }
    if (encodeKeyPress(*m_emulator, key, event->modifiers(), event->text())) {
        scrollToBottom();
        restartBlink();
        event->accept();
        return;
    }
    event->ignore();
}

void TerminalView::inputMethodEvent(QInputMethodEvent* event) {
    if (hasProcessEnded()) {
        m_preedit.clear();
        event->accept();
        return;
    }
    if (!event->commitString().isEmpty()) {
        m_emulator->sendBytes(event->commitString().toUtf8());
        scrollToBottom();
    }
    m_preedit = event->preeditString();
    viewport()->update();
    event->accept();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const {
    const QSizeF cell = m_renderer.cellSize();
    const VTermPos position = m_emulator->cursor();
    const int row = m_emulator->scrollback().count() + position.row - firstVisibleLine();
    const QRect cursorRect =
        QRectF(position.col * cell.width(), row * cell.height(), cell.width(), cell.height())
            .toAlignedRect()
            .translated(viewport()->pos() + QPoint(kInnerMargin, kInnerMargin));
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return cursorRect;
    case Qt::ImFont:
        return m_renderer.font();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
        return TerminalEmulatorView::inputMethodQuery(query);
    }
}

QRectF TerminalView::cellRect(int column, int row) const {
    const QSizeF cell = m_renderer.cellSize();
    return QRectF(QPointF(kInnerMargin + column * cell.width(), kInnerMargin + row * cell.height()), cell);
}

QPoint TerminalView::cellAt(const QPointF& viewportPosition) const {
    const QSizeF cell = m_renderer.cellSize();
    const QPointF position = viewportPosition - QPointF(kInnerMargin, kInnerMargin);
    const int column =
        std::clamp(static_cast<int>(std::floor(position.x() / cell.width())), 0, columns() - 1);
    const int row = std::clamp(static_cast<int>(std::floor(position.y() / cell.height())), 0, rows() - 1);
    return QPoint(column, firstVisibleLine() + row);
}

bool TerminalView::reportsMouse(Qt::KeyboardModifiers modifiers) const {
    // Shift keeps selection available while the program reads the mouse.
    return m_emulator->mouseMode() != VTERM_PROP_MOUSE_NONE && !(modifiers & Qt::ShiftModifier);
}

void TerminalView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint cell = cellAt(event->position());
    if (reportsMouse(event->modifiers())) {
        const int button = mouseButtonNumber(event->button());
        if (button) {
            const VTermModifier mods = vtermModifiers(event->modifiers());
            m_emulator->mouseMove(cell.y() - firstVisibleLine(), cell.x(), mods);
            m_emulator->mouseButton(button, true, mods);
        }
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        if (QApplication::clipboard()->supportsSelection())
            pasteText(QApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_selecting = true;
    // A press soon after a double click on the same cell is the third click.
    if (m_lastClick.isValid() && m_lastClick.elapsed() < QApplication::doubleClickInterval() &&
        cell == m_lastClickCell) {
        m_lastClick.invalidate();
        selectLine(cell.y());
        return;
    }
    clearSelection();
    const int dropped = static_cast<int>(m_emulator->scrollback().droppedCount());
    m_anchor = m_head = QPoint(cell.x(), cell.y() + dropped);
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || reportsMouse(event->modifiers())) {
        mousePressEvent(event);
        return;
    }
    const QPoint cell = cellAt(event->position());
    m_selecting = true;
    selectWord(cell);
    m_lastClick.start();
    m_lastClickCell = cell;
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint cell = cellAt(event->position());
    if (reportsMouse(event->modifiers())) {
        m_emulator->mouseMove(cell.y() - firstVisibleLine(), cell.x(), vtermModifiers(event->modifiers()));
        return;
    }
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    if (event->position().y() < 0)
        scrollBy(1);
    else if (event->position().y() > viewport()->height())
        scrollBy(-1);
    const int dropped = static_cast<int>(m_emulator->scrollback().droppedCount());
    const QPoint head(cell.x(), cellAt(event->position()).y() + dropped);
    if (head != m_head || m_hasSelection) {
        m_head = head;
        m_hasSelection = true;
        viewport()->update();
    }
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
    if (reportsMouse(event->modifiers())) {
        const int button = mouseButtonNumber(event->button());
        if (button) {
            const QPoint cell = cellAt(event->position());
            const VTermModifier mods = vtermModifiers(event->modifiers());
            m_emulator->mouseMove(cell.y() - firstVisibleLine(), cell.x(), mods);
            m_emulator->mouseButton(button, false, mods);
        }
        return;
    }
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        const QString text = selectedText();
        if (!text.isEmpty() && QApplication::clipboard()->supportsSelection())
            QApplication::clipboard()->setText(text, QClipboard::Selection);
    }
}

void TerminalView::wheelEvent(QWheelEvent* event) {
    m_wheelRemainder += event->angleDelta().y();
    const int notches = static_cast<int>(m_wheelRemainder / 120);
    if (notches == 0)
        return;
    m_wheelRemainder -= notches * 120;
    if (reportsMouse(event->modifiers())) {
        const QPoint cell = cellAt(event->position());
        const VTermModifier mods = vtermModifiers(event->modifiers());
        m_emulator->mouseMove(cell.y() - firstVisibleLine(), cell.x(), mods);
        for (int i = 0; i < std::abs(notches); ++i)
            m_emulator->mouseButton(notches > 0 ? 4 : 5, true, mods);
        return;
    }
    if (m_emulator->altScreen()) {
        // Full-screen programs without mouse reporting scroll by cursor keys, as in xterm.
        for (int i = 0; i < std::abs(notches) * kWheelLines; ++i)
            m_emulator->key(notches > 0 ? VTERM_KEY_UP : VTERM_KEY_DOWN, VTERM_MOD_NONE);
        return;
    }
    scrollBy(notches * kWheelLines);
}

void TerminalView::focusInEvent(QFocusEvent* event) {
    TerminalEmulatorView::focusInEvent(event);
    m_emulator->focusIn();
    restartBlink();
    viewport()->update();
}

void TerminalView::focusOutEvent(QFocusEvent* event) {
    TerminalEmulatorView::focusOutEvent(event);
    m_emulator->focusOut();
    m_blinkTimer.stop();
    m_blinkOn = true;
    viewport()->update();
}

void TerminalView::restartBlink() {
    m_blinkOn = true;
    if (hasFocus() && m_emulator->cursorBlinks())
        m_blinkTimer.start();
    else
        m_blinkTimer.stop();
}

TerminalSelection TerminalView::selection() const {
    TerminalSelection result;
    if (!m_hasSelection)
        return result;
    const int dropped = static_cast<int>(m_emulator->scrollback().droppedCount());
    QPoint start = m_anchor;
    QPoint end = m_head;
    if (end.y() < start.y() || (end.y() == start.y() && end.x() < start.x()))
        std::swap(start, end);
    result.startLine = start.y() - dropped;
    result.startColumn = start.x();
    result.endLine = end.y() - dropped;
    result.endColumn = end.x();
    if (result.endLine < 0)
        return TerminalSelection{};
    if (result.startLine < 0) {
        result.startLine = 0;
        result.startColumn = 0;
    }
    return result;
}

QString TerminalView::selectedText() const {
    const TerminalSelection range = selection();
    if (range.isEmpty())
        return {};
    return m_emulator->text(range.startLine, range.startColumn, range.endLine, range.endColumn);
}

void TerminalView::setSelection(QPoint anchor, QPoint head) {
    const int dropped = static_cast<int>(m_emulator->scrollback().droppedCount());
    m_anchor = QPoint(anchor.x(), anchor.y() + dropped);
    m_head = QPoint(head.x(), head.y() + dropped);
    m_hasSelection = true;
    viewport()->update();
}

void TerminalView::clearSelection() {
    if (!m_hasSelection)
        return;
    m_hasSelection = false;
    viewport()->update();
}

void TerminalView::selectAll() {
    setSelection(QPoint(0, 0), QPoint(columns() - 1, m_emulator->lineCount() - 1));
}

void TerminalView::selectWord(const QPoint& cell) {
    std::vector<VTermScreenCell> cells;
    m_emulator->line(cell.y(), cells);
    const int count = static_cast<int>(cells.size());
    int start = cell.x();
    int end = cell.x();
    if (isWordCharacter(cells[static_cast<size_t>(cell.x())].chars[0])) {
        while (start > 0 && isWordCharacter(cells[static_cast<size_t>(start - 1)].chars[0]))
            --start;
        while (end + 1 < count && isWordCharacter(cells[static_cast<size_t>(end + 1)].chars[0]))
            ++end;
    }
    setSelection(QPoint(start, cell.y()), QPoint(end, cell.y()));
}

void TerminalView::selectLine(int line) {
    setSelection(QPoint(0, line), QPoint(columns() - 1, line));
}

void TerminalView::copySelection() {
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TerminalView::pasteClipboard() {
    pasteText(QApplication::clipboard()->text());
}

void TerminalView::pasteText(const QString& text) {
    if (text.isEmpty() || hasProcessEnded())
        return;
    // Pasted text is text: no control character but tab and line breaks reaches the program, so
    // that it cannot end a bracketed paste early (ESC) or pose as typed keys (Ctrl+C, Enter in
    // the middle of a command, escape sequences).
    QString data;
    data.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        if (c == u'\n')
            data.append(QLatin1Char('\r'));
        else if ((c >= 0x20 && c < 0x7f) || c > 0x9f || c == u'\t' || c == u'\r')
            data.append(QChar(c));
    }
    m_emulator->startPaste();
    m_emulator->sendBytes(data.toUtf8());
    m_emulator->endPaste();
    scrollToBottom();
}

} // namespace quorvel
