#include "views/settings/GitHubSettingsPane.h"

#include "app/BrowserSignIn.h"
#include "app/DirectoryChooser.h"
#include "app/MenuBarViewModel.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "model/ColorHex.h"
#include "sessions/LocalRepositoryCandidate.h"
#include "sessions/SessionMonitor.h"
#include "system/MonitoredRepoStore.h"
#include "system/Preferences.h"
#include "system/ProjectIcons.h"
#include "system/StartTask.h"
#include "views/common/EmptyState.h"
#include "views/common/ErrorDescription.h"
#include "views/common/ProjectIconPicker.h"
#include "views/common/Symbols.h"
#include "views/settings/LinkedRepositories.h"
#include "views/settings/RepositoryRows.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString webBase(const GitHubService* service) {
    QString base = service->endpoints().web.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

GitHubSettingsPane::GitHubSettingsPane(MenuBarViewModel* coordinator, GitHubService* gitHubService,
                                       MonitoredRepoStore* store, QWidget* parent)
    : SettingsForm(QStringLiteral("GitHub"), parent)
    , m_coordinator(coordinator)
    , m_gitHub(gitHubService)
    , m_store(store) {
    m_account = addSection(QStringLiteral("Authentication"));
    m_repositories = addSection(QStringLiteral("Monitored Repositories"));
    m_status = addSection(QStringLiteral("Status"));
    m_status->addWidget(errorLabel(QString(), &m_statusText));
    m_authStatus = addSection(QStringLiteral("Authentication Status"));
    m_authStatus->addWidget(errorLabel(QString(), &m_authStatusText));
    finish();

    GitHubAuthService* auth = m_gitHub->authService();
    connect(auth, &GitHubAuthService::cachedPATChanged, this, &GitHubSettingsPane::rebuildAccount);
    connect(auth, &GitHubAuthService::cachedOAuthTokenChanged, this, &GitHubSettingsPane::rebuildAccount);
    connect(m_coordinator->gitHubAuthService(), &GitHubAuthService::isAuthorizingChanged, this,
            &GitHubSettingsPane::updateAuthorizing);
    connect(m_coordinator->gitHubAuthService(), &GitHubAuthService::browserStepChanged, this,
            &GitHubSettingsPane::updateAuthorizing);
    connect(auth, &GitHubAuthService::accountLoginChanged, this, &GitHubSettingsPane::rebuildAccount);
    connect(auth, &GitHubAuthService::keyringStateChanged, this, &GitHubSettingsPane::rebuildAccount);
    connect(auth, &GitHubAuthService::keyringStateChanged, this, &GitHubSettingsPane::updateStatusSections);
    connect(auth, &GitHubAuthService::authErrorChanged, this, &GitHubSettingsPane::updateStatusSections);
    connect(m_gitHub, &GitHubService::lastErrorChanged, this, &GitHubSettingsPane::updateStatusSections);
    connect(m_gitHub, &GitHubService::rateLimitRemainingChanged, this, &GitHubSettingsPane::rebuildAccount);
    if (m_store)
        connect(m_store, &MonitoredRepoStore::reposChanged, this, &GitHubSettingsPane::rebuildRepositories);
    connect(m_coordinator->settings(), &AppSettings::projectIconStyleChanged, this,
            &GitHubSettingsPane::rebuildRepositories);
    rebuildAccount();
    rebuildRepositories();
    updateStatusSections();
}

// ---- account ----

void GitHubSettingsPane::rebuildAccount() {
    m_account->clearRows();
    m_tokenField = nullptr;
    m_signIn = nullptr;
    m_cancelSignIn = nullptr;
    m_rateLimit = nullptr;
    GitHubAuthService* auth = m_gitHub->authService();
    if (auth->isAuthenticated()) {
        auto* line = m_account->addLine();
        line->addWidget(
            symbolLabel(QStringLiteral("checkmark.circle.fill"), auth->connectedText(), ColorName::green));
        line->addStretch(1);
        if (const auto remaining = m_gitHub->rateLimitRemaining()) {
            m_rateLimit = styledLabel(QStringLiteral("Rate limit: %1").arg(*remaining), TextStyle::caption,
                                      ColorName::secondary);
            m_rateLimit->setObjectName(QStringLiteral("rateLimit"));
            line->addWidget(m_rateLimit);
        }
        auto* signOut = new QPushButton(QStringLiteral("Sign Out"));
        signOut->setAccessibleName(signOut->text());
        setTextColor(signOut, ColorName::red);
        line->addWidget(signOut);
        connect(signOut, &QPushButton::clicked, this, &GitHubSettingsPane::signOut);
    } else {
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        auto* tokenLine = new QHBoxLayout;
        m_tokenField = new QLineEdit;
        m_tokenField->setEchoMode(QLineEdit::Password);
        m_tokenField->setPlaceholderText(QStringLiteral("Personal Access Token"));
        m_tokenField->setAccessibleName(QStringLiteral("Personal Access Token"));
        auto* save = new QPushButton(QStringLiteral("Save PAT"));
        save->setAccessibleName(save->text());
        save->setEnabled(false);
        tokenLine->addWidget(m_tokenField, 1);
        tokenLine->addWidget(save);
        rows->addLayout(tokenLine);
        m_signIn = new QPushButton(QStringLiteral("Sign in with GitHub"));
        m_signIn->setAccessibleName(m_signIn->text());
        // A browser sign-in waiting for its callback can be given up; the token stays usable meanwhile.
        m_cancelSignIn = new QPushButton(QStringLiteral("Cancel"));
        m_cancelSignIn->setAccessibleName(QStringLiteral("Cancel Browser Sign-In"));
        auto* signInLine = new QHBoxLayout;
        signInLine->addWidget(m_signIn);
        signInLine->addWidget(m_cancelSignIn);
        signInLine->addStretch(1);
        rows->addLayout(signInLine);
        auto* notConnected = symbolLabel(QStringLiteral("xmark.circle"), QStringLiteral("Not connected"),
                                         ColorName::secondary);
        rows->addWidget(notConnected);
        // A token may be stored all the same, out of reach: say so, and offer to read it again.
        if (const QString keyring = keyringProblem(auth->keyringState()); !keyring.isEmpty()) {
            auto* keyringLine = new QHBoxLayout;
            QWidget* problem = errorLabel(keyring);
            problem->setObjectName(QStringLiteral("keyringProblem"));
            keyringLine->addWidget(problem, 1);
            auto* retry = new QPushButton(QStringLiteral("Try Again"));
            retry->setAccessibleName(QStringLiteral("Read the Stored Token Again"));
            keyringLine->addWidget(retry);
            rows->addLayout(keyringLine);
            connect(retry, &QPushButton::clicked, auth,
                    [auth] { startTask(auth, "read the stored token", auth->loadStoredTokens()); });
        }
        m_account->addWidget(column);
        m_account->addCaption(
            auth->isWebOAuthAvailable()
                ? QStringLiteral("Sign in opens your browser for authorization. You can also "
                                 "use a Personal Access Token as a fallback.")
                : QString::fromLatin1(GitHubAuthService::kWebOAuthUnavailable));
        if (!m_signInNote.isEmpty())
            m_account->addCaption(m_signInNote);
        connect(m_tokenField, &QLineEdit::textChanged, save,
                [save](const QString& text) { save->setEnabled(!text.isEmpty()); });
        connect(save, &QPushButton::clicked, this, &GitHubSettingsPane::saveToken);
        connect(m_signIn, &QPushButton::clicked, this, &GitHubSettingsPane::signInWithBrowser);
        connect(m_cancelSignIn, &QPushButton::clicked, auth, &GitHubAuthService::cancelWebOAuth);
        updateAuthorizing();
    }
    if (!m_accountError.isEmpty()) {
        QWidget* error = errorLabel(m_accountError);
        error->setObjectName(QStringLiteral("accountError"));
        m_account->addWidget(error);
    }
}

void GitHubSettingsPane::updateAuthorizing() {
    const GitHubAuthService* auth = m_coordinator->gitHubAuthService();
    if (m_signIn)
        m_signIn->setEnabled(auth->isWebOAuthAvailable() && !auth->isAuthorizing());
    if (m_cancelSignIn)
        m_cancelSignIn->setVisible(auth->hasOpenBrowserStep());
}

QString GitHubSettingsPane::keyringProblem(GitHubAuthService::KeyringState state) {
    switch (state) {
    case GitHubAuthService::KeyringState::readable:
        return {};
    case GitHubAuthService::KeyringState::locked:
        return QStringLiteral("Your keyring is locked, so the GitHub token stored in it cannot be read. "
                              "Unlock it when asked, then try again.");
    case GitHubAuthService::KeyringState::noService:
        return QStringLiteral("No keyring service is running, so no GitHub token can be read or stored. "
                              "Start your desktop's keyring (such as GNOME Keyring or KWallet), then try "
                              "again.");
    }
    return {};
}

void GitHubSettingsPane::updateStatusSections() {
    std::optional<QString> clientError = m_gitHub->lastError();
    // The account section says why there is no token; "no token configured" would be untrue.
    if (clientError == QLatin1String(GitHubService::kNoTokenError) &&
        m_gitHub->authService()->keyringState() != GitHubAuthService::KeyringState::readable)
        clientError.reset();
    m_status->setVisible(clientError.has_value());
    m_statusText->setText(clientError.value_or(QString()));
    m_statusText->parentWidget()->setAccessibleName(clientError.value_or(QString()));
    const auto authError = m_gitHub->authService()->authError();
    m_authStatus->setVisible(authError.has_value());
    m_authStatusText->setText(authError.value_or(QString()));
    m_authStatusText->parentWidget()->setAccessibleName(authError.value_or(QString()));
}

void GitHubSettingsPane::showAccountError(const QString& message) {
    m_accountError = message;
    rebuildAccount();
}

void GitHubSettingsPane::saveToken() {
    if (!m_tokenField || m_tokenField->text().isEmpty())
        return;
    const QString token = m_tokenField->text();
    m_tokenField->clear();
    clearAccountError();
    startTask(this, "save a GitHub token", runSaveToken(QPointer<GitHubSettingsPane>(this), token));
}

QCoro::Task<void> GitHubSettingsPane::runSaveToken(QPointer<GitHubSettingsPane> pane, QString token) {
    QPointer<GitHubAuthService> auth = pane->m_coordinator->gitHubAuthService();
    std::optional<QString> failure;
    try {
        co_await auth->savePersonalAccessToken(token);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (pane && failure)
        pane->showAccountError(QStringLiteral("The token could not be saved: ") + *failure);
}

void GitHubSettingsPane::clearAccountError() {
    if (m_accountError.isEmpty())
        return;
    m_accountError.clear();
    rebuildAccount();
}

void GitHubSettingsPane::signOut() {
    clearAccountError();
    startTask(this, "sign out of GitHub", runSignOut(QPointer<GitHubSettingsPane>(this)));
}

QCoro::Task<void> GitHubSettingsPane::runSignOut(QPointer<GitHubSettingsPane> pane) {
    QPointer<GitHubAuthService> auth = pane->m_coordinator->gitHubAuthService();
    std::optional<QString> failure;
    try {
        co_await auth->signOut();
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (pane && failure)
        pane->showAccountError(QStringLiteral("Signing out did not remove the stored token: ") + *failure);
}

void GitHubSettingsPane::signInWithBrowser() {
    startTask(
        this, "sign in with GitHub",
        runBrowserSignIn(QPointer<GitHubSettingsPane>(this), QPointer<MenuBarViewModel>(m_coordinator)));
}

void GitHubSettingsPane::showSignInNote(const QString& note) {
    m_signInNote = note;
    rebuildAccount();
}

// Not tied to the pane: the sign-in goes on (and links the projects) when the pane is gone.
QCoro::Task<void> GitHubSettingsPane::runBrowserSignIn(QPointer<GitHubSettingsPane> pane,
                                                       QPointer<MenuBarViewModel> coordinator) {
    QPointer<GitHubAuthService> auth = coordinator->gitHubAuthService();
    const std::function<void(const QString&)> showNote = [pane](const QString& note) {
        if (pane)
            pane->showSignInNote(note);
    };
    co_await quorvel::signInWithBrowser(auth, showNote);
    if (!coordinator || !auth || !auth->isAuthenticated())
        co_return;
    co_await coordinator->linker()->autoDetectRepos();
}

// ---- repositories ----

void GitHubSettingsPane::rebuildRepositories() {
    m_repositories->setUpdatesEnabled(false);
    m_repositories->clearRows();
    const QList<MonitoredRepo> repos = m_store ? m_store->repos() : QList<MonitoredRepo>();
    if (repos.isEmpty())
        m_repositories->addWidget(styledLabel(QStringLiteral("No repositories configured yet."),
                                              TextStyle::callout, ColorName::secondary));
    const QString base = webBase(m_gitHub);
    Preferences* preferences = m_coordinator->preferences();
    const ProjectIconStyle style = m_coordinator->settings()->projectIconStyle();
    // Repositories with a remote are drawn in lists; a folder to link by hand is a row of fields.
    QList<RepoListView::Row> run;
    auto flushRun = [&] {
        if (run.isEmpty())
            return;
        auto* list = new RepoListView(run);
        connect(list, &RepoListView::iconClicked, this,
                [this, list](int index) { openIconPicker(list->row(index).repo, list); });
        connect(list, &RepoListView::removeClicked, this,
                [this, list](int index) { removeRepo(list->row(index).repo); });
        m_repositories->addWidget(list);
        run.clear();
    };
    for (const MonitoredRepo& repo : repos) {
        if (!needsManualLink(repo)) {
            run.append({repo, projectIcon(repo.localPath, style, *preferences), repoColor(repo)});
            continue;
        }
        flushRun();
        auto* row = new WarningRepoRow(repo, m_manualLinkOwner.value(repo.localPath),
                                       m_manualLinkName.value(repo.localPath), base);
        row->setRefusal(m_linkRefusals.value(repo.localPath));
        const QString path = repo.localPath;
        connect(row, &WarningRepoRow::ownerEdited, this,
                [this, path](const QString& text) { m_manualLinkOwner.insert(path, text); });
        connect(row, &WarningRepoRow::nameEdited, this,
                [this, path](const QString& text) { m_manualLinkName.insert(path, text); });
        connect(row, &WarningRepoRow::linkClicked, this, [this, row] { linkRepo(row); });
        connect(row, &WarningRepoRow::removeClicked, this, [this, repo] { removeRepo(repo); });
        m_repositories->addWidget(row);
    }
    flushRun();
    auto* add = new QPushButton(
        symbols::tintedIcon(QStringLiteral("plus"), palette().color(QPalette::HighlightedText)),
        QStringLiteral("Add Repository"));
    add->setAccessibleName(add->text());
    makeProminent(add);
    add->setEnabled(m_store != nullptr);
    m_repositories->addWidget(add);
    connect(add, &QPushButton::clicked, this, &GitHubSettingsPane::chooseFolder);
    if (!m_repositoryError.isEmpty()) {
        QWidget* error = errorLabel(m_repositoryError);
        error->setObjectName(QStringLiteral("repositoryError"));
        m_repositories->addWidget(error);
    }
    m_repositories->setUpdatesEnabled(true);
}

void GitHubSettingsPane::showRepositoryError(const QString& message) {
    m_repositoryError = message;
    rebuildRepositories();
}

void GitHubSettingsPane::chooseFolder() {
    QFileDialog* dialog =
        openDirectoryChooser(QStringLiteral("Choose a Repository Folder"), this,
                             [pane = QPointer<GitHubSettingsPane>(this)](const QString& folder) {
                                 if (pane)
                                     pane->addRepository(folder);
                             });
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
}

void GitHubSettingsPane::addRepository(const QString& folder) {
    startTask(this, "link a repository",
              runAddRepository(QPointer<GitHubSettingsPane>(this), m_store, folder));
}

// Bound to the store, not the pane: the repository is stored when the pane has gone meanwhile.
QCoro::Task<void> GitHubSettingsPane::runAddRepository(QPointer<GitHubSettingsPane> pane,
                                                       QPointer<MonitoredRepoStore> store, QString folder) {
    if (!store)
        co_return;
    const LocalRepositoryCandidate candidate = co_await resolveLocalRepository(folder);
    if (!store)
        co_return;
    const auto repo = repositoryToAdd(candidate, store->repos());
    if (!repo)
        co_return;
    if (const auto error = store->insert(*repo); error && pane)
        pane->showRepositoryError(QStringLiteral("The repository could not be saved: ") +
                                  error->description());
}

void GitHubSettingsPane::linkRepo(WarningRepoRow* row) {
    const MonitoredRepo repo = row->repo();
    const QString host = m_gitHub->endpoints().web.host();
    const ManualLinkResult result = linkManually(repo, m_manualLinkOwner.value(repo.localPath),
                                                 m_manualLinkName.value(repo.localPath), host);
    switch (result.outcome) {
    case ManualLinkResult::Outcome::nothing:
        return;
    case ManualLinkResult::Outcome::refused:
        m_linkRefusals.insert(repo.localPath, result.refusal);
        row->setRefusal(result.refusal);
        return;
    case ManualLinkResult::Outcome::linked:
        m_linkRefusals.remove(repo.localPath);
        m_manualLinkOwner.remove(repo.localPath);
        m_manualLinkName.remove(repo.localPath);
        updateRepo(result.repo);
        return;
    }
}

void GitHubSettingsPane::updateRepo(const MonitoredRepo& repo) {
    if (!m_store)
        return;
    if (const auto error = m_store->update(repo))
        showRepositoryError(QStringLiteral("The repository could not be saved: ") + error->description());
}

void GitHubSettingsPane::removeRepo(const MonitoredRepo& repo) {
    if (!m_store)
        return;
    if (const auto error = m_store->remove(repo.id))
        showRepositoryError(QStringLiteral("The repository could not be removed: ") + error->description());
}

void GitHubSettingsPane::openIconPicker(const MonitoredRepo& repo, QWidget* anchor) {
    if (m_picker)
        m_picker->close();
    const QString icon = projectIcon(repo.localPath, m_coordinator->settings()->projectIconStyle(),
                                     *m_coordinator->preferences());
    const QUuid id = repo.id;
    auto current = [this, id]() -> std::optional<MonitoredRepo> {
        return m_store ? m_store->repo(id) : std::nullopt;
    };
    ProjectIconPickerView::ColorBinding binding{repoColor(repo), [this, current](const QColor& color) {
                                                    if (const auto stored = current())
                                                        setRepoColor(*stored, color);
                                                }};
    auto* picker = new ProjectIconPickerView(
        repo.localPath, icon,
        [this, current](const std::optional<QString>& chosen) {
            if (const auto stored = current())
                selectIcon(*stored, chosen);
        },
        binding, !repo.colorHex.isEmpty(),
        [this, current] {
            if (const auto stored = current())
                resetRepoColor(*stored);
        });
    m_picker = picker;
    presentProjectIconPicker(picker, anchor);
}

void GitHubSettingsPane::selectIcon(const MonitoredRepo& repo, const std::optional<QString>& icon) {
    setProjectIconOverride(icon, repo.localPath, *m_coordinator->preferences());
    m_coordinator->sessionMonitor()->refreshSessions();
    if (m_picker)
        m_picker->close();
    ++m_iconVersion;
    rebuildRepositories();
}

void GitHubSettingsPane::setRepoColor(const MonitoredRepo& repo, const QColor& color) {
    MonitoredRepo changed = repo;
    changed.colorHex = hexString(color);
    updateRepo(changed);
    if (m_picker) {
        m_picker->setColor(repoColor(changed));
        m_picker->setHasCustomColor(true);
    }
}

void GitHubSettingsPane::resetRepoColor(const MonitoredRepo& repo) {
    MonitoredRepo changed = repo;
    changed.colorHex.clear();
    updateRepo(changed);
    if (m_picker) {
        m_picker->setColor(repoColor(changed));
        m_picker->setHasCustomColor(false);
    }
}

} // namespace quorvel
