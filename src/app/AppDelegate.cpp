#include "app/AppDelegate.h"

#include "app/MenuBarViewModel.h"
#include "model/JsonCoding.h"
#include "model/SnoozeDuration.h"
#include "sessions/NotificationCenter.h"
#include "sessions/NotificationService.h"

#include <QTimer>
#include <QUuid>

namespace quorvel {

namespace {
const QStringList kCarriedKeys = {QStringLiteral("sessionId"), QStringLiteral("projectPath"),
                                  QStringLiteral("repoFullName"), QStringLiteral("issueNumber"),
                                  QStringLiteral("isReminder")};
} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); }) {}

void AppDelegate::setNotificationService(NotificationService* service) {
    disconnect(m_responseConnection);
    m_notificationService = service;
    if (service && service->center())
        m_responseConnection = connect(service->center(), &NotificationCenter::responseReceived, this,
                                       &AppDelegate::handleNotificationResponse);
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows)
        QTimer::singleShot(0, this, [this] {
            if (reopenHandler)
                reopenHandler();
        });
    return true;
}

void AppDelegate::handleNotificationResponse(const NotificationResponse& response) {
    const QMap<QString, QString>& info = response.request.content.userInfo;
    if (!info.contains(QStringLiteral("sessionId")) && !info.contains(QStringLiteral("issueNumber")))
        return;
    const QString action = response.actionIdentifier;
    if (action == QLatin1String(NotificationService::kSnoozeAction)) {
        snoozeNotification(response.request.content);
        return;
    }
    if (activateApplication)
        activateApplication(response.activationToken);
    if (info.contains(QStringLiteral("sessionId"))) {
        const bool openInBoard = action != QLatin1String(NotificationService::kResumeInTerminalAction);
        if (openInBoard && openBoardWindow)
            openBoardWindow();
        if (onNotificationTapped)
            onNotificationTapped(info.value(QStringLiteral("sessionId")), openInBoard);
        return;
    }
    if (openBoardWindow)
        openBoardWindow();
}

void AppDelegate::snoozeNotification(const NotificationContent& delivered) {
    QMap<QString, QString> info;
    for (const QString& key : kCarriedKeys)
        if (delivered.userInfo.contains(key))
            info.insert(key, delivered.userInfo.value(key));
    const qint64 seconds = snoozeSeconds(NotificationService::currentSnoozeDuration());
    if (!m_notificationService || !m_notificationService->center())
        return;
    NotificationRequest request;
    request.content.title = delivered.title;
    request.content.subtitle = delivered.subtitle;
    request.content.body = delivered.body;
    request.content.categoryIdentifier = delivered.categoryIdentifier;
    request.content.userInfo = info;
    if (info.contains(QStringLiteral("sessionId")))
        request.identifier = QStringLiteral("reminder-") + info.value(QStringLiteral("sessionId"));
    else if (info.contains(QStringLiteral("issueNumber")))
        request.identifier = QStringLiteral("reminder-") + info.value(QStringLiteral("issueNumber"));
    else
        request.identifier = QStringLiteral("reminder-") + uuidText(QUuid::createUuid());
    request.fireDate = m_clock().addSecs(seconds);
    m_notificationService->center()->add(request);
}

AppDelegate::TapHandler AppDelegate::routeNotificationTap(MenuBarViewModel* coordinator,
                                                          std::function<void()> openBoard) {
    QPointer<MenuBarViewModel> weak(coordinator);
    return [weak, openBoard](const QString& sessionId, bool openInBoard) {
        if (!weak)
            return;
        if (openInBoard) {
            weak->setPendingResumeSessionID(sessionId);
            return;
        }
        const auto session = weak->session(sessionId);
        if (!session)
            return;
        weak->resumeSession(*session);
        // Otherwise the user asked to resume and would see nothing at all.
        if (weak && weak->settings()->resumeInBoard() && openBoard)
            openBoard();
    };
}

} // namespace quorvel
