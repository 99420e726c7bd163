// Editing an issue in place against the GitHub test server: what each save sends (only the
// fields changed, "" for cleared notes, the title alone while the issue is not cached), one
// request per pause in typing, one save of an issue at a time, a save that outlives its editor, a
// poll that lands while the user types, a pick taken back while its save is on its way, and the
// warning of the newest save.
#include "support/SaveDelay.h"
#include "support/TestMain.h"
#include "views/plan/cards/IssueEditSession.h"

#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace issue_edit_session_test {

using namespace quorvel;
using namespace quorvel::test;

QList<QJsonObject> patches(GitHubTestServer& server, qint64 number) {
    QList<QJsonObject> result;
    for (const RecordedRequest& r :
         server.requestsTo("PATCH", "/repos/octo/app/issues/" + QByteArray::number(number)))
        result.append(r.json());
    return result;
}

// Lets every pending save fire and its reply arrive.
void waitForSaves(int ms = kSaveDelayMs * 3) {
    QTest::qWait(ms);
}

class IssueEditSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IssueEditSession::setSaveDelayMsForTesting(kSaveDelayMs); }

    void init() {
        f = std::make_unique<GitHubClientFixture>();
        f->server.addLabel("octo/app", "bug");
        f->server.addLabel("octo/app", "ui");
        milestone = f->server.addMilestone("octo/app", "v1")["number"].toInteger();
        f->server.addIssue("octo/app", "Crash on start", "open", {"bug"}); // #1
        QVERIFY(awaitTask(f->service.updateIssue("octo", "app", 1, std::nullopt,
                                                 QStringLiteral("Steps to reproduce"), std::nullopt,
                                                 milestone, false))
                    .ok());
        f->server.addIssue("octo/app", "No description"); // #2
        QVERIFY(awaitTask(f->service.fetchAll(kAppRepos)).ok());
        f->server.clearRequests();
    }

    void openingSendsNothing() {
        auto* session = new IssueEditSession(&f->service, "octo/app", 1);
        QCOMPARE(session->body(), QStringLiteral("Steps to reproduce"));
        QCOMPARE(session->labelNames(), QSet<QString>{"bug"});
        QCOMPARE(session->milestoneNumber(), std::optional<qint64>(milestone));
        session->release();
        waitForSaves();
        QVERIFY(f->server.requests().isEmpty());
    }

    void typingSendsOneRequestWithOnlyTheChangedFields() {
        auto* session = new IssueEditSession(&f->service, "octo/app", 1);
        QSignalSpy titles(session, &IssueEditSession::titleEdited);
        for (const char* text : {"Steps", "Steps to", "Steps to fix", ""}) {
            session->editBody(text);
            QTest::qWait(kSaveDelayMs / 3);
        }
        session->editTitle("  Crash at start ");
        QTest::qWait(kSaveDelayMs / 3);
        QVERIFY(patches(f->server, 1).isEmpty());
        waitForSaves();
        // The cleared notes go as "", the title trimmed; labels and milestone are left alone.
        QCOMPARE(patches(f->server, 1), (QList<QJsonObject>{{{"title", "Crash at start"}, {"body", ""}}}));
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first().first().toString(), QStringLiteral("  Crash at start "));
        QVERIFY(!session->syncError());
        // Nothing changed since: another pause sends nothing more.
        session->editBody("");
        waitForSaves();
        QCOMPARE(patches(f->server, 1).size(), 1);
        delete session;
    }

    void picksSendOnlyTheirField() {
        auto* session = new IssueEditSession(&f->service, "octo/app", 1);
        session->toggleLabel("ui");
        waitForSaves(kSaveDelayMs);
        session->chooseMilestone(std::nullopt);
        waitForSaves(kSaveDelayMs);
        auto* plain = new IssueEditSession(&f->service, "octo/app", 2);
        plain->chooseMilestone(std::nullopt); // it had none: nothing to send
        plain->clearLabels();                 // it had none either
        waitForSaves(kSaveDelayMs);
        QCOMPARE(patches(f->server, 1), (QList<QJsonObject>{{{"labels", QJsonArray{"bug", "ui"}}},
                                                            {{"milestone", QJsonValue::Null}}}));
        QVERIFY(patches(f->server, 2).isEmpty());
        delete session;
        delete plain;
    }

    void uncachedIssueSendsOnlyAnEditedTitle() {
        f->server.addIssue("octo/app", "Not fetched yet"); // #3, never polled
        auto* session = new IssueEditSession(&f->service, "octo/app", 3);
        session->setFallbackTitle("Not fetched yet");
        QVERIFY(!session->isIssueKnown());
        session->editBody("would erase the description");
        session->toggleLabel("bug");
        session->chooseMilestone(milestone);
        QCOMPARE(session->body(), QString());
        QVERIFY(session->labelNames().isEmpty());
        session->editTitle("Fetched later");
        waitForSaves();
        QCOMPARE(patches(f->server, 3), (QList<QJsonObject>{{{"title", "Fetched later"}}}));
        delete session;
    }

    void saveGoesOutAfterTheEditorIsGone() {
        QPointer<IssueEditSession> session = new IssueEditSession(&f->service, "octo/app", 2);
        session->editBody("Written just before closing");
        session->release();
        QVERIFY(session); // still waiting for its pause
        waitForSaves();
        QCOMPARE(patches(f->server, 2), (QList<QJsonObject>{{{"body", "Written just before closing"}}}));
        QTRY_VERIFY(!session);
    }

    void pollWhileTypingKeepsTextAndRemoteEdits() {
        auto* session = new IssueEditSession(&f->service, "octo/app", 1);
        QSignalSpy changes(session, &IssueEditSession::workingCopyChanged);
        session->editBody("My notes, half typed");
        // Someone renames the issue on GitHub; the next poll lands while the user types.
        GitHubAuthService otherAuth;
        GitHubService other(&otherAuth);
        const GitHubEndpoints endpoints{f->server.url(), f->server.url()};
        otherAuth.setEndpoints(endpoints);
        other.setEndpoints(endpoints);
        otherAuth.setCachedPAT(QString::fromLatin1(GitHubClientFixture::kToken));
        QVERIFY(awaitTask(other.updateIssue("octo", "app", 1, QStringLiteral("Renamed on GitHub"),
                                            std::nullopt, std::nullopt, std::nullopt, false))
                    .ok());
        f->server.clearRequests();
        QVERIFY(awaitTask(f->service.fetchAll(kAppRepos)).ok());
        QCOMPARE(session->title(), QStringLiteral("Renamed on GitHub"));
        QCOMPARE(session->body(), QStringLiteral("My notes, half typed"));
        waitForSaves();
        QCOMPARE(patches(f->server, 1), (QList<QJsonObject>{{{"body", "My notes, half typed"}}}));
        QCOMPARE(session->title(), QStringLiteral("Renamed on GitHub"));
        delete session;
    }

    void pollHeldAcrossTypingDoesNotUndoTheSave() {
        auto* session = new IssueEditSession(&f->service, "octo/app", 2);
        // A poll goes out, and its issue list is held back while the user types and the save lands.
        f->server.holdReplies("GET", "/repos/octo/app/issues");
        bool polled = false;
        QCoro::connect(f->service.fetchAll(kAppRepos), this, [&polled] { polled = true; });
        QTRY_COMPARE(f->server.heldCount(), 1);
        session->editTitle("Described at last");
        session->editBody("Now with a description");
        QTRY_COMPARE(patches(f->server, 2).size(), 1);
        QTRY_COMPARE(session->title(), QStringLiteral("Described at last"));
        // The old list arrives after the save: it must not bring the old title and body back.
        f->server.releaseHeld();
        QTRY_VERIFY(polled);
        QCOMPARE(session->title(), QStringLiteral("Described at last"));
        QCOMPARE(session->body(), QStringLiteral("Now with a description"));
        QVERIFY(!session->hasUnsavedText());
        for (const GitHubIssue& issue : f->service.issues().value("octo/app"))
            if (issue.number == 2)
                QCOMPARE(issue.title, QStringLiteral("Described at last"));
        waitForSaves();
        QCOMPARE(patches(f->server, 2).size(), 1);
        delete session;
    }

    void warningFollowsTheNewestSave() {
        const QByteArray path = "/repos/octo/app/issues/2";
        auto* session = new IssueEditSession(&f->service, "octo/app", 2);
        f->server.overrideReply("PATCH", path, CannedReply::empty(500), 1);
        session->editBody("first");
        QTRY_VERIFY(session->syncError());
        // A save that fails while a newer one waits behind it: the newer one decides.
        f->server.holdReplies("PATCH", path);
        f->server.overrideReply("PATCH", path, CannedReply::empty(502), 1);
        session->editBody("second");
        QTRY_COMPARE(f->server.heldCount(), 1);
        session->toggleLabel("ui");
        waitForSaves(kSaveDelayMs);
        QCOMPARE(f->server.heldCount(), 1);
        f->server.releaseHeld();
        QTRY_COMPARE(patches(f->server, 2).size(), 3);
        QTRY_VERIFY(!session->hasPendingSave());
        QVERIFY(!session->syncError());
        // The newest save failing shows it again.
        f->server.overrideReply("PATCH", path, CannedReply::empty(500), 1);
        session->toggleLabel("bug");
        QTRY_VERIFY(session->syncError());
        QCOMPARE(patches(f->server, 2).size(), 4);
        delete session;
    }

    // One save of an issue is on its way at a time, over every editor of that issue (a card closed
    // and opened again): edits made meanwhile go out after it, made from the newest text, so the
    // newest reaches GitHub last.
    void savesOfAnIssueGoOneAtATimeNewestLast() {
        const QByteArray path = "/repos/octo/app/issues/2";
        auto* first = new IssueEditSession(&f->service, "octo/app", 2);
        f->server.holdReplies("PATCH", path);
        first->editTitle("Older title");
        QTRY_COMPARE(f->server.heldCount(), 1);
        first->editTitle("Newer title");
        first->editBody("Newer notes");
        waitForSaves();
        first->release();
        auto* second = new IssueEditSession(&f->service, "octo/app", 2);
        second->toggleLabel("ui");
        waitForSaves();
        QCOMPARE(patches(f->server, 2).size(), 1);
        f->server.releaseHeld();
        QTRY_COMPARE(patches(f->server, 2).size(), 3);
        QTRY_VERIFY(!second->hasPendingSave());
        QCOMPARE(patches(f->server, 2),
                 (QList<QJsonObject>{{{"title", "Older title"}},
                                     {{"title", "Newer title"}, {"body", "Newer notes"}},
                                     {{"labels", QJsonArray{"ui"}}}}));
        QString onGitHub;
        for (const QJsonValue& issue : f->server.issues("octo/app"))
            if (issue["number"].toInteger() == 2)
                onGitHub = issue["title"].toString();
        QCOMPARE(onGitHub, QStringLiteral("Newer title"));
        QCOMPARE(second->title(), QStringLiteral("Newer title"));
        delete second;
    }

    // A pick taken back while its save is on its way: GitHub's answer to the first save must not
    // overwrite the newer choice, which goes out after it.
    void pickTakenBackDuringItsSaveIsSentAfterIt() {
        const QByteArray path = "/repos/octo/app/issues/2";
        auto* session = new IssueEditSession(&f->service, "octo/app", 2);
        f->server.holdReplies("PATCH", path);
        session->chooseMilestone(milestone);
        QTRY_COMPARE(f->server.heldCount(), 1);
        session->chooseMilestone(std::nullopt);
        f->server.releaseHeldAt(0);
        QTRY_COMPARE(patches(f->server, 2).size(), 2);
        QTRY_COMPARE(f->server.heldCount(), 1);
        f->server.releaseHeldAt(0);
        QTRY_VERIFY(!session->hasPendingSave());
        session->toggleLabel("ui");
        QTRY_COMPARE(f->server.heldCount(), 1);
        session->toggleLabel("ui");
        f->server.releaseHeldAt(0);
        QTRY_COMPARE(patches(f->server, 2).size(), 4);
        f->server.releaseHeld();
        QTRY_VERIFY(!session->hasPendingSave());
        QCOMPARE(patches(f->server, 2), (QList<QJsonObject>{{{"milestone", milestone}},
                                                            {{"milestone", QJsonValue::Null}},
                                                            {{"labels", QJsonArray{"ui"}}},
                                                            {{"labels", QJsonArray{}}}}));
        QCOMPARE(session->milestoneNumber(), std::nullopt);
        QVERIFY(session->labelNames().isEmpty());
        delete session;
    }

    void deletedMilestoneIsUnchosen() {
        auto* session = new IssueEditSession(&f->service, "octo/app", 1);
        QVERIFY(awaitTask(f->service.deleteMilestone("octo", "app", milestone)).ok());
        QCOMPARE(session->milestoneNumber(), std::nullopt);
        session->toggleLabel("ui");
        waitForSaves(kSaveDelayMs);
        // The label pick does not carry the vanished milestone along.
        QCOMPARE(patches(f->server, 1), (QList<QJsonObject>{{{"labels", QJsonArray{"bug", "ui"}}}}));
        delete session;
    }

private:
    std::unique_ptr<GitHubClientFixture> f;
    qint64 milestone = 0;
};

QUORVEL_TEST_GUILESS_MAIN(IssueEditSessionTest)

} // namespace issue_edit_session_test

#include "test_issue_edit_session.moc"
