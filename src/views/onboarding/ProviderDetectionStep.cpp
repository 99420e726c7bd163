#include "app/AppSettings.h"
#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingSteps.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QWidget* detectionLine(const QString& name, bool detected, QWidget* parent) {
    return new OnboardingOutcomeLabel(
        detected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
        name + (detected ? QStringLiteral(" detected") : QStringLiteral(" not found")),
        detected ? ColorName::green : ColorName::secondary, TextStyle::body, parent);
}

} // namespace

ProviderDetectionStep::ProviderDetectionStep(bool claudeDetected, bool codexDetected, AppSettings* settings,
                                             QWidget* parent)
    : OnboardingStep(QStringLiteral("terminal"), false, QStringLiteral("Coding Agents"),
                     QStringLiteral("Quorvel monitors your coding agent sessions"), parent)
    , m_claudeDetected(claudeDetected)
    , m_codexDetected(codexDetected)
    , m_settings(settings)
    , m_shownMode(static_cast<int>(settings->providerMode())) {
    content()->setSpacing(16);
    content()->addWidget(detectionLine(QStringLiteral("Claude Code"), claudeDetected, this), 0,
                         Qt::AlignHCenter);
    content()->addWidget(detectionLine(QStringLiteral("Codex"), codexDetected, this), 0, Qt::AlignHCenter);
    if (!claudeDetected && !codexDetected)
        content()->addWidget(
            onboardingText(QStringLiteral("Install at least one coding agent to get started. You "
                                          "can continue setup and install later."),
                           TextStyle::caption, ColorName::tertiary, 320, this),
            0, Qt::AlignHCenter);

    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("Monitor"));
    picker->setMaximumWidth(280);
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new QLabel(QStringLiteral("Monitor"), picker));
    row->addSpacing(8);
    auto* group = new QButtonGroup(picker);
    const std::pair<ProviderMode, QString> options[] = {{ProviderMode::claude, QStringLiteral("Claude")},
                                                        {ProviderMode::codex, QStringLiteral("Codex")},
                                                        {ProviderMode::both, QStringLiteral("Both")}};
    for (const auto& [mode, text] : options) {
        auto* button = new QPushButton(text, picker);
        button->setCheckable(true);
        button->setAccessibleName(text);
        button->setProperty("mode", static_cast<int>(mode));
        // A segmented control: the chosen segment filled with the accent colour.
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 14px; }"
                                             "QPushButton:checked { background-color: %1; color: white; "
                                             "border: 1px solid %1; border-radius: 4px; }")
                                  .arg(palette::color(ColorName::accent, button->palette()).name()));
        group->addButton(button, static_cast<int>(mode));
        row->addWidget(button);
        m_options.append(button);
    }
    content()->addWidget(picker, 0, Qt::AlignHCenter);
    content()->addWidget(onboardingText(QStringLiteral("You can change this later in Settings."),
                                        TextStyle::caption, ColorName::tertiary, 360, this),
                         0, Qt::AlignHCenter);

    connect(group, &QButtonGroup::idClicked, this,
            [this](int id) { m_settings->setProviderMode(static_cast<ProviderMode>(id)); });
    connect(m_settings, &AppSettings::providerModeChanged, this, [this] {
        syncProviderFilter();
        updatePicker();
    });
    updatePicker();
}

void ProviderDetectionStep::showEvent(QShowEvent* event) {
    OnboardingStep::showEvent(event);
    if (!event->spontaneous())
        preselectProviderMode();
}

void ProviderDetectionStep::preselectProviderMode() {
    if (m_claudeDetected && m_codexDetected)
        m_settings->setProviderMode(ProviderMode::both);
    else if (m_codexDetected)
        m_settings->setProviderMode(ProviderMode::codex);
    else
        m_settings->setProviderMode(ProviderMode::claude);
}

void ProviderDetectionStep::syncProviderFilter() {
    const int old = std::exchange(m_shownMode, static_cast<int>(m_settings->providerMode()));
    const ProviderMode mode = m_settings->providerMode();
    if (static_cast<int>(mode) == old)
        return;
    if (mode == ProviderMode::claude)
        m_settings->setProviderFilter(Provider::claude);
    else if (mode == ProviderMode::codex)
        m_settings->setProviderFilter(Provider::codex);
}

void ProviderDetectionStep::updatePicker() {
    for (QPushButton* button : std::as_const(m_options))
        button->setChecked(button->property("mode").toInt() == static_cast<int>(m_settings->providerMode()));
}

} // namespace quorvel
