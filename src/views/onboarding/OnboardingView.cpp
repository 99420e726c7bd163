#include "views/onboarding/OnboardingView.h"

#include "app/MenuBarViewModel.h"
#include "system/HomeDirectory.h"
#include "system/Preferences.h"
#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingSteps.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

OnboardingView::OnboardingView(MenuBarViewModel* coordinator, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_coordinator(coordinator)
    , m_model(new OnboardingViewModel(this)) {
    setObjectName(QStringLiteral("onboarding"));
    setWindowTitle(QStringLiteral("Setup"));
    setAccessibleName(QStringLiteral("Setup"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pageArea = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageArea, 1);
    m_bar = new OnboardingNavigationBar(m_model, this);
    layout->addWidget(m_bar);

    connect(m_bar, &OnboardingNavigationBar::continueClicked, this, &OnboardingView::advanceOnboarding);
    connect(m_model, &OnboardingViewModel::currentStepChanged, this, &OnboardingView::showStep);
    // Quitting with the window open ends setup as closing it does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &OnboardingView::markCompleted);
    showStep();
}

OnboardingView::~OnboardingView() {
    markCompleted();
    // The page goes first: it reads the view model, which would otherwise go before it.
    delete m_page;
}

void OnboardingView::markCompleted() {
    m_coordinator->preferences()->setValue(QLatin1String(kCompletedKey), true);
}

void OnboardingView::showStep() {
    delete m_page;
    using Step = OnboardingViewModel::Step;
    const QString home = homeDirectory();
    switch (m_model->currentStep()) {
    case Step::welcome:
        m_page = new WelcomeStep(m_model, m_pageArea);
        break;
    case Step::claudeCode:
        m_page = new ProviderDetectionStep(QFileInfo::exists(home + QStringLiteral("/.claude")),
                                           QFileInfo::exists(home + QStringLiteral("/.codex")), m_coordinator,
                                           m_pageArea);
        break;
    case Step::fileAccess:
        m_page = new FileAccessStep(m_model, m_pageArea);
        break;
    case Step::hooks:
        m_page = new HooksStep(m_coordinator, m_pageArea);
        break;
    case Step::notifications:
        m_page = new NotificationsStep(m_coordinator, m_model, m_pageArea);
        break;
    case Step::gitHub:
        m_page = new GitHubStep(m_coordinator, m_model, m_pageArea);
        break;
    case Step::ready:
        m_page = new ReadyStep(m_coordinator, m_model, m_pageArea);
        break;
    }
    m_pageArea->layout()->addWidget(m_page);
    m_page->show();
    m_bar->continueButton()->setFocus();
}

void OnboardingView::advanceOnboarding() {
    if (m_model->advance())
        return;
    markCompleted();
    close();
}

void OnboardingView::closeEvent(QCloseEvent* event) {
    markCompleted();
    QWidget::closeEvent(event);
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The token field's own Return does nothing: committing it neither saves nor continues.
        const QWidget* focus = focusWidget();
        if (focus && focus->objectName() == QLatin1String(GitHubStep::kTokenFieldName)) {
            event->accept();
            return;
        }
        advanceOnboarding();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
