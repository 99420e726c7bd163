#include "app/AppSettings.h"
#include "sessions/HooksManager.h"
#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingSteps.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

HooksStep::HooksStep(HooksManager* hooks, AppSettings* settings, QWidget* parent)
    : OnboardingStep(QStringLiteral("bolt.circle"), false, QStringLiteral("Real-Time Tracking"),
                     QStringLiteral("Get instant updates when sessions change"), parent)
    , m_hooks(hooks)
    , m_settings(settings) {
    content()->addWidget(
        onboardingText(QStringLiteral("Tracking callbacks notify Quorvel when coding agent sessions "
                                      "start, stop, or need attention."),
                       TextStyle::callout, ColorName::tertiary, 360, this),
        0, Qt::AlignHCenter);
    content()->addWidget(
        onboardingText(QStringLiteral("Claude uses lifecycle hooks. Codex uses a notify callback in "
                                      "config.toml and currently supports reliable turn-complete "
                                      "alerts."),
                       TextStyle::caption, ColorName::tertiary, 360, this),
        0, Qt::AlignHCenter);
    connect(hooks, &HooksManager::isClaudeInstalledChanged, this, &HooksStep::rebuildStatus);
    connect(hooks, &HooksManager::isCodexInstalledChanged, this, &HooksStep::rebuildStatus);
    connect(hooks, &HooksManager::lastErrorChanged, this, &HooksStep::rebuildStatus);
    connect(m_settings, &AppSettings::providerModeChanged, this, &HooksStep::rebuildStatus);
    rebuildStatus();
}

bool HooksStep::trackingInstalled(HooksManager* hooks, ProviderMode mode) {
    const QList<Provider> providers = hooks->installedProviders(mode);
    // With no agent folder nothing was installed: that is not "installed".
    if (providers.isEmpty())
        return false;
    for (const Provider provider : providers) {
        const bool installed =
            provider == Provider::claude ? hooks->isClaudeInstalled() : hooks->isCodexInstalled();
        if (!installed)
            return false;
    }
    return true;
}

QString HooksStep::noAgentText(ProviderMode mode) {
    switch (mode) {
    case ProviderMode::claude:
        return QStringLiteral("Claude Code was not found (no ~/.claude folder): nothing was installed.");
    case ProviderMode::codex:
        return QStringLiteral("Codex was not found (no ~/.codex folder): nothing was installed.");
    case ProviderMode::both:
        break;
    }
    return QStringLiteral(
        "No coding agent was found (no ~/.claude or ~/.codex folder): nothing was installed.");
}

void HooksStep::rebuildStatus() {
    delete m_status;
    m_status = new QWidget(this);
    auto* stack = new QVBoxLayout(m_status);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    if (m_hooks->installedProviders(m_settings->providerMode()).isEmpty()) {
        stack->addWidget(new OnboardingOutcomeLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                                    noAgentText(m_settings->providerMode()),
                                                    ColorName::orange, TextStyle::body, m_status),
                         0, Qt::AlignHCenter);
    } else if (trackingInstalled(m_hooks, m_settings->providerMode())) {
        stack->addWidget(new OnboardingOutcomeLabel(QStringLiteral("checkmark.circle.fill"),
                                                    QStringLiteral("Tracking installed"), ColorName::green,
                                                    TextStyle::body, m_status),
                         0, Qt::AlignHCenter);
    } else {
        QPushButton* install = onboardingProminentButton(QStringLiteral("Install Tracking"), m_status);
        connect(install, &QPushButton::clicked, this,
                [this] { m_hooks->installHooks(m_settings->providerMode()); });
        stack->addWidget(install, 0, Qt::AlignHCenter);
    }
    if (const auto error = m_hooks->lastError())
        stack->addWidget(new OnboardingOutcomeLabel(QStringLiteral("exclamationmark.triangle.fill"), *error,
                                                    ColorName::red, TextStyle::caption, m_status),
                         0, Qt::AlignHCenter);
    content()->addWidget(m_status, 0, Qt::AlignHCenter);
    m_status->show(); // at once, not when the layout gets to it
}

} // namespace quorvel
