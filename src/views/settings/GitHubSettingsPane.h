#pragma once

#include "github/GitHubAuthService.h"

#include "model/MonitoredRepo.h"
#include "views/common/ProjectIconPicker.h"
#include "views/settings/SettingsForm.h"

#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class GitHubService;
class MenuBarViewModel;
class MonitoredRepoStore;
class WarningRepoRow;

// The "GitHub" settings: the account (browser sign-in, a personal access token, sign-out and the
// remaining rate limit), the linked repositories (added from a folder, linked by hand, coloured,
// given icons, removed) and the GitHub client's and sign-in's errors.
class GitHubSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    GitHubSettingsPane(MenuBarViewModel* coordinator, GitHubService* gitHubService, MonitoredRepoStore* store,
                       QWidget* parent = nullptr);

    // The chosen folder is added as "Add Repository" does after its folder chooser.
    void addRepository(const QString& folder);
    // The appearance picker open for a repository, if any.
    ProjectIconPickerView* iconPicker() const { return m_picker; }
    int iconVersion() const { return m_iconVersion; }

private:
    void rebuildAccount();
    // The account section's line for a keyring that keeps the stored token out of reach.
    static QString keyringProblem(GitHubAuthService::KeyringState state);
    void rebuildRepositories();
    void updateStatusSections();
    void updateAuthorizing();
    void saveToken();
    void signOut();
    void signInWithBrowser();
    void chooseFolder();
    void linkRepo(WarningRepoRow* row);
    void removeRepo(const MonitoredRepo& repo);
    void openIconPicker(const MonitoredRepo& repo, QWidget* anchor);
    void selectIcon(const MonitoredRepo& repo, const std::optional<QString>& icon);
    void setRepoColor(const MonitoredRepo& repo, const QColor& color);
    void resetRepoColor(const MonitoredRepo& repo);
    void updateRepo(const MonitoredRepo& repo);
    void showAccountError(const QString& message);
    void clearAccountError();
    void showRepositoryError(const QString& message);

    static QCoro::Task<void> runSaveToken(QPointer<GitHubSettingsPane> pane, QString token);
    static QCoro::Task<void> runSignOut(QPointer<GitHubSettingsPane> pane);
    void showSignInNote(const QString& note);
    static QCoro::Task<void> runBrowserSignIn(QPointer<GitHubSettingsPane> pane,
                                              QPointer<MenuBarViewModel> coordinator);
    static QCoro::Task<void> runAddRepository(QPointer<GitHubSettingsPane> pane,
                                              QPointer<MonitoredRepoStore> store, QString folder);

    MenuBarViewModel* m_coordinator;
    GitHubService* m_gitHub;
    QPointer<MonitoredRepoStore> m_store;
    SettingsSection* m_account = nullptr;
    SettingsSection* m_repositories = nullptr;
    SettingsSection* m_status = nullptr;
    SettingsSection* m_authStatus = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_authStatusText = nullptr;
    QLineEdit* m_tokenField = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_cancelSignIn = nullptr;
    QLabel* m_rateLimit = nullptr;
    // A token that could not be saved or deleted, a repository that could not be stored: shown
    // until the pane is built again.
    QString m_accountError;
    // What making the browser hand the sign-in back to this program had to say.
    QString m_signInNote;
    QString m_repositoryError;
    QPointer<ProjectIconPickerView> m_picker;
    int m_iconVersion = 0;
    QHash<QString, QString> m_manualLinkOwner;
    QHash<QString, QString> m_manualLinkName;
    QHash<QString, QString> m_linkRefusals;
};

} // namespace quorvel
