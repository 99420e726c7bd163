#include "terminal/EmbeddedTerminalManager.h"

#include "model/TerminalScrollbackOption.h"
#include "system/DebugLine.h"
#include "system/LogText.h"
#include "system/Logging.h"
#include "system/Preferences.h"
#include "terminal/TerminalEnvironment.h"
#include "terminal/TerminalView.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace quorvel {

namespace {

QString dateText(const QDateTime& date) {
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

TerminalProcessDelegate::TerminalProcessDelegate(const QString& key, Callback onTerminated)
    : key(key)
    , onTerminated(std::move(onTerminated)) {}

void TerminalProcessDelegate::processTerminated(std::optional<int> exitCode) {
    isProcessAlive = false;
    if (onTerminated)
        onTerminated(key, exitCode);
}

EmbeddedTerminalManager::EmbeddedTerminalManager(Preferences* preferences, ViewFactory factory,
                                                 QObject* parent)
    : QObject(parent)
    , m_preferences(preferences ? preferences : new Preferences(this))
    , m_factory(factory ? std::move(factory) : ViewFactory([] { return new TerminalView; }))
    , m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &EmbeddedTerminalManager::terminateAllTerminals);
}

EmbeddedTerminalManager::~EmbeddedTerminalManager() {
    for (const auto& entry : std::as_const(m_terminals)) {
        // A view a host shows goes with that host; the others go now (ending their process).
        if (entry->terminal && !entry->terminal->parentWidget())
            delete entry->terminal.data();
    }
}

int EmbeddedTerminalManager::currentScrollbackLines() const {
    return scrollbackLines(
        terminalScrollbackOptionFromStored(m_preferences->value(kTerminalScrollbackLinesKey)));
}

bool EmbeddedTerminalManager::isCached(const QWidget* view) const {
    if (!view)
        return false;
    return std::any_of(m_terminals.cbegin(), m_terminals.cend(),
                       [view](const auto& entry) { return entry->terminal.data() == view; });
}

EmbeddedTerminalManager::Lookup EmbeddedTerminalManager::terminalView(const TerminalLaunchSpec& spec,
                                                                      const QString& key) {
    const int scrollback = currentScrollbackLines();
    if (auto found = m_terminals.constFind(key); found != m_terminals.constEnd()) {
        TerminalEntry& entry = **found;
        if (entry.scrollbackLines != scrollback && entry.terminal) {
            entry.terminal->setScrollbackLines(scrollback);
            entry.scrollbackLines = scrollback;
        }
        entry.lastAccessed = m_clock();
        return {entry.terminal.data(), true};
    }

    QElapsedTimer interval;
    interval.start();
    qCDebug(lcTerminal).noquote() << "Terminal Creation begin key=" + logText(key);

    evictLeastRecentlyUsed(key);
    TerminalEmulatorView* view = m_factory();
    view->setScrollbackLines(scrollback);

    QPointer<EmbeddedTerminalManager> guard(this);
    auto entry = std::make_shared<TerminalEntry>();
    entry->delegate = std::make_unique<TerminalProcessDelegate>(key, nullptr);
    QPointer<TerminalProcessDelegate> delegate(entry->delegate.get());
    entry->delegate->onTerminated = [guard, delegate](const QString& reportedKey,
                                                      std::optional<int> exitCode) {
        // The removal runs later on the main thread, and only while the manager exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, delegate, reportedKey, exitCode] {
                if (guard)
                    guard->handleProcessTermination(reportedKey, exitCode, delegate);
            },
            Qt::QueuedConnection);
    };
    connect(view, &TerminalEmulatorView::processTerminated, entry->delegate.get(),
            &TerminalProcessDelegate::processTerminated);

    view->startProcess(userLoginShell(),
                       {QStringLiteral("-l"), QStringLiteral("-c"), terminalCommandLine(spec)});

    entry->terminal = view;
    entry->scrollbackLines = scrollback;
    entry->lastAccessed = m_clock();
    m_terminals.insert(key, entry);
    qCDebug(lcTerminal).noquote() << "Terminal Creation end" << interval.elapsed() << "ms";
    return {view, false};
}

void EmbeddedTerminalManager::evictLeastRecentlyUsed(const QString& creatingKey) {
    if (m_terminals.size() < maxCachedTerminals)
        return;
    QList<QString> candidates;
    for (auto it = m_terminals.cbegin(); it != m_terminals.cend(); ++it) {
        if (it.key() != creatingKey)
            candidates.append(it.key());
    }
    if (candidates.isEmpty())
        return;
    std::stable_sort(candidates.begin(), candidates.end(), [this](const QString& a, const QString& b) {
        return m_terminals.value(a)->lastAccessed < m_terminals.value(b)->lastAccessed;
    });
    QString victim = candidates.first();
    for (const QString& candidate : std::as_const(candidates)) {
        if (!m_terminals.value(candidate)->delegate->isProcessAlive) {
            victim = candidate;
            break;
        }
    }
    const std::shared_ptr<TerminalEntry> entry = m_terminals.take(victim);
    m_gpuEnabledKeys.remove(victim);
    printDebugLine(
        QStringLiteral("[Terminal] LRU evicting key=%1, alive=%2, lastAccessed=%3")
            .arg(victim, entry->delegate->isProcessAlive ? QStringLiteral("true") : QStringLiteral("false"),
                 dateText(entry->lastAccessed)));
    if (entry->terminal) {
        entry->terminal->terminate();
        release(entry->terminal);
    }
}

void EmbeddedTerminalManager::handleProcessTermination(const QString& key, std::optional<int> exitCode,
                                                       QPointer<TerminalProcessDelegate> delegate) {
    // The entry is found through its delegate: a rekey between the report and now has moved
    // it to another key, and a new terminal may meanwhile live under the reported one.
    if (!delegate)
        return; // evicted or terminated meanwhile: nothing is cached for it any more
    const QString current = delegate->key;
    Q_UNUSED(key);
    printDebugLine(QStringLiteral("[Terminal] Process terminated for key %1 with exit code: %2")
                       .arg(current)
                       .arg(exitCode.value_or(-1)));
    const auto found = m_terminals.constFind(current);
    if (found == m_terminals.constEnd() || (*found)->delegate.get() != delegate.data())
        return;
    const std::shared_ptr<TerminalEntry> entry = m_terminals.take(current);
    m_gpuEnabledKeys.remove(current);
    // The ended session stays on screen where it is shown.
    release(entry->terminal);
    emit terminalEnded(current);
}

void EmbeddedTerminalManager::enableGpuRenderer(const QString& key) {
    if (m_gpuEnabledKeys.contains(key))
        return;
    const auto found = m_terminals.constFind(key);
    if (found == m_terminals.constEnd() || !(*found)->terminal)
        return;
    if (const auto error = (*found)->terminal->enableGpuRendering()) {
        // Tried again at every showing; a machine that refuses once refuses every time, so it is
        // told once.
        static bool told = false;
        if (!std::exchange(told, true))
            printDebugLine(
                QStringLiteral("[Terminal] GPU init failed for key=%1: %2").arg(key, error->description()));
        return;
    }
    m_gpuEnabledKeys.insert(key);
}

void EmbeddedTerminalManager::rekeyTerminal(const QString& oldKey, const QString& newKey) {
    if (oldKey == newKey || !m_terminals.contains(oldKey))
        return;
    if (m_terminals.contains(newKey)) {
        printDebugLine(
            QStringLiteral("[Terminal] Rekey skipped: target key already exists (%1)").arg(newKey));
        return;
    }
    const std::shared_ptr<TerminalEntry> entry = m_terminals.take(oldKey);
    entry->delegate->key = newKey;
    m_terminals.insert(newKey, entry);
    if (m_gpuEnabledKeys.remove(oldKey))
        m_gpuEnabledKeys.insert(newKey);
}

void EmbeddedTerminalManager::terminateAllTerminals() {
    const auto entries = m_terminals;
    m_terminals.clear();
    m_gpuEnabledKeys.clear();
    for (const auto& entry : entries) {
        if (entry->terminal) {
            entry->terminal->terminate();
            release(entry->terminal);
        }
    }
}

void EmbeddedTerminalManager::release(TerminalEmulatorView* view) {
    if (view && !view->parentWidget())
        view->deleteLater();
}

} // namespace quorvel
