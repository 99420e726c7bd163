#pragma once

#include "system/Preferences.h"
#include "views/board/BoardWindow.h"
#include "views/popover/MenuBarPopover.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QSystemTrayIcon;
class QAction;
class QMenu;

namespace quorvel {

class AppDelegate;
class MenuBarViewModel;
class QuorvelApp;
class UpdaterViewModel;

// The app's windows and its tray icon, over a running QuorvelApp: made after it, gone before it.
// It becomes the app's window opener and opens the board. Each window exists at most once: opening
// one that is open brings it forward. The board is "quorvel-board" (1000 × 700), the setup window
// "onboarding", the settings window "settings" (780 × 620); the tray icon's click opens the popover and its
// menu offers the board, the settings and quitting. Window contents are placed by their own views.
// Ctrl+, (settings) and Ctrl+Q (quit) work in every window it opens and in the popover; the
// board's own menu carries them there.
class ApplicationScenes : public QObject {
    Q_OBJECT
public:
    static constexpr auto kBoardId = "quorvel-board";
    static constexpr auto kOnboardingId = "onboarding";
    static constexpr auto kSettingsId = "settings";

    explicit ApplicationScenes(QuorvelApp* app, QObject* parent = nullptr);
    ~ApplicationScenes() override;

    // Opens (or brings forward) the window with that identifier; false for an unknown one.
    bool openWindow(const QString& id);
    // The open window with that identifier, or none.
    QWidget* window(const QString& id) const;
    BoardWindow* boardWindow() const;
    MenuBarPopover* popover() const { return m_popover; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    // Opens the popover at the tray icon (or at the pointer when the icon's place is unknown), or
    // closes it when it is open.
    void showPopover();
    bool hasVisibleWindows() const;

private:
    void updateTrayIcon();
    // A problem with the preferences file (read at start, or a change not saved) is said once, in
    // an alert over the board.
    void tellPreferencesProblem();
    // Gives a window the application's own shortcuts (Settings…, Quit), which work whichever of
    // its windows is in front.
    void addApplicationCommands(QWidget* window);

    QuorvelApp* m_app;
    MenuBarViewModel* m_coordinator;
    UpdaterViewModel* m_updater;
    AppDelegate* m_delegate;
    QPointer<BoardWindow> m_board;
    QPointer<QWidget> m_onboarding;
    QPointer<QWidget> m_settings;
    QPointer<MenuBarPopover> m_popover;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_settingsAction = nullptr;
    QAction* m_quitAction = nullptr;
    std::optional<PreferencesProblem> m_toldPreferencesProblem;
};

} // namespace quorvel
