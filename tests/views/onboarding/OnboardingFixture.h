#pragma once

#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "support/GitHubTestServer.h"

// A setup window over a real coordinator in a fake HOME.
#include "app/MenuBarViewModel.h"
#include "support/FakeCalendarBackend.h"
#include "support/TempHome.h"
#include "system/Preferences.h"
#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingView.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace quorvel::test {

template <typename T = QWidget>
T* findNamed(QWidget* root, const QString& name) {
    if (!root)
        return nullptr;
    for (T* widget : root->findChildren<T*>())
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

struct OnboardingFixture {
    std::unique_ptr<TempHome> home = std::make_unique<TempHome>();
    // The GitHub the coordinator talks to: a token is checked with it when it is saved.
    std::unique_ptr<GitHubTestServer> gitHub = std::make_unique<GitHubTestServer>();
    std::unique_ptr<MenuBarViewModel> coordinator;
    QPointer<OnboardingView> window;
    QList<AnalyticsSignal> sent;

    // `folders`: which agent folders the HOME holds before the coordinator starts.
    explicit OnboardingFixture(bool claude = true, bool codex = false) {
        if (claude)
            QDir().mkpath(home->filePath(".claude"));
        if (codex)
            QDir().mkpath(home->filePath(".codex"));
        coordinator = std::make_unique<MenuBarViewModel>(nullptr, [] { return new FakeCalendarBackend; });
        // Only the API: the web host decides which remotes are GitHub's.
        GitHubEndpoints endpoints;
        endpoints.api = gitHub->url();
        coordinator->gitHubAuthService()->setEndpoints(endpoints);
        coordinator->gitHubService()->setEndpoints(endpoints);
    }
    ~OnboardingFixture() {
        delete window;
        coordinator.reset();
    }

    OnboardingView* open() {
        window = new OnboardingView(coordinator.get());
        window->model()->sendSignal = [this](AnalyticsSignal signal) { sent << signal; };
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }
    QString pageTitle() const {
        auto* layout = window->page()->findChild<OnboardingStepLayout*>();
        return layout ? layout->title() : QString();
    }
    QAbstractButton* button(const QString& name) const { return findNamed<QAbstractButton>(window, name); }
    bool hasText(const QString& name) const { return findNamed<QWidget>(window, name) != nullptr; }
    void pressContinue() { window->navigationBar()->continueButton()->click(); }
    bool completed() const {
        return coordinator->preferences()->boolean(QLatin1String(kHasCompletedOnboardingKey), false);
    }
};

} // namespace quorvel::test
