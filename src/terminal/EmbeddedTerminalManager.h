#pragma once

#include "terminal/TerminalEmulatorView.h"
#include "terminal/TerminalLaunchSpec.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Preferences;

// Receives a cached terminal's process callbacks for the manager.
class TerminalProcessDelegate : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& key, std::optional<int> exitCode)>;
    TerminalProcessDelegate(const QString& key, Callback onTerminated);

    // The key the terminal is cached under (a rekey changes it).
    QString key;
    bool isProcessAlive = true;
    Callback onTerminated;

    // The view's process ended.
    void processTerminated(std::optional<int> exitCode);
};

// How a cached terminal's agent ended.
struct TerminalExit {
    // The exit status (128 + the signal for a signal); none when it could not be started at all.
    std::optional<int> exitCode;
    // The command line the login shell ran.
    QString commandLine;
    // The last lines the terminal showed.
    QStringList lastLines;
};

// One cached terminal.
struct TerminalEntry {
    // Owned by the manager; a host view that shows it is its parent meanwhile.
    QPointer<TerminalEmulatorView> terminal;
    std::unique_ptr<TerminalProcessDelegate> delegate;
    // The scrollback size last applied to the view.
    int scrollbackLines = 0;
    QDateTime lastAccessed;
    // The command line its login shell runs.
    QString commandLine;
};

// The application's live embedded terminals, found by terminal key (a session key, or the
// board's launch key while a launch is pending). Asking for a key again returns the same view,
// so moving it between hosts never restarts the agent. A terminal whose agent ended leaves the
// cache but is kept, showing its last screen, and is what its key gives until the key is
// released for a new start (the user chose the session again); the 8 most recent are kept. Up to 8 live at
// once: before another is made one is dropped, preferring one whose process has ended, else the least
// recently used. A terminal whose agent is working is never dropped (that would lose the work in flight), so
// with more working agents than that the cache grows until they finish, and shrinks again at the next
// creation. Everything here lives on the main thread.
class EmbeddedTerminalManager : public QObject {
    Q_OBJECT
public:
    using ViewFactory = std::function<TerminalEmulatorView*()>;
    using Clock = std::function<QDateTime()>;
    // Whether the agent of the terminal under a key is working on something.
    using WorkingCheck = std::function<bool(const QString& key)>;

    static constexpr int maxCachedTerminals = 8;

    // Reads the scrollback setting through `preferences` (the user's preferences when none)
    // and makes views with `factory` (TerminalView when none).
    explicit EmbeddedTerminalManager(Preferences* preferences = nullptr, ViewFactory factory = {},
                                     QObject* parent = nullptr);
    ~EmbeddedTerminalManager() override;

    struct Lookup {
        TerminalEmulatorView* view = nullptr;
        bool reused = false;
    };
    // The terminal cached under `key` (the spec is then not looked at), or a new one running
    // the spec's agent command line in a login shell.
    Lookup terminalView(const TerminalLaunchSpec& spec, const QString& key);
    // Switches the cached view of `key` to GPU drawing, once; a refusal is tried again next time.
    void enableGpuRenderer(const QString& key);
    // Moves a cached terminal to another key without touching its process.
    void rekeyTerminal(const QString& oldKey, const QString& newKey);
    // Terminates every cached terminal's process and forgets them all (done at quit).
    void terminateAllTerminals();

    const QHash<QString, std::shared_ptr<TerminalEntry>>& terminals() const { return m_terminals; }
    const QSet<QString>& gpuEnabledKeys() const { return m_gpuEnabledKeys; }
    // Whether `view` is one of the cached terminals.
    bool isCached(const QWidget* view) const;
    // Whether the manager owns `view`: cached, or ended and kept (host views must not delete those).
    bool owns(const QWidget* view) const;
    // The kept terminal whose agent ended under `key`, if any.
    TerminalEmulatorView* endedTerminal(const QString& key) const;
    // Lets the next request for `key` start its agent anew: the ended terminal kept for it goes
    // (from its host at that host's next update).
    void releaseEndedTerminal(const QString& key);

    // Who tells whether an agent is working (the coordinator, from its sessions' states). Without
    // one no agent counts as working.
    void setWorkingCheck(WorkingCheck check) { m_workingCheck = std::move(check); }
    // Whether the terminal under `key` is cached, its process alive and its agent working.
    bool isWorking(const QString& key) const;
    // How many cached terminals run an agent that is working (what a quit would interrupt).
    int workingTerminalCount() const;

    // The line an ended agent's terminal shows below its last screen.
    static QString endNote(std::optional<int> exitCode);

    // Tests order creations deterministically with their own clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }

signals:
    // The agent of the terminal cached under `key` has ended; the terminal has left the cache.
    void terminalEnded(const QString& key, const quorvel::TerminalExit& exit);

private:
    void evictLeastRecentlyUsed(const QString& creatingKey);
    void evict(const QString& victim);
    void keepEnded(const QString& key, TerminalEmulatorView* view);
    void handleProcessTermination(const QString& key, std::optional<int> exitCode,
                                  QPointer<TerminalProcessDelegate> delegate);
    int currentScrollbackLines() const;
    // Lets go of a view that left the cache: deleted now unless a host still shows it (that
    // host removes it at its next update).
    static void release(TerminalEmulatorView* view);

    Preferences* m_preferences;
    ViewFactory m_factory;
    Clock m_clock;
    WorkingCheck m_workingCheck;
    QHash<QString, std::shared_ptr<TerminalEntry>> m_terminals;
    // Terminals whose agent ended, oldest first.
    QList<QPair<QString, QPointer<TerminalEmulatorView>>> m_ended;
    QSet<QString> m_gpuEnabledKeys;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::TerminalExit)
