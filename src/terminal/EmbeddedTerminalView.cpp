#include "terminal/EmbeddedTerminalView.h"

#include "system/LogText.h"
#include "system/Logging.h"
#include "system/StartTask.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "terminal/TerminalEmulatorView.h"
#include "terminal/TerminalLoadingOverlay.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QMouseEvent>

#include <utility>

namespace quorvel {

namespace {

constexpr const char* kHiddenProperty = "quorvelTerminalHidden";
constexpr const char* kGenerationProperty = "quorvelRevealGeneration";

bool hasWindow(const QWidget* host) {
    return host && host->isVisible();
}

} // namespace

// The cancellable main-thread tasks of a host. They hold the host and the terminal through
// guards: a host or terminal that is gone ends a task on its cancel path.
struct EmbeddedTerminalTasks {
    using Cancellation = EmbeddedTerminalView::Cancellation;

    static QCoro::Task<> focusLoop(QPointer<EmbeddedTerminalView> host,
                                   QPointer<TerminalEmulatorView> terminal,
                                   std::shared_ptr<Cancellation> cancellation,
                                   EmbeddedTerminalView::Timing timing) {
        for (int attempt = 0; attempt < timing.focusAttempts; ++attempt) {
            if (cancellation->cancelled || !host || !terminal || terminal->parentWidget() != host)
                co_return;
            // A host is often given its terminal just before its page comes forward: it is waited
            // for. A hidden widget must never take the keys (Qt would let it).
            if (hasWindow(host)) {
                terminal->setFocus(Qt::OtherFocusReason);
                if (terminal->window()->focusWidget() == terminal)
                    co_return;
            }
            co_await QCoro::sleepFor(timing.focusInterval);
        }
    }

    static QCoro::Task<> reveal(QPointer<EmbeddedTerminalView> host, QPointer<TerminalEmulatorView> terminal,
                                QString key, std::shared_ptr<Cancellation> cancellation, quint64 generation,
                                EmbeddedTerminalView::Timing timing) {
        const auto stillWanted = [&] {
            return !cancellation->cancelled && host && terminal && terminal->parentWidget() == host;
        };
        bool settled = true;
        co_await QCoro::sleepFor(timing.firstWait);
        int previous = terminal ? EmbeddedTerminalView::viewportSignature(terminal) : 0;
        int samples = 0;
        int stable = 0;
        if (!stillWanted())
            settled = false;
        while (settled) {
            co_await QCoro::sleepFor(timing.sampleInterval);
            if (!terminal) {
                settled = false;
                break;
            }
            const int signature = EmbeddedTerminalView::viewportSignature(terminal);
            stable = signature == previous ? stable + 1 : 0;
            terminal->scrollToBottom();
            if (stable >= 2)
                break;
            ++samples;
            previous = signature;
            if (samples >= timing.maxSamples)
                break;
            if (!stillWanted())
                settled = false;
        }
        if (settled && !stillWanted())
            settled = false;

        if (settled) {
            terminal->scrollToBottom();
            host->removeLoadingOverlay();
            EmbeddedTerminalView::setTerminalHidden(terminal, false);
            terminal->viewport()->update();
            qCDebug(lcTerminal).noquote() << "Viewport Stabilization end key=" + logText(key) + " stable";
            if (host->mayTakeFocus())
                co_await focusLoop(host, terminal, cancellation, timing);
        } else {
            // Only this task's own overlay: a newer presentation's cover stays where it is.
            if (host)
                host->removeLoadingOverlay(generation);
            qCDebug(lcTerminal).noquote() << "Viewport Stabilization end key=" + logText(key) + " cancelled";
        }
        if (host && host->m_revealGeneration == generation) {
            host->m_isStabilizing = false;
            host->m_revealTerminal = nullptr;
        }
    }
};

EmbeddedTerminalView::EmbeddedTerminalView(QWidget* parent)
    : QWidget(parent) {}

EmbeddedTerminalView::~EmbeddedTerminalView() {
    // Cached terminals outlive their host: take them out before the host deletes its children.
    const auto children = findChildren<TerminalEmulatorView*>(QString(), Qt::FindDirectChildrenOnly);
    for (TerminalEmulatorView* child : children) {
        if (m_manager && m_manager->owns(child)) {
            child->removeEventFilter(this);
            if (child->viewport())
                child->viewport()->removeEventFilter(this);
            child->setParent(nullptr);
        }
    }
}

void EmbeddedTerminalView::setInputs(const QString& terminalKey, const QUuid& presentationID,
                                     const TerminalLaunchSpec& launchSpec, EmbeddedTerminalManager* manager) {
    // Only a change is an update: asking the manager again for a key whose agent has ended would
    // start it once more, unasked.
    if (m_hasInputs && terminalKey == m_terminalKey && presentationID == m_presentationID &&
        launchSpec == m_launchSpec && manager == m_manager)
        return;
    m_hasInputs = true;
    m_terminalKey = terminalKey;
    m_presentationID = presentationID;
    m_launchSpec = launchSpec;
    m_manager = manager;
    refresh();
}

void EmbeddedTerminalView::setTerminalKey(const QString& key) {
    if (key == m_terminalKey)
        return;
    m_terminalKey = key;
    refresh();
}

void EmbeddedTerminalView::setPresentationID(const QUuid& presentationID) {
    if (presentationID == m_presentationID)
        return;
    m_presentationID = presentationID;
    refresh();
}

void EmbeddedTerminalView::setLaunchSpec(const TerminalLaunchSpec& launchSpec) {
    if (launchSpec == m_launchSpec)
        return;
    m_launchSpec = launchSpec;
    refresh();
}

void EmbeddedTerminalView::setManager(EmbeddedTerminalManager* manager) {
    if (manager == m_manager)
        return;
    m_manager = manager;
    refresh();
}

bool EmbeddedTerminalView::isTerminalHidden(const QWidget* terminal) {
    return terminal && terminal->property(kHiddenProperty).toBool();
}

void EmbeddedTerminalView::setTerminalHidden(QWidget* terminal, bool hidden) {
    if (!terminal)
        return;
    terminal->setProperty(kHiddenProperty, hidden);
    if (terminal->parentWidget())
        terminal->setVisible(!hidden);
}

int EmbeddedTerminalView::viewportSignature(const TerminalEmulatorView* terminal) {
    return 31 * terminal->displayOffset() + terminal->cursorRow();
}

void EmbeddedTerminalView::refresh() {
    if (m_terminalKey.isEmpty()) {
        removeSubviews(nullptr);
        return;
    }
    if (!m_manager)
        return;
    // An agent that ended here keeps showing its last screen until its session is chosen again (a
    // new key or presentation): a change of what a new start would be made with starts nothing.
    if (m_terminal && m_terminal->parentWidget() == this && m_terminalKey == m_shownKey &&
        m_lastPresentationID == m_presentationID && !m_manager->isCached(m_terminal))
        return;
    const auto [terminal, reused] = m_manager->terminalView(m_launchSpec, m_terminalKey);
    if (!terminal)
        return;
    // A terminal that had the keys keeps them across a move to this host or a new presentation.
    m_keepsFocus = terminal->hasFocus();
    m_startedTerminal = !reused;
    const bool attached = terminal->parentWidget() == this;
    m_terminal = terminal;
    m_shownKey = m_terminalKey;
    if (attached) {
        if (terminal->geometry() != rect())
            terminal->setFrame(rect());
    } else {
        qCDebug(lcTerminal).noquote() << "Terminal Reattachment begin key=" + logText(m_terminalKey);
        if (terminal->parentWidget())
            terminal->setParent(nullptr);
        removeSubviews(terminal);
        terminal->setParent(this);
        terminal->setFrame(rect());
        terminal->setVisible(!isTerminalHidden(terminal));
        m_manager->enableGpuRenderer(m_terminalKey);
        watchClicks(terminal);
        qCDebug(lcTerminal).noquote() << "Terminal Reattachment end key=" + logText(m_terminalKey);
    }
    stabilizeTerminalViewport(terminal, m_terminalKey, m_presentationID, !attached, reused);
}

void EmbeddedTerminalView::stabilizeTerminalViewport(TerminalEmulatorView* terminal, const QString& key,
                                                     const QUuid& presentationID, bool justAttached,
                                                     bool reused) {
    const bool isNew = !m_lastPresentationID || *m_lastPresentationID != presentationID;
    m_lastPresentationID = presentationID;
    if (!isNew) {
        if (m_isStabilizing && m_revealTerminal == terminal)
            return;
        // A reveal still running for a terminal that has left this host is over: the terminal
        // now shown is this presentation's and is shown at once.
        cancelReveal();
        setTerminalHidden(terminal, false);
        removeLoadingOverlay();
        if (justAttached)
            focusTerminal(terminal);
        return;
    }
    if (reused) {
        setTerminalHidden(terminal, true);
        m_isStabilizing = true;
        m_revealTerminal = terminal;
        qCDebug(lcTerminal).noquote() << "Viewport Stabilization begin key=" + logText(key);
        removeLoadingOverlay();
        const quint64 generation = ++m_revealGeneration;
        auto* overlay = new TerminalLoadingOverlay(rect(), this);
        overlay->setProperty(kGenerationProperty, generation);
        overlay->show();
        overlay->raise();
        if (m_revealTask)
            m_revealTask->cancelled = true;
        m_revealTask = std::make_shared<Cancellation>();
        startTask(this, "settle a revealed terminal",
                  EmbeddedTerminalTasks::reveal(this, terminal, key, m_revealTask, generation, m_timing));
        return;
    }
    cancelReveal();
    setTerminalHidden(terminal, false);
    focusTerminal(terminal);
}

void EmbeddedTerminalView::cancelReveal() {
    if (m_revealTask)
        m_revealTask->cancelled = true;
    if (!m_isStabilizing)
        return;
    // The cancelled task must not touch what comes after it: a new generation is not its own.
    ++m_revealGeneration;
    m_isStabilizing = false;
    m_revealTerminal = nullptr;
    removeLoadingOverlay();
}

bool EmbeddedTerminalView::mayTakeFocus() {
    if (std::exchange(m_keepsFocus, false))
        return true;
    return !m_focusGate || m_focusGate(m_terminalKey);
}

bool EmbeddedTerminalView::focusShownTerminal() {
    if (!m_terminal || m_terminal->parentWidget() != this || m_isStabilizing || !hasWindow(this) ||
        isTerminalHidden(m_terminal))
        return false;
    m_terminal->setFocus(Qt::OtherFocusReason);
    return m_terminal->hasFocus();
}

void EmbeddedTerminalView::focusTerminal(TerminalEmulatorView* terminal) {
    if (m_focusTask)
        m_focusTask->cancelled = true;
    if (!mayTakeFocus())
        return;
    m_focusTask = std::make_shared<Cancellation>();
    startTask(this, "focus a terminal",
              EmbeddedTerminalTasks::focusLoop(this, terminal, m_focusTask, m_timing));
}

void EmbeddedTerminalView::handleHostClick() {
    if (m_terminal && m_terminal->parentWidget() == this && hasWindow(this))
        m_terminal->setFocus(Qt::MouseFocusReason);
}

void EmbeddedTerminalView::removeLoadingOverlay(std::optional<quint64> generation) {
    const auto overlays = findChildren<QWidget*>(QLatin1String(TerminalLoadingOverlay::objectNameText),
                                                 Qt::FindDirectChildrenOnly);
    for (QWidget* overlay : overlays) {
        if (!generation || overlay->property(kGenerationProperty).toULongLong() == *generation)
            delete overlay;
    }
}

void EmbeddedTerminalView::removeSubviews(QWidget* keep) {
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child == keep)
            continue;
        auto* terminal = qobject_cast<TerminalEmulatorView*>(child);
        if (terminal && m_manager && m_manager->owns(terminal)) {
            terminal->setParent(nullptr);
            continue;
        }
        // Overlays, and terminals the manager let go of (evicted or released ones shown until now).
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
}

void EmbeddedTerminalView::watchClicks(TerminalEmulatorView* terminal) {
    terminal->installEventFilter(this);
    if (terminal->viewport())
        terminal->viewport()->installEventFilter(this);
}

bool EmbeddedTerminalView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_terminal &&
        (watched == m_terminal || watched == m_terminal->viewport()))
        handleHostClick();
    return QWidget::eventFilter(watched, event);
}

void EmbeddedTerminalView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_terminal && m_terminal->parentWidget() == this)
        m_terminal->setFrame(rect());
    const auto overlays = findChildren<QWidget*>(QLatin1String(TerminalLoadingOverlay::objectNameText),
                                                 Qt::FindDirectChildrenOnly);
    for (QWidget* overlay : overlays)
        overlay->setGeometry(rect());
}

} // namespace quorvel
