#pragma once

#include "model/Provider.h"
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AppSettings;
class GitHubAuthService;
class HooksManager;
class NotificationCenter;
class OnboardingStepLayout;
class OnboardingViewModel;

// The seven setup pages. Each is made anew when it becomes the current page (so what it does when
// it appears happens again) and reads what outlives it from the coordinator's services or the
// setup window's view model.

class OnboardingStep : public QWidget {
    Q_OBJECT
public:
    OnboardingStepLayout* frame() const { return m_frame; }

protected:
    OnboardingStep(const QString& icon, bool greenIcon, const QString& title, const QString& subtitle,
                   QWidget* parent);
    QVBoxLayout* content() const;

private:
    OnboardingStepLayout* m_frame;
};

class WelcomeStep : public OnboardingStep {
    Q_OBJECT
public:
    explicit WelcomeStep(OnboardingViewModel* model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    OnboardingViewModel* m_model;
};

class ProviderDetectionStep : public OnboardingStep {
    Q_OBJECT
public:
    ProviderDetectionStep(bool claudeDetected, bool codexDetected, AppSettings* settings,
                          QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void preselectProviderMode();
    void syncProviderFilter();
    void updatePicker();

    bool m_claudeDetected;
    bool m_codexDetected;
    AppSettings* m_settings;
    int m_shownMode;
    QList<QPushButton*> m_options;
};

class FileAccessStep : public OnboardingStep {
    Q_OBJECT
public:
    FileAccessStep(AppSettings* settings, OnboardingViewModel* model, QWidget* parent = nullptr);

private:
    void rebuildStatus();

    AppSettings* m_settings;
    OnboardingViewModel* m_model;
    QPointer<QWidget> m_status;
};

class HooksStep : public OnboardingStep {
    Q_OBJECT
public:
    HooksStep(HooksManager* hooks, AppSettings* settings, QWidget* parent = nullptr);
    // What the page says when the mode's agents have no folder in the home folder.
    static QString noAgentText(ProviderMode mode);
    // Tracking counts as installed: every provider of the mode whose folder exists has its hooks.
    static bool trackingInstalled(HooksManager* hooks, ProviderMode mode);

private:
    void rebuildStatus();

    HooksManager* m_hooks;
    AppSettings* m_settings;
    QPointer<QWidget> m_status;
};

class NotificationsStep : public OnboardingStep {
    Q_OBJECT
public:
    NotificationsStep(NotificationCenter* center, OnboardingViewModel* model, QWidget* parent = nullptr);

private:
    void rebuildStatus();

    NotificationCenter* m_center;
    OnboardingViewModel* m_model;
    QPointer<QWidget> m_status;
};

class GitHubStep : public OnboardingStep {
    Q_OBJECT
public:
    static constexpr auto kTokenFieldName = "github-pat-field";

    GitHubStep(GitHubAuthService* auth, OnboardingViewModel* model, QWidget* parent = nullptr);

private:
    void rebuild();
    void save();

    GitHubAuthService* m_auth;
    OnboardingViewModel* m_model;
    bool m_showPATField = false;
    QString m_tokenInput;
    QPointer<QWidget> m_group;
};

class ReadyStep : public OnboardingStep {
    Q_OBJECT
public:
    ReadyStep(AppSettings* settings, HooksManager* hooks, GitHubAuthService* auth, OnboardingViewModel* model,
              QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildSummary();

    AppSettings* m_settings;
    HooksManager* m_hooks;
    GitHubAuthService* m_auth;
    OnboardingViewModel* m_model;
    QWidget* m_box;
};

} // namespace quorvel
