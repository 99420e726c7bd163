#include "views/plan/cards/IssueEditSession.h"

#include "github/GitHubService.h"
#include "system/StartTask.h"

#include <QHash>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace {

int g_saveDelayMs = 1500;

// Saves on their way, by issue, and the sessions waiting for them to end (main thread only).
QHash<QString, int>& savesOnTheirWay() {
    static QHash<QString, int> saves;
    return saves;
}
QList<QPointer<IssueEditSession>>& sessionsWaitingToSave() {
    static QList<QPointer<IssueEditSession>> waiting;
    return waiting;
}

std::optional<GitHubIssue> findIssue(const QList<GitHubIssue>& list, qint64 number) {
    for (const GitHubIssue& issue : list)
        if (issue.number == number)
            return issue;
    return std::nullopt;
}

} // namespace

int IssueEditSession::saveDelayMs() {
    return g_saveDelayMs;
}
void IssueEditSession::setSaveDelayMsForTesting(int ms) {
    g_saveDelayMs = ms;
}

IssueEditSession::IssueEditSession(GitHubService* github, QString repoFullName, qint64 issueNumber)
    : QObject(github)
    , m_github(github)
    , m_repoFullName(std::move(repoFullName))
    , m_issueNumber(issueNumber) {
    m_textTimer = new QTimer(this);
    m_textTimer->setSingleShot(true);
    connect(m_textTimer, &QTimer::timeout, this, [this] {
        sendTextNow();
        maybeDelete();
    });
    if (github) {
        const auto lookUp = [this] {
            if (!m_github)
                return;
            // Open issues first, then the recently closed ones.
            auto issue = findIssue(m_github->issues().value(m_repoFullName), m_issueNumber);
            if (!issue)
                issue = findIssue(m_github->closedIssues().value(m_repoFullName), m_issueNumber);
            setIssue(issue);
        };
        connect(github, &GitHubService::issuesChanged, this, lookUp);
        connect(github, &GitHubService::closedIssuesChanged, this, lookUp);
        connect(github, &GitHubService::repoMilestonesChanged, this, &IssueEditSession::onMilestonesChanged);
        lookUp();
    }
}

IssueEditSession::~IssueEditSession() {
    sessionsWaitingToSave().removeAll(this);
}

std::optional<std::pair<QString, QString>> IssueEditSession::splitFullName(const QString& repoFullName) {
    const QStringList pieces = repoFullName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    return std::make_pair(pieces.at(0), pieces.at(1));
}

IssueEditSession::Fields IssueEditSession::fieldsOf(const GitHubIssue& issue) {
    Fields fields;
    fields.title = issue.title;
    fields.body = issue.body.value_or(QString());
    for (const GitHubIssue::Label& label : issue.labels)
        fields.labels.insert(label.name);
    if (issue.milestone)
        fields.milestone = issue.milestone->number;
    return fields;
}

void IssueEditSession::setIssue(const std::optional<GitHubIssue>& issue) {
    const bool wasKnown = m_issue.has_value();
    if (!issue) {
        if (!wasKnown)
            return;
        // Gone from both caches: what is on screen stays, only the title can still be sent.
        m_issue.reset();
        emit issueKnownChanged();
        return;
    }
    m_issue = issue;
    const Fields next = fieldsOf(*issue);
    const Fields before{m_title, m_body, m_labels, m_milestone};
    // A field the user has not changed follows GitHub; a changed one stays and is still sent.
    // Before the issue was known only the title could be edited. While a save is on its way the
    // user's last word is what it sends: a choice taken back meanwhile (back to what GitHub held
    // before) is a change too, and must not be overwritten by the answer to that save.
    const Fields& unchanged = m_inFlight > 0 ? m_sending : m_base;
    if (m_title == unchanged.title)
        m_title = next.title;
    if (!wasKnown || m_body == unchanged.body)
        m_body = next.body;
    if (!wasKnown || m_labels == unchanged.labels)
        m_labels = next.labels;
    if (!wasKnown || m_milestone == unchanged.milestone)
        m_milestone = next.milestone;
    m_base = next;
    if (!wasKnown)
        emit issueKnownChanged();
    if (before.title != m_title || before.body != m_body || before.labels != m_labels ||
        before.milestone != m_milestone)
        emit workingCopyChanged();
}

void IssueEditSession::setFallbackTitle(const QString& title) {
    // A title the user changed stays as typed (and is still sent), whatever the item now stores.
    if (m_issue || m_title != m_base.title)
        return;
    m_base.title = title;
    if (m_title != title) {
        m_title = title;
        emit workingCopyChanged();
    }
}

bool IssueEditSession::hasUnsavedText() const {
    return m_title.trimmed() != m_base.title || (m_issue && m_body != m_base.body);
}

bool IssueEditSession::hasPendingSave() const {
    return m_textTimer->isActive() || m_inFlight > 0 || m_wantsText || m_wantsMetadata;
}

QString IssueEditSession::issueKey() const {
    return QString::number(reinterpret_cast<quintptr>(m_github.data()), 16) + QLatin1Char('|') +
           m_repoFullName.toLower() + QLatin1Char('#') + QString::number(m_issueNumber);
}

void IssueEditSession::editTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    emit titleEdited(title);
    emit workingCopyChanged();
    m_textTimer->start(g_saveDelayMs);
}

void IssueEditSession::editBody(const QString& body) {
    if (!m_issue || body == m_body)
        return;
    m_body = body;
    emit workingCopyChanged();
    m_textTimer->start(g_saveDelayMs);
}

void IssueEditSession::toggleLabel(const QString& name) {
    if (!m_issue)
        return;
    if (!m_labels.remove(name))
        m_labels.insert(name);
    emit workingCopyChanged();
    saveMetadataNow();
}

void IssueEditSession::clearLabels() {
    if (!m_issue)
        return;
    m_labels.clear();
    emit workingCopyChanged();
    saveMetadataNow();
}

void IssueEditSession::chooseMilestone(std::optional<qint64> number) {
    if (!m_issue)
        return;
    m_milestone = number;
    emit workingCopyChanged();
    saveMetadataNow();
}

void IssueEditSession::labelCreated(const QString& name) {
    if (!m_issue)
        return;
    m_labels.insert(name);
    emit workingCopyChanged();
    saveMetadataNow();
}

void IssueEditSession::labelRenamed(const QString& previousName, const QString& newName) {
    if (!m_issue || previousName == newName || !m_labels.remove(previousName))
        return;
    m_labels.insert(newName);
    // GitHub renamed it on the issue too.
    if (m_base.labels.remove(previousName))
        m_base.labels.insert(newName);
    emit workingCopyChanged();
    saveMetadataNow();
}

void IssueEditSession::labelDeleted(const QString& name) {
    if (!m_issue)
        return;
    m_base.labels.remove(name);
    if (!m_labels.remove(name))
        return;
    emit workingCopyChanged();
    saveMetadataNow();
}

void IssueEditSession::milestoneCreated(qint64 number) {
    chooseMilestone(number);
}

void IssueEditSession::onMilestonesChanged() {
    if (!m_github || !m_milestone)
        return;
    const auto it = m_github->repoMilestones().constFind(m_repoFullName);
    if (it == m_github->repoMilestones().constEnd())
        return;
    for (const GitHubIssue::Milestone& milestone : *it)
        if (milestone.number == *m_milestone)
            return;
    // A milestone deleted while chosen: GitHub took it off the issue, so nothing is sent.
    if (m_base.milestone == m_milestone)
        m_base.milestone.reset();
    m_milestone.reset();
    emit workingCopyChanged();
}

void IssueEditSession::sendTextNow() {
    m_wantsText = true;
    sendWanted();
}

void IssueEditSession::saveMetadataNow() {
    m_wantsMetadata = true;
    sendWanted();
}

void IssueEditSession::sendWanted() {
    if (!m_wantsText && !m_wantsMetadata)
        return;
    const auto names = splitFullName(m_repoFullName);
    if (!names || !m_github) {
        m_wantsText = m_wantsMetadata = false;
        return;
    }
    const QString key = issueKey();
    if (savesOnTheirWay().value(key) > 0) {
        if (!sessionsWaitingToSave().contains(this))
            sessionsWaitingToSave().append(this);
        return;
    }
    const bool text = m_wantsText;
    const bool metadata = m_wantsMetadata && m_issue;
    m_wantsText = m_wantsMetadata = false;
    // Made now, from the newest working copy and what GitHub holds after the saves before.
    Fields sent = m_base;
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QStringList> labels;
    std::optional<qint64> milestone;
    bool clearMilestone = false;
    if (text) {
        const QString trimmed = m_title.trimmed();
        if (trimmed != m_base.title) {
            title = trimmed;
            sent.title = trimmed;
        }
        if (m_issue && m_body != m_base.body) {
            body = m_body; // "" clears the description
            sent.body = m_body;
        }
    }
    if (metadata) {
        if (m_labels != m_base.labels) {
            QStringList list = m_labels.values();
            list.sort();
            labels = list;
            sent.labels = m_labels;
        }
        if (m_milestone != m_base.milestone) {
            if (m_milestone)
                milestone = m_milestone;
            else
                clearMilestone = true;
            sent.milestone = m_milestone;
        }
    }
    const bool sendsText = title || body;
    const bool sendsMetadata = labels || milestone || clearMilestone;
    if (!sendsText && !sendsMetadata)
        return;
    const quint64 generation = ++m_nextGeneration;
    m_lastStarted = generation;
    ++m_inFlight;
    m_sending = sent;
    ++savesOnTheirWay()[key];
    startTask(this, "save an issue",
              runSave(this, m_github, names->first, names->second, m_issueNumber, title, body, labels,
                      milestone, clearMilestone, generation, sent, sendsText, sendsMetadata));
}

QCoro::Task<void> IssueEditSession::runSave(QPointer<IssueEditSession> self, QPointer<GitHubService> github,
                                            QString owner, QString name, qint64 number,
                                            std::optional<QString> title, std::optional<QString> body,
                                            std::optional<QStringList> labels,
                                            std::optional<qint64> milestone, bool clearMilestone,
                                            quint64 generation, Fields sent, bool sendsText,
                                            bool sendsMetadata) {
    bool ok = false;
    if (github) {
        try {
            co_await github->updateIssue(owner, name, number, title, body, labels, milestone, clearMilestone);
            ok = true;
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (self)
        self->finishSave(generation, ok, sent, sendsText, sendsMetadata);
}

void IssueEditSession::finishSave(quint64 generation, bool ok, const Fields& sent, bool sendsText,
                                  bool sendsMetadata) {
    --m_inFlight;
    const QString key = issueKey();
    if (--savesOnTheirWay()[key] <= 0)
        savesOnTheirWay().remove(key);
    if (ok) {
        // GitHub now holds what was sent (the cache follows through setIssue too).
        if (sendsText) {
            m_base.title = sent.title;
            m_base.body = sent.body;
        }
        if (sendsMetadata) {
            m_base.labels = sent.labels;
            m_base.milestone = sent.milestone;
        }
    }
    // A save asked for meanwhile goes next and decides the warning.
    if (generation == m_lastStarted && !m_wantsText && !m_wantsMetadata)
        setSyncError(!ok);
    QPointer<IssueEditSession> self(this);
    sendWanted();
    // Then the other sessions of the issue, in the order they asked.
    QList<QPointer<IssueEditSession>>& waiting = sessionsWaitingToSave();
    waiting.removeAll(nullptr);
    for (qsizetype i = 0; i < waiting.size() && savesOnTheirWay().value(key) == 0;) {
        QPointer<IssueEditSession> next = waiting.at(i);
        if (next->issueKey() != key) {
            ++i;
            continue;
        }
        waiting.removeAt(i);
        next->sendWanted();
        if (next)
            next->maybeDelete();
    }
    if (self)
        maybeDelete();
}

void IssueEditSession::setSyncError(bool value) {
    if (m_syncError == value)
        return;
    m_syncError = value;
    emit syncErrorChanged();
}

void IssueEditSession::release() {
    m_released = true;
    maybeDelete();
}

void IssueEditSession::maybeDelete() {
    if (m_released && !hasPendingSave())
        deleteLater();
}

} // namespace quorvel
