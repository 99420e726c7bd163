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

// How much of an ended terminal's output its exit report carries.
constexpr int kExitLines = 6;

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
    for (const auto& [key, view] : std::as_const(m_ended))
        if (view && !view->parentWidget())
            delete view.data();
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

bool EmbeddedTerminalManager::owns(const QWidget* view) const {
    return view &&
           (isCached(view) || std::any_of(m_ended.cbegin(), m_ended.cend(),
                                          [view](const auto& ended) { return ended.second.data() == view; }));
}

TerminalEmulatorView* EmbeddedTerminalManager::endedTerminal(const QString& key) const {
    for (const auto& [endedKey, view] : m_ended)
        if (endedKey == key)
            return view.data();
    return nullptr;
}

void EmbeddedTerminalManager::releaseEndedTerminal(const QString& key) {
    for (qsizetype i = 0; i < m_ended.size(); ++i) {
        if (m_ended.at(i).first == key) {
            const QPointer<TerminalEmulatorView> view = m_ended.takeAt(i).second;
            release(view);
            return;
        }
    }
}

void EmbeddedTerminalManager::keepEnded(const QString& key, TerminalEmulatorView* view) {
    releaseEndedTerminal(key);
    if (!view)
        return;
    m_ended.append({key, view});
    while (m_ended.size() > maxCachedTerminals)
        release(m_ended.takeFirst().second);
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
    // An agent that ended stays ended until its key is released: only the user starts it again.
    if (TerminalEmulatorView* ended = endedTerminal(key))
        return {ended, true};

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

    entry->commandLine = terminalCommandLine(spec);
    view->startProcess(userLoginShell(), {QStringLiteral("-l"), QStringLiteral("-c"), entry->commandLine});

    entry->terminal = view;
    entry->scrollbackLines = scrollback;
    entry->lastAccessed = m_clock();
    m_terminals.insert(key, entry);
    qCDebug(lcTerminal).noquote() << "Terminal Creation end" << interval.elapsed() << "ms";
    return {view, false};
}

QString EmbeddedTerminalManager::endNote(std::optional<int> exitCode) {
    const QString resume = QStringLiteral(" Choose the session to resume it.");
    if (!exitCode)
        return QStringLiteral("Agent ended.") + resume;
    return QStringLiteral("Agent ended (exit status %1).").arg(*exitCode) + resume;
}

bool EmbeddedTerminalManager::isWorking(const QString& key) const {
    const auto found = m_terminals.constFind(key);
    if (found == m_terminals.constEnd() || !(*found)->delegate->isProcessAlive)
        return false;
    return m_workingCheck && m_workingCheck(key);
}

int EmbeddedTerminalManager::workingTerminalCount() const {
    const QList<QString> keys = m_terminals.keys();
    return int(
        std::count_if(keys.cbegin(), keys.cend(), [this](const QString& key) { return isWorking(key); }));
}

void EmbeddedTerminalManager::evictLeastRecentlyUsed(const QString& creatingKey) {
    // Past the cap (working agents kept it from shrinking) several may go at once, down to room
    // for the new one; working agents never do.
    while (m_terminals.size() >= maxCachedTerminals) {
        QList<QString> candidates;
        for (auto it = m_terminals.cbegin(); it != m_terminals.cend(); ++it) {
            if (it.key() != creatingKey && !isWorking(it.key()))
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
        evict(victim);
    }
}

void EmbeddedTerminalManager::evict(const QString& victim) {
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
    TerminalExit exit{exitCode, entry->commandLine, {}};
    // The ended session stays on screen where it is shown, saying that it ended.
    if (entry->terminal) {
        exit.lastLines = entry->terminal->lastLines(kExitLines);
        entry->terminal->showEndNote(endNote(exitCode));
    }
    keepEnded(current, entry->terminal);
    emit terminalEnded(current, exit);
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
    for (const auto& [key, view] : std::exchange(m_ended, {}))
        release(view);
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
