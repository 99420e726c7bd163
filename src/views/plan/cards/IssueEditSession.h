#pragma once

#include "model/GitHubIssue.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QTimer;

namespace quorvel {

class GitHubService;

// The working copy of one issue edited in place (a plan card's or a backlog row's editor) and the
// saves that carry it to GitHub: title and description after a quiet spell in typing, labels and
// milestone at once. A save sends only the fields that differ from the issue as last known, so an
// edit made on GitHub meanwhile survives, and opening an editor sends nothing. A field the user
// has not changed follows the newest copy of the issue. While the issue is unknown (in neither
// cache) only the title can be edited and sent. One save per issue is on its way at a time (over
// every session of that issue): what is asked for meanwhile waits and goes out after it, made from
// the newest working copy, so an older text can never reach GitHub last. The warning follows the
// newest save. The session outlives its editor: release() lets it finish what is pending and then
// go.
class IssueEditSession : public QObject {
    Q_OBJECT
public:
    // Parented to the GitHub client, so a pending save outlives the view that made it.
    IssueEditSession(GitHubService* github, QString repoFullName, qint64 issueNumber);
    ~IssueEditSession() override;

    const QString& repoFullName() const { return m_repoFullName; }
    qint64 issueNumber() const { return m_issueNumber; }
    // The owner and name when the full name has exactly two non-empty "/"-separated pieces.
    static std::optional<std::pair<QString, QString>> splitFullName(const QString& repoFullName);

    // The issue as last known; none while it is in neither cache. Fields the user has not changed
    // follow it.
    void setIssue(const std::optional<GitHubIssue>& issue);
    const std::optional<GitHubIssue>& issue() const { return m_issue; }
    bool isIssueKnown() const { return m_issue.has_value(); }
    // The title shown while the issue is unknown (the plan item's stored title).
    void setFallbackTitle(const QString& title);

    QString title() const { return m_title; }
    QString body() const { return m_body; }
    QSet<QString> labelNames() const { return m_labels; }
    std::optional<qint64> milestoneNumber() const { return m_milestone; }
    bool syncError() const { return m_syncError; }
    bool hasUnsavedText() const;
    bool hasPendingSave() const;

    // Typing: restarts the quiet spell; the save follows it.
    void editTitle(const QString& title);
    // Ignored while the issue is unknown.
    void editBody(const QString& body);
    // Picks and the label and milestone editors' results; each saves at once. Ignored while the
    // issue is unknown.
    void toggleLabel(const QString& name);
    void clearLabels();
    void chooseMilestone(std::optional<qint64> number);
    void labelCreated(const QString& name);
    void labelRenamed(const QString& previousName, const QString& newName);
    void labelDeleted(const QString& name);
    void milestoneCreated(qint64 number);

    // The quiet spell before title and description are sent (1.5 s).
    static int saveDelayMs();
    static void setSaveDelayMsForTesting(int ms);

    // The view is done with the session: it goes once nothing is pending.
    void release();

signals:
    // Title, description, labels or milestone changed (by the user or by a newer issue).
    void workingCopyChanged();
    void syncErrorChanged();
    void issueKnownChanged();
    // A stored title edit, for the plan item whose title follows the field.
    void titleEdited(const QString& title);

private:
    struct Fields {
        QString title;
        QString body;
        QSet<QString> labels;
        std::optional<qint64> milestone;
    };
    static Fields fieldsOf(const GitHubIssue& issue);
    void sendTextNow();
    void saveMetadataNow();
    // Sends what is asked for, or waits while a save of the same issue is on its way.
    void sendWanted();
    QString issueKey() const;
    void onMilestonesChanged();
    static QCoro::Task<void> runSave(QPointer<IssueEditSession> self, QPointer<GitHubService> github,
                                     QString owner, QString name, qint64 number, std::optional<QString> title,
                                     std::optional<QString> body, std::optional<QStringList> labels,
                                     std::optional<qint64> milestone, bool clearMilestone, quint64 generation,
                                     Fields sent, bool sendsText, bool sendsMetadata);
    void finishSave(quint64 generation, bool ok, const Fields& sent, bool sendsText, bool sendsMetadata);
    void setSyncError(bool value);
    void maybeDelete();

    QPointer<GitHubService> m_github;
    QString m_repoFullName;
    qint64 m_issueNumber = 0;
    std::optional<GitHubIssue> m_issue;
    // What GitHub holds as far as we know: the last issue seen, updated by our own saves.
    Fields m_base;
    // What the save on its way sends (GitHub's answer to it comes back as the issue).
    Fields m_sending;
    QString m_title;
    QString m_body;
    QSet<QString> m_labels;
    std::optional<qint64> m_milestone;
    bool m_syncError = false;
    QTimer* m_textTimer = nullptr;
    int m_inFlight = 0;
    bool m_wantsText = false;
    bool m_wantsMetadata = false;
    quint64 m_nextGeneration = 0;
    quint64 m_lastStarted = 0;
    bool m_released = false;
};

} // namespace quorvel
