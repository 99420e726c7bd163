#include "app/AppSettings.h"
#include "system/FileAccessChecker.h"
#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingSteps.h"
#include "views/onboarding/OnboardingViewModel.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// "File access granted", telling the analytics each time it comes into view.
class GrantedLabel : public OnboardingOutcomeLabel {
public:
    GrantedLabel(OnboardingViewModel* model, QWidget* parent)
        : OnboardingOutcomeLabel(QStringLiteral("checkmark.circle.fill"),
                                 QStringLiteral("File access granted"), ColorName::green, TextStyle::body,
                                 parent)
        , m_model(model) {}

protected:
    void showEvent(QShowEvent* event) override {
        OnboardingOutcomeLabel::showEvent(event);
        if (!event->spontaneous())
            m_model->sendSignal(AnalyticsSignal::onboardingFileAccessGranted);
    }

private:
    OnboardingViewModel* m_model;
};

} // namespace

FileAccessStep::FileAccessStep(AppSettings* settings, OnboardingViewModel* model, QWidget* parent)
    : OnboardingStep(QStringLiteral("folder.badge.questionmark"), false, QStringLiteral("File Access"),
                     QStringLiteral("Quorvel reads coding agent sessions stored on this computer"), parent)
    , m_settings(settings)
    , m_model(model) {
    content()->addWidget(
        onboardingText(QStringLiteral("To monitor your sessions, Quorvel needs to read files stored "
                                      "by your coding agents on this computer."),
                       TextStyle::callout, ColorName::secondary, 360, this),
        0, Qt::AlignHCenter);
    connect(m_model, &OnboardingViewModel::flagsChanged, this, &FileAccessStep::rebuildStatus);
    rebuildStatus();
}

void FileAccessStep::rebuildStatus() {
    delete m_status;
    if (m_model->fileAccessGranted()) {
        m_status = new GrantedLabel(m_model, this);
    } else if (m_model->fileAccessChecked()) {
        m_status = new QWidget(this);
        auto* stack = new QVBoxLayout(m_status);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        stack->addWidget(new OnboardingOutcomeLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                                    QStringLiteral("Access not available"), ColorName::orange,
                                                    TextStyle::body, m_status),
                         0, Qt::AlignHCenter);
        const ProviderMode mode = m_settings->providerMode();
        // The agent whose folder is out of reach: Codex only for a Codex user.
        const QString agent =
            mode == ProviderMode::codex ? QStringLiteral("Codex") : QStringLiteral("Claude Code");
        stack->addWidget(onboardingText(QStringLiteral("If %1 isn’t installed yet, this is expected. You can "
                                                       "also check the folder’s permissions.")
                                            .arg(agent),
                                        TextStyle::caption, ColorName::tertiary, 320, m_status),
                         0, Qt::AlignHCenter);
        auto* open = new QPushButton(QStringLiteral("Open Folder"), m_status);
        open->setAccessibleName(open->text());
        connect(open, &QPushButton::clicked, this, [mode] { FileAccessChecker::openFileAccessFolder(mode); });
        stack->addWidget(open, 0, Qt::AlignHCenter);
    } else {
        QPushButton* grant = onboardingProminentButton(QStringLiteral("Grant Access"), this);
        connect(grant, &QPushButton::clicked, m_model,
                [this] { m_model->checkFileAccess(m_settings->providerMode()); });
        m_status = grant;
    }
    content()->addWidget(m_status, 0, Qt::AlignHCenter);
    m_status->show(); // at once, not when the layout gets to it
}

} // namespace quorvel
