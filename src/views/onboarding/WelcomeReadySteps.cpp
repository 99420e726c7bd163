// The frame shared by the setup pages, and the first and last page.
#include "app/AppSettings.h"
#include "github/GitHubAuthService.h"
#include "sessions/HooksManager.h"
#include "system/AnalyticsClient.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingSteps.h"
#include "views/onboarding/OnboardingViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

OnboardingStep::OnboardingStep(const QString& icon, bool greenIcon, const QString& title,
                               const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new OnboardingStepLayout(icon, greenIcon ? ColorName::green : ColorName::accent, title,
                                       subtitle, this);
    layout->addWidget(m_frame);
    setAccessibleName(title);
}

QVBoxLayout* OnboardingStep::content() const {
    return m_frame->content();
}

// ---- welcome ----

WelcomeStep::WelcomeStep(OnboardingViewModel* model, QWidget* parent)
    : OnboardingStep(QStringLiteral("terminal.fill"), false, QStringLiteral("Welcome to Quorvel"),
                     QStringLiteral("Your command center for Claude Code sessions"), parent)
    , m_model(model) {
    content()->addWidget(
        onboardingText(QStringLiteral("Quorvel lives in your tray, monitoring your Claude Code "
                                      "sessions with smart notifications and GitHub integration."),
                       TextStyle::callout, ColorName::tertiary, 360, this),
        0, Qt::AlignHCenter);
}

void WelcomeStep::showEvent(QShowEvent* event) {
    OnboardingStep::showEvent(event);
    if (!event->spontaneous())
        m_model->sendSignal(AnalyticsSignal::onboardingStarted);
}

// ---- ready ----

namespace {

// The summary's rounded box.
class SummaryBox : public QWidget {
public:
    explicit SummaryBox(QWidget* parent)
        : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(8);
        setObjectName(QStringLiteral("ready-summary"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::withOpacity(palette::color(ColorName::quaternary, palette()), 0.5));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

ReadyStep::ReadyStep(AppSettings* settings, HooksManager* hooks, GitHubAuthService* auth,
                     OnboardingViewModel* model, QWidget* parent)
    : OnboardingStep(QStringLiteral("checkmark.circle"), true, QStringLiteral("You’re All Set"),
                     QStringLiteral("Quorvel is ready to monitor your sessions"), parent)
    , m_settings(settings)
    , m_hooks(hooks)
    , m_auth(auth)
    , m_model(model) {
    m_box = new SummaryBox(this);
    content()->addWidget(m_box, 0, Qt::AlignHCenter);
    const auto rebuild = [this] { rebuildSummary(); };
    connect(m_model, &OnboardingViewModel::flagsChanged, this, rebuild);
    connect(m_settings, &AppSettings::providerModeChanged, this, rebuild);
    connect(hooks, &HooksManager::isClaudeInstalledChanged, this, rebuild);
    connect(hooks, &HooksManager::isCodexInstalledChanged, this, rebuild);
    connect(auth, &GitHubAuthService::cachedPATChanged, this, rebuild);
    connect(auth, &GitHubAuthService::cachedOAuthTokenChanged, this, rebuild);
    rebuildSummary();
}

void ReadyStep::rebuildSummary() {
    QLayout* layout = m_box->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    OnboardingViewModel::SummaryInputs inputs;
    inputs.mode = m_settings->providerMode();
    inputs.hasAgentDataFolder = OnboardingViewModel::hasAgentDataFolder();
    for (const Provider provider : m_hooks->installedProviders(inputs.mode))
        inputs.trackedProviders.append({provider, provider == Provider::claude
                                                      ? m_hooks->isClaudeInstalled()
                                                      : m_hooks->isCodexInstalled()});
    inputs.fileAccessGranted = m_model->fileAccessGranted();
    inputs.notificationsGranted = m_model->notificationsGranted();
    inputs.gitHubConnected = m_auth->isAuthenticated();
    for (const auto& line : OnboardingViewModel::readySummary(inputs)) {
        auto* label = new OnboardingOutcomeLabel(
            line.done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), line.text,
            line.done ? ColorName::primary : ColorName::secondary, TextStyle::callout, m_box);
        label->setAccessibleDescription(line.done ? QStringLiteral("done") : QStringLiteral("not done"));
        layout->addWidget(label);
        label->show();
    }
}

void ReadyStep::showEvent(QShowEvent* event) {
    OnboardingStep::showEvent(event);
    if (!event->spontaneous())
        m_model->sendSignal(AnalyticsSignal::onboardingCompleted);
}

} // namespace quorvel
