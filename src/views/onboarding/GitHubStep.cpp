#include "github/GitHubAuthService.h"
#include "system/StartTask.h"
#include "views/onboarding/OnboardingStepLayout.h"
#include "views/onboarding/OnboardingSteps.h"
#include "views/onboarding/OnboardingViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

GitHubStep::GitHubStep(GitHubAuthService* auth, OnboardingViewModel* model, QWidget* parent)
    : OnboardingStep(QStringLiteral("link.badge.plus"), false, QStringLiteral("Connect GitHub"),
                     QStringLiteral("Link issues, PRs, and repositories to your sessions"), parent)
    , m_auth(auth)
    , m_model(model) {
    for (auto signal : {&GitHubAuthService::cachedPATChanged, &GitHubAuthService::cachedOAuthTokenChanged,
                        &GitHubAuthService::isAuthorizingChanged, &GitHubAuthService::authErrorChanged,
                        &GitHubAuthService::browserStepChanged, &GitHubAuthService::accountLoginChanged})
        connect(auth, signal, this, &GitHubStep::rebuild);
    connect(m_model, &OnboardingViewModel::tokenSaveErrorChanged, this, &GitHubStep::rebuild);
    connect(m_model, &OnboardingViewModel::signInNoteChanged, this, &GitHubStep::rebuild);
    rebuild();
}

void GitHubStep::rebuild() {
    GitHubAuthService* auth = m_auth;
    const bool fieldHadFocus =
        m_group && m_group->findChild<QLineEdit*>() && m_group->findChild<QLineEdit*>()->hasFocus();
    delete m_group;
    m_group = new QWidget(this);
    auto* stack = new QVBoxLayout(m_group);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    if (auth->isAuthenticated()) {
        stack->addWidget(new OnboardingOutcomeLabel(QStringLiteral("checkmark.circle.fill"),
                                                    auth->connectedText(), ColorName::green, TextStyle::body,
                                                    m_group),
                         0, Qt::AlignHCenter);
    } else {
        const bool browserAvailable = auth->isWebOAuthAvailable();
        if (auth->isAuthorizing()) {
            auto* row = new QWidget(m_group);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            auto* spinner = new QProgressBar(row);
            spinner->setRange(0, 0);
            spinner->setFixedWidth(48);
            spinner->setTextVisible(false);
            layout->addWidget(spinner);
            QLabel* waiting = onboardingText(QStringLiteral("Authorizing…"), TextStyle::body,
                                             ColorName::secondary, 200, row);
            waiting->setAccessibleName(waiting->text());
            layout->addWidget(waiting);
            // The browser may never come back: the user can give it up.
            if (auth->hasOpenBrowserStep()) {
                auto* cancel = new QPushButton(QStringLiteral("Cancel"), row);
                cancel->setAccessibleName(QStringLiteral("Cancel Browser Sign-In"));
                connect(cancel, &QPushButton::clicked, auth, &GitHubAuthService::cancelWebOAuth);
                layout->addWidget(cancel);
            }
            stack->addWidget(row, 0, Qt::AlignHCenter);
        } else {
            QPushButton* signIn = onboardingProminentButton(QStringLiteral("Sign in with GitHub"), m_group);
            signIn->setEnabled(browserAvailable);
            // The sign-in belongs to the service: leaving the page does not stop it.
            connect(signIn, &QPushButton::clicked, m_model, [model = m_model, auth] {
                startTask(model, "sign in with GitHub", model->signInWithBrowser(auth));
            });
            stack->addWidget(signIn, 0, Qt::AlignHCenter);
            if (!browserAvailable) {
                QLabel* unavailable =
                    onboardingText(QString::fromLatin1(GitHubAuthService::kWebOAuthUnavailable),
                                   TextStyle::caption, ColorName::secondary, 360, m_group);
                unavailable->setAccessibleName(unavailable->text());
                stack->addWidget(unavailable, 0, Qt::AlignHCenter);
            }
        }

        // The token stays on offer while a browser sign-in waits; without one it is the way in.
        if (browserAvailable) {
            auto* toggle =
                new QPushButton(m_showPATField ? QStringLiteral("Hide")
                                               : QStringLiteral("Use a Personal Access Token instead"),
                                m_group);
            toggle->setAccessibleName(toggle->text());
            toggle->setFlat(true);
            toggle->setFont(textstyle::font(TextStyle::caption));
            connect(toggle, &QPushButton::clicked, this, [this] {
                m_showPATField = !m_showPATField;
                rebuild();
            });
            stack->addWidget(toggle, 0, Qt::AlignHCenter);
        }

        if (m_showPATField || !browserAvailable) {
            auto* row = new QWidget(m_group);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* field = new QLineEdit(row);
            field->setObjectName(QLatin1String(kTokenFieldName));
            field->setEchoMode(QLineEdit::Password);
            field->setPlaceholderText(QStringLiteral("Personal Access Token"));
            field->setAccessibleName(QStringLiteral("Personal Access Token"));
            field->setMaximumWidth(280);
            field->setMinimumWidth(220);
            field->setText(m_tokenInput);
            auto* saveButton = new QPushButton(QStringLiteral("Save"), row);
            saveButton->setAccessibleName(QStringLiteral("Save"));
            saveButton->setEnabled(!m_tokenInput.isEmpty());
            connect(field, &QLineEdit::textChanged, this, [this, saveButton](const QString& text) {
                m_tokenInput = text;
                saveButton->setEnabled(!text.isEmpty());
            });
            connect(saveButton, &QPushButton::clicked, this, &GitHubStep::save);
            layout->addWidget(field);
            layout->addWidget(saveButton);
            stack->addWidget(row, 0, Qt::AlignHCenter);
            if (fieldHadFocus)
                field->setFocus();
        }
    }
    if (const auto error = auth->authError())
        stack->addWidget(new OnboardingOutcomeLabel(QStringLiteral("exclamationmark.triangle.fill"), *error,
                                                    ColorName::red, TextStyle::caption, m_group),
                         0, Qt::AlignHCenter);
    if (!m_model->tokenSaveError().isEmpty())
        stack->addWidget(new OnboardingOutcomeLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                                    m_model->tokenSaveError(), ColorName::red,
                                                    TextStyle::caption, m_group),
                         0, Qt::AlignHCenter);
    if (!m_model->signInNote().isEmpty())
        stack->addWidget(new OnboardingOutcomeLabel(QStringLiteral("info.circle"), m_model->signInNote(),
                                                    ColorName::secondary, TextStyle::caption, m_group),
                         0, Qt::AlignHCenter);
    content()->addWidget(m_group, 0, Qt::AlignHCenter);
    m_group->show(); // at once, not when the layout gets to it
}

void GitHubStep::save() {
    if (m_tokenInput.isEmpty())
        return;
    // Exactly as typed: no trimming, no check with GitHub.
    const QString token = std::exchange(m_tokenInput, QString());
    startTask(m_model, "save a GitHub token", m_model->savePersonalAccessToken(m_auth, token));
    rebuild();
}

} // namespace quorvel
