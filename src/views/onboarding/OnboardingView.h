#pragma once

#include "model/SettingsKeys.h"
#include "views/onboarding/OnboardingViewModel.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class MenuBarViewModel;
class OnboardingNavigationBar;

// The setup window "Setup" (520 × 440, with its title bar): the page of the current step over the
// navigation bar. Each opening is a new window with a new view model, starting on the first page.
// Closing it on any page, finishing it, or quitting while it is open records that setup is done
// ("hasCompletedOnboarding"). Return runs Continue, except in the token field.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 440;
    static constexpr int kPageFadeMs = 300;

    explicit OnboardingView(MenuBarViewModel* coordinator, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingViewModel* model() const { return m_model; }
    OnboardingNavigationBar* navigationBar() const { return m_bar; }
    // The page on screen.
    QWidget* page() const { return m_page; }

    // Continue: the next page, or on the last one setup ends and the window closes.
    void advanceOnboarding();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showStep();
    void crossFade(QWidget* leaving);
    void markCompleted();

    MenuBarViewModel* m_coordinator;
    OnboardingViewModel* m_model;
    QWidget* m_pageArea;
    QPointer<QWidget> m_page;
    OnboardingNavigationBar* m_bar;
};

} // namespace quorvel
