#pragma once

#include "terminal/TerminalEmulatorView.h"
#include "terminal/TerminalLaunchSpec.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class EmbeddedTerminalManager;

// Hosts the manager's terminal for a key in the board window. Terminals outlive hosts: the
// same live terminal moves from host to host, and a host never deletes a cached terminal (it
// lets go of it first). A cached terminal shown under a new presentation identifier is
// covered by "Restoring session…" until its viewport has settled (three equal samples 40 ms
// apart, or 100 samples), then revealed and focused when the focus gate lets it (the user chose
// this terminal) or the terminal had the focus before. A click into the host focuses it.
class EmbeddedTerminalView : public QWidget {
    Q_OBJECT
public:
    // The waits of the reveal and focus tasks (shorter in tests).
    struct Timing {
        std::chrono::milliseconds firstWait{20};
        std::chrono::milliseconds sampleInterval{40};
        int maxSamples = 100;
        std::chrono::milliseconds focusInterval{50};
        int focusAttempts = 10;
    };

    // Asked, with the terminal's key, whether a terminal being shown may take the keyboard focus.
    using FocusGate = std::function<bool(const QString& key)>;

    explicit EmbeddedTerminalView(QWidget* parent = nullptr);
    ~EmbeddedTerminalView() override;

    // Without a gate every terminal shown takes the focus.
    void setFocusGate(FocusGate gate) { m_focusGate = std::move(gate); }
    // Gives the focus to the terminal shown here now, when one is attached and revealed; false
    // otherwise (a reveal under way asks the gate when it ends).
    bool focusShownTerminal();

    // Sets all four inputs and updates the host when one of them changed (an unchanged update
    // would start an ended agent again).
    void setInputs(const QString& terminalKey, const QUuid& presentationID,
                   const TerminalLaunchSpec& launchSpec, EmbeddedTerminalManager* manager);
    // Each updates the host when the value changes.
    void setTerminalKey(const QString& key);
    void setPresentationID(const QUuid& presentationID);
    void setLaunchSpec(const TerminalLaunchSpec& launchSpec);
    void setManager(EmbeddedTerminalManager* manager);

    QString terminalKey() const { return m_terminalKey; }
    QUuid presentationID() const { return m_presentationID; }
    TerminalLaunchSpec launchSpec() const { return m_launchSpec; }
    // The terminal last shown (it may since have moved to another host).
    TerminalEmulatorView* terminal() const { return m_terminal; }
    bool isStabilizing() const { return m_isStabilizing; }
    // Whether the terminal shown was started for this host's last update (not taken from the cache).
    bool startedTerminal() const { return m_startedTerminal; }
    void setTiming(const Timing& timing) { m_timing = timing; }

    // Whether the bridge keeps `terminal` hidden (it stays so while it has no host).
    static bool isTerminalHidden(const QWidget* terminal);
    // 31 times the display offset plus the cursor row.
    static int viewportSignature(const TerminalEmulatorView* terminal);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Cancellation {
        bool cancelled = false;
    };

    void refresh();
    void stabilizeTerminalViewport(TerminalEmulatorView* terminal, const QString& key,
                                   const QUuid& presentationID, bool justAttached, bool reused);
    // Ends a reveal under way: its task is told to stop, its cover goes, and what it left hidden
    // is up to the caller.
    void cancelReveal();
    void focusTerminal(TerminalEmulatorView* terminal);
    // Whether the terminal about to be focused may take the keys (asks the gate once).
    bool mayTakeFocus();
    void handleHostClick();
    void removeLoadingOverlay(std::optional<quint64> generation = std::nullopt);
    void removeSubviews(QWidget* keep);
    void watchClicks(TerminalEmulatorView* terminal);
    static void setTerminalHidden(QWidget* terminal, bool hidden);

    friend struct EmbeddedTerminalTasks;

    QString m_terminalKey;
    QUuid m_presentationID;
    TerminalLaunchSpec m_launchSpec;
    QPointer<EmbeddedTerminalManager> m_manager;

    std::optional<QUuid> m_lastPresentationID;
    QPointer<TerminalEmulatorView> m_terminal;
    // The terminal the running reveal is for.
    QPointer<TerminalEmulatorView> m_revealTerminal;
    bool m_hasInputs = false;
    // The key `m_terminal` was asked for.
    QString m_shownKey;
    std::shared_ptr<Cancellation> m_revealTask;
    std::shared_ptr<Cancellation> m_focusTask;
    quint64 m_revealGeneration = 0;
    bool m_isStabilizing = false;
    // The terminal shown had the keys when it was attached: it gets them back, gate or not.
    bool m_keepsFocus = false;
    bool m_startedTerminal = false;
    FocusGate m_focusGate;
    Timing m_timing;
};

} // namespace quorvel
