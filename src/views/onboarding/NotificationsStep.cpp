#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingSteps.h"
#include "views/onboarding/OnboardingViewModel.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

NotificationsStep::NotificationsStep(NotificationCenter* center, OnboardingViewModel* model, QWidget* parent)
    : OnboardingStep(QStringLiteral("bell.badge"), false, QStringLiteral("Stay in the Loop"),
                     QStringLiteral("Know when your sessions need attention"), parent)
    , m_center(center)
    , m_model(model) {
    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(8);
    const std::pair<const char*, const char*> events[] = {
        {"checkmark.circle", "Session finished or waiting for input"},
        {"clock.badge.exclamationmark", "Stale sessions that need attention"},
        {"doc.text.magnifyingglass", "Plans ready for review"}};
    for (const auto& [symbol, text] : events)
        rows->addWidget(new OnboardingOutcomeLabel(QString::fromLatin1(symbol), QString::fromUtf8(text),
                                                   ColorName::secondary, TextStyle::callout, list));
    content()->addWidget(list, 0, Qt::AlignHCenter);
    connect(m_model, &OnboardingViewModel::flagsChanged, this, &NotificationsStep::rebuildStatus);
    rebuildStatus();
}

void NotificationsStep::rebuildStatus() {
    delete m_status;
    if (m_model->notificationsGranted()) {
        m_status = new OnboardingOutcomeLabel(QStringLiteral("checkmark.circle.fill"),
                                              QStringLiteral("Notifications enabled"), ColorName::green,
                                              TextStyle::body, this);
    } else if (m_model->notificationsRequested()) {
        m_status = new OnboardingOutcomeLabel(QStringLiteral("info.circle"),
                                              QStringLiteral("Notifications not enabled"),
                                              ColorName::secondary, TextStyle::caption, this);
    } else {
        QPushButton* enable = onboardingProminentButton(QStringLiteral("Enable Notifications"), this);
        // The answer goes to the window's view model: it may come after this page has gone.
        connect(enable, &QPushButton::clicked, m_model,
                [model = m_model, center = m_center] { model->requestNotifications(center); });
        m_status = enable;
    }
    content()->addWidget(m_status, 0, Qt::AlignHCenter);
    m_status->show(); // at once, not when the layout gets to it
}

} // namespace quorvel
