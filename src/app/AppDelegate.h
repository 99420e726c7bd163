#pragma once

#include "sessions/NotificationRequest.h"
#include "sessions/NotificationService.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace quorvel {

class MenuBarViewModel;

// Answers the desktop on the application's behalf: a launch of the app while no window is
// visible, and the user's choices on its notifications ("Remind Later" posts the notification
// again later; "Resume in Terminal" resumes the session; "Open in Board" and a click open the
// board on the session). It knows neither windows nor the coordinator: those hand it callbacks.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    using TapHandler = std::function<void(const QString& sessionId, bool openInBoard)>;

    explicit AppDelegate(QObject* parent = nullptr);

    // Runs when the app is started again while no window is visible.
    std::function<void()> reopenHandler;
    // Opens (or brings forward) the board window.
    std::function<void()> openBoardWindow;
    // Brings the application to the front; given the activation token the notification server
    // handed over (may be empty).
    std::function<void(const QString& activationToken)> activateApplication;
    // Receives session notifications that were opened or resumed.
    TapHandler onNotificationTapped;

    NotificationService* notificationService() const { return m_notificationService; }
    // Keeps the service and answers the responses its notification centre reports.
    void setNotificationService(NotificationService* service);

    // A second launch (or the desktop's reopen): runs reopenHandler soon when no window is visible.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    void handleNotificationResponse(const NotificationResponse& response);

    // The tap handler the application installs: holds the coordinator weakly. A session resumed
    // "in terminal" while resuming in the board is chosen is shown there: `openBoard` opens it.
    static TapHandler routeNotificationTap(MenuBarViewModel* coordinator,
                                           std::function<void()> openBoard = {});

    // The time "Remind Later" counts from (tests set their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    void snoozeNotification(const NotificationContent& delivered);

    QPointer<NotificationService> m_notificationService;
    QMetaObject::Connection m_responseConnection;
    std::function<QDateTime()> m_clock;
};

} // namespace quorvel
