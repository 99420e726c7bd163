// The milestone and label pickers of the inline editor and what the repository's sheets do to the
// issue's choices, over the GitHub test server.
#include "support/TestMain.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/IssuePickers.h"
#include "views/plan/cards/PlanItemActionButton.h"
#include "views/plan/cards/RepoSheetOperations.h"

#include "github/GitHubError.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace issue_pickers_test {

using namespace quorvel;
using namespace quorvel::test;

QList<QJsonObject> patches(GitHubTestServer& server) {
    QList<QJsonObject> result;
    for (const RecordedRequest& r : server.requestsTo("PATCH", "/repos/octo/app/issues/1"))
        result.append(r.json());
    return result;
}

PickerRow* row(QWidget* popup, const QString& text) {
    for (PickerRow* r : popup->findChildren<PickerRow*>())
        if (r->accessibleName() == text && r->isVisible())
            return r;
    return nullptr;
}

class IssuePickersTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        f = std::make_unique<GitHubClientFixture>();
        for (const char* name : {"bug", "ui", "docs"})
            f->server.addLabel("octo/app", name);
        f->server.addMilestone("octo/app", "v1");
        f->server.addIssue("octo/app", "Crash", "open", {"bug"});
        QVERIFY(awaitTask(f->service.fetchAll({GitHubClientFixture::repo("octo", "app")})).ok());
        f->server.clearRequests();
        services.github = &f->service;
    }

    void labelPicksSendEachSelectionAndStayOpen() {
        auto* session = new IssueEditSession(&f->service, "octo/app", 1);
        InlineIssueEditor editor(session, services, {});
        editor.show();
        QTest::mouseClick(editor.button("Set labels"), Qt::LeftButton);
        LabelPicker* picker = editor.labelPicker();
        QVERIFY(picker->isVisible());
        QVERIFY(row(picker, "bug")->isChecked());
        QTest::mouseClick(row(picker, "ui"), Qt::LeftButton);
        QTRY_COMPARE(patches(f->server).size(), 1);
        QTest::mouseClick(row(picker, "docs"), Qt::LeftButton);
        QTRY_COMPARE(patches(f->server).size(), 2);
        QVERIFY(picker->isVisible());
        QCOMPARE(patches(f->server), (QList<QJsonObject>{{{"labels", QJsonArray{"bug", "ui"}}},
                                                         {{"labels", QJsonArray{"bug", "docs", "ui"}}}}));
        // "Clear All" removes every label.
        auto* clear = picker->findChild<QPushButton*>();
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton);
        QTRY_COMPARE(patches(f->server).size(), 3);
        QCOMPARE(patches(f->server).last(), (QJsonObject{{"labels", QJsonArray{}}}));
        picker->hide();
        session->release();
    }

    void milestonePicks() {
        auto* session = new IssueEditSession(&f->service, "octo/app", 1);
        InlineIssueEditor editor(session, services, {});
        editor.show();
        editor.toggleMilestonePicker();
        MilestonePicker* picker = editor.milestonePicker();
        QVERIFY(row(picker, "No Milestone")->isChecked());
        QTest::mouseClick(row(picker, "v1"), Qt::LeftButton);
        QTRY_COMPARE(patches(f->server).size(), 1);
        QCOMPARE(patches(f->server).first(), (QJsonObject{{"milestone", 1}}));
        QTRY_VERIFY(row(picker, "v1")->isChecked());
        QTest::mouseClick(row(picker, "No Milestone"), Qt::LeftButton);
        QTRY_COMPARE(patches(f->server).size(), 2);
        QCOMPARE(patches(f->server).last(), (QJsonObject{{"milestone", QJsonValue::Null}}));
        picker->hide();
        session->release();
    }

    void sheetResultsMoveTheSelection() {
        IssueEditSession session(&f->service, "octo/app", 1);
        session.labelRenamed("ui", "user interface"); // not on the issue: nothing
        session.labelDeleted("docs");                 // not on the issue: nothing
        QTest::qWait(100);
        QVERIFY(patches(f->server).isEmpty());
        // GitHub renames and deletes a label on its issues itself: the choice follows, and there
        // is nothing of the user's to send.
        session.labelRenamed("bug", "defect");
        QCOMPARE(session.labelNames(), QSet<QString>{"defect"});
        session.labelDeleted("defect");
        QVERIFY(session.labelNames().isEmpty());
        // A milestone created in the sheet becomes the issue's at once.
        session.milestoneCreated(1);
        QCOMPARE(session.milestoneNumber(), std::optional<qint64>(1));
        QTRY_COMPARE(patches(f->server).size(), 1);
        QCOMPARE(patches(f->server).at(0), (QJsonObject{{"milestone", 1}}));
    }

    void noLabelsAvailable() {
        f->server.addRepository("octo/bare");
        f->server.addIssue("octo/bare", "Nothing here");
        QVERIFY(awaitTask(f->service.fetchAll({GitHubClientFixture::repo("octo", "bare")})).ok());
        auto* session = new IssueEditSession(&f->service, "octo/bare", 1);
        LabelPicker picker(session, &f->service, nullptr);
        picker.showBelow(&picker);
        QVERIFY(picker.findChildren<PickerRow*>().isEmpty());
        QVERIFY(picker.findChild<QLabel*>());
        QCOMPARE(picker.findChild<QLabel*>()->text(), QStringLiteral("No Labels Available"));
        picker.hide();
        session->release();
    }

    void sheetRequestsNeedOwnerAndName() {
        const auto ops = planLabelOperations(&f->service, "octo/app/extra");
        const auto outcome = awaitTask(ops.onCreate("x", "0075ca", std::nullopt));
        QVERIFY(outcome.finished && outcome.error);
        QCOMPARE(outcome.errorAs<GitHubError>()->status(), 400);
        QCOMPARE(outcome.errorText(), QStringLiteral("GitHub API returned status 400"));
        const auto milestones = planMilestoneOperations(&f->service, "app");
        QCOMPARE(awaitTask(milestones.onDelete(1)).errorAs<GitHubError>()->status(), 400);
        QVERIFY(f->server.requests().isEmpty());
    }

private:
    std::unique_ptr<GitHubClientFixture> f;
    PlanViewServices services;
};

QUORVEL_TEST_MAIN(IssuePickersTest)

} // namespace issue_pickers_test

#include "test_issue_pickers.moc"
