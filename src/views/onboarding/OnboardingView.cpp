#include "views/onboarding/OnboardingView.h"

#include "app/MenuBarViewModel.h"
#include "system/HomeDirectory.h"
#include "system/Preferences.h"
#include "views/common/Fade.h"
#include "views/common/Motion.h"
#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingSteps.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A picture of the page that is leaving, over the page area, fading out.
class LeavingPage : public QWidget {
public:
    LeavingPage(QPixmap picture, const QRect& place, QWidget* parent)
        : QWidget(parent)
        , m_picture(std::move(picture)) {
        setObjectName(QStringLiteral("leavingPage"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(place);
    }
    void setOpacity(qreal opacity) {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1;
};

} // namespace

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
    m_coordinator->preferences()->setValue(QLatin1String(kHasCompletedOnboardingKey), true);
}

void OnboardingView::showStep() {
    // The page area cross-fades: the leaving page, as a picture, fades out while the new one fades in.
    LeavingPage* leaving = nullptr;
    if (m_page && m_page->isVisible() && motion::transitionsEnabled())
        leaving = new LeavingPage(m_page->grab(), m_page->geometry(), m_pageArea);
    delete m_page;
    using Step = OnboardingViewModel::Step;
    const QString home = homeDirectory();
    switch (m_model->currentStep()) {
    case Step::welcome:
        m_page = new WelcomeStep(m_model, m_pageArea);
        break;
    case Step::claudeCode:
        m_page = new ProviderDetectionStep(QFileInfo::exists(home + QStringLiteral("/.claude")),
                                           QFileInfo::exists(home + QStringLiteral("/.codex")),
                                           m_coordinator->settings(), m_pageArea);
        break;
    case Step::fileAccess:
        m_page = new FileAccessStep(m_coordinator->settings(), m_model, m_pageArea);
        break;
    case Step::hooks:
        m_page = new HooksStep(m_coordinator->hooksManager(), m_coordinator->settings(), m_pageArea);
        break;
    case Step::notifications:
        m_page = new NotificationsStep(m_coordinator->notificationCenter(), m_model, m_pageArea);
        break;
    case Step::gitHub:
        m_page = new GitHubStep(m_coordinator->gitHubAuthService(), m_model, m_pageArea);
        break;
    case Step::ready:
        m_page = new ReadyStep(m_coordinator->settings(), m_coordinator->hooksManager(),
                               m_coordinator->gitHubAuthService(), m_model, m_pageArea);
        break;
    }
    m_pageArea->layout()->addWidget(m_page);
    m_page->show();
    m_bar->continueButton()->setFocus();
    if (leaving)
        crossFade(leaving);
}

void OnboardingView::crossFade(QWidget* leaving) {
    auto* picture = static_cast<LeavingPage*>(leaving);
    picture->show();
    picture->raise();
    auto* incoming = new QGraphicsOpacityEffect(m_page);
    incoming->setOpacity(0);
    m_page->setGraphicsEffect(incoming);
    QPointer<QGraphicsOpacityEffect> guard(incoming);
    auto* fade = new Fade(
        kPageFadeMs, QEasingCurve::InOutQuad,
        [picture, guard](qreal value) {
            picture->setOpacity(1 - value);
            if (guard)
                guard->setOpacity(value);
        },
        picture);
    QPointer<QWidget> page(m_page);
    connect(fade, &Fade::finished, picture, [picture, page, guard] {
        if (page && guard && page->graphicsEffect() == guard)
            page->setGraphicsEffect(nullptr);
        picture->deleteLater();
    });
    fade->setOn(true);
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
