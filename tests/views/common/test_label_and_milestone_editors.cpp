// The label and milestone editors against the GitHub test server: changed rows go one at a time
// and stop at the first failure, blank names send nothing, creations and deletions reach the
// server and the presenter, and the issue sheet keeps its choices current from them.
#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/ViewFixture.h"
#include "views/common/EditLabelsSheet.h"
#include "views/common/EditMilestonesSheet.h"
#include "views/common/KeyboardConventions.h"
#include "views/common/LabelColorPicker.h"
#include "views/common/Palette.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/RepoEditorOperations.h"

#include <QApplication>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace label_and_milestone_editors_test {

using namespace quorvel;
using namespace quorvel::test;

void retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Pixels of `image` within a small distance of `color`.
int pixelsNear(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <
                60)
                ++count;
        }
    return count;
}

QByteArray encoded(const QString& name) {
    return QUrl::toPercentEncoding(name);
}

class EditorsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_fixture;
    QString m_owner;
    QString m_name;
    int m_round = 0;

    GitHubService* github() { return m_fixture->coordinator().gitHubService(); }
    QByteArray repoPath() const { return "/repos/" + m_owner.toUtf8() + '/' + m_name.toUtf8(); }
    QString unique(const QString& base) { return base + QString::number(++m_round); }

    QList<GitHubIssue::Label> addLabels(const QStringList& names) {
        QList<GitHubIssue::Label> labels;
        for (const QString& name : names)
            labels.append(*GitHubIssue::Label::fromJson(
                m_fixture->server().addLabel(m_owner + '/' + m_name, name, QStringLiteral("ededed"))));
        return labels;
    }

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<ViewFixture>();
        QVERIFY(m_fixture->start());
        const QString repo = github()->repoLabels().keys().first();
        m_owner = repo.section('/', 0, 0);
        m_name = repo.section('/', 1, 1);
    }

    void labelUpdatesGoOneAtATimeAndStopAtTheFirstFailure() {
        const QString a = unique("alpha"), b = unique("beta"), c = unique("gamma");
        const QList<GitHubIssue::Label> labels = addLabels({a, b, c});
        QStringList updated;
        EditLabelsSheet::Operations ops = gitHubLabelOperations(github(), QPair(m_owner, m_name));
        ops.onUpdated = [&](const QString& previous, const GitHubIssue::Label& label) {
            updated << previous + "->" + label.name;
        };
        EditLabelsSheet sheet(nullptr, labels, ops);
        sheet.present();
        retype(sheet.rowNameField(0), a + "-renamed");
        retype(sheet.rowNameField(1), b + "-renamed");
        retype(sheet.rowNameField(2), "  " + c + "  "); // only white space: still sent, trimmed
        sheet.rowColorPicker(2)->click();
        QFrame* palette = sheet.rowColorPicker(2)->palettePopup();
        QVERIFY(palette);
        for (QToolButton* cell : palette->findChildren<QToolButton*>())
            if (cell->accessibleName() == "b60205")
                cell->click();

        m_fixture->server().clearRequests();
        m_fixture->server().overrideReply(
            "PATCH", repoPath() + "/labels/" + encoded(b),
            CannedReply::json(422, QJsonObject{{"message", "Validation Failed"}}), 1);
        QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet.errorMessage().has_value());
        QTRY_VERIFY(sheet.doneButton()->isEnabled());
        // The first went through; the failing second stopped the third.
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(a)).size(), 1);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(b)).size(), 1);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(c)).size(), 0);
        QCOMPARE(updated, QStringList{a + "->" + a + "-renamed"});
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.rows().at(0).id, a + "-renamed");
        QVERIFY(!sheet.rows().at(0).isChanged());
        QVERIFY(sheet.rows().at(1).isChanged());
        QCOMPARE(sheet.rowNameField(1)->text(), b + "-renamed");

        // Again: only the rows still changed are sent, and the sheet closes.
        QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet.isVisible());
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(a)).size(), 1);
        const auto third = m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(c));
        QCOMPARE(third.size(), 1);
        QCOMPARE(third.first().json().value("new_name").toString(), c);
        QCOMPARE(third.first().json().value("color").toString(), QStringLiteral("b60205"));
        QCOMPARE(updated.size(), 3);
    }

    void blankNamesAndFailedCreationsSendNothingAndKeepTheInput() {
        const QString a = unique("delta"), b = unique("epsilon");
        EditLabelsSheet sheet(nullptr, addLabels({a, b}),
                              gitHubLabelOperations(github(), QPair(m_owner, m_name)));
        sheet.present();
        retype(sheet.rowNameField(0), a + "x");
        retype(sheet.rowNameField(1), "   ");
        m_fixture->server().clearRequests();
        QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
        QCOMPARE(sheet.errorMessage(), std::optional<QString>("Label name can't be empty."));
        QVERIFY(sheet.isVisible());

        // A new name of spaces cannot be added; a taken one fails on GitHub and stays typed.
        QTest::keyClicks(sheet.newNameField(), "   ");
        QVERIFY(!sheet.addButton()->isEnabled());
        retype(sheet.newNameField(), b);
        QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet.addButton()->isEnabled());
        QVERIFY(sheet.errorMessage().has_value());
        QCOMPARE(sheet.newNameField()->text(), b);
        QCOMPARE(sheet.rows().size(), 2);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(a)).size(), 0);
        QCOMPARE(m_fixture->server().requestsTo("POST", repoPath() + "/labels").size(), 1);
    }

    void milestoneUpdatesStopAtTheFirstFailure() {
        QList<GitHubIssue::Milestone> milestones;
        for (const QString& title : {unique("m-a"), unique("m-b"), unique("m-c")})
            milestones.append(*GitHubIssue::Milestone::fromJson(
                m_fixture->server().addMilestone(m_owner + '/' + m_name, title)));
        EditMilestonesSheet sheet(nullptr, milestones,
                                  gitHubMilestoneOperations(github(), QPair(m_owner, m_name)));
        sheet.present();
        for (int i = 0; i < 3; ++i)
            retype(sheet.rowTitleField(i), milestones.at(i).title + " renamed ");
        const auto path = [&](int i) {
            return repoPath() + "/milestones/" + QByteArray::number(milestones.at(i).number);
        };
        m_fixture->server().clearRequests();
        m_fixture->server().overrideReply(
            "PATCH", path(1), CannedReply::json(422, QJsonObject{{"message", "Validation Failed"}}), 1);
        QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet.errorMessage().has_value());
        QTRY_VERIFY(sheet.doneButton()->isEnabled());
        QCOMPARE(m_fixture->server().requestsTo("PATCH", path(0)).size(), 1);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", path(0)).first().json().value("title").toString(),
                 milestones.at(0).title + " renamed");
        QCOMPARE(m_fixture->server().requestsTo("PATCH", path(1)).size(), 1);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", path(2)).size(), 0);
        QVERIFY(sheet.isVisible());
        QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet.isVisible());
        QCOMPARE(m_fixture->server().requestsTo("PATCH", path(0)).size(), 1);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", path(2)).size(), 1);
    }

    // Tab goes through the editor as it is drawn: each row's title and trash, the new title, "Add",
    // "Done"; also after a creation has rebuilt the rows.
    void tabFollowsTheEditorAsDrawn() {
        QList<GitHubIssue::Milestone> milestones;
        for (const QString& title : {unique("t-a"), unique("t-b")})
            milestones.append(*GitHubIssue::Milestone::fromJson(
                m_fixture->server().addMilestone(m_owner + '/' + m_name, title)));
        EditMilestonesSheet sheet(nullptr, milestones,
                                  gitHubMilestoneOperations(github(), QPair(m_owner, m_name)));
        sheet.present();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        const auto trash = [&](int row) {
            return sheet.rowTitleField(row)->parentWidget()->parentWidget()->findChild<QToolButton*>();
        };
        const auto tabbedFrom = [&](QWidget* start, int steps) {
            QList<QWidget*> order{start};
            start->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                order << QApplication::focusWidget();
            }
            return order;
        };
        QTest::keyClicks(sheet.newTitleField(), unique("t-c"));
        QCOMPARE(tabbedFrom(sheet.rowTitleField(0), 6),
                 (QList<QWidget*>{sheet.rowTitleField(0), trash(0), sheet.rowTitleField(1), trash(1),
                                  sheet.newTitleField(), sheet.addButton(), sheet.doneButton()}));
        sheet.add();
        QTRY_COMPARE(sheet.rows().size(), 3);
        QTest::keyClicks(sheet.newTitleField(), unique("t-d"));
        QCOMPARE(
            tabbedFrom(sheet.rowTitleField(2), 3),
            (QList<QWidget*>{sheet.rowTitleField(2), trash(2), sheet.newTitleField(), sheet.addButton()}));
        sheet.newTitleField()->clear();
        sheet.close();
    }

    // By keys alone: Return on "Add" creates the label and leaves the keys in the new name, ready
    // for the next; the colour swatch reached by Shift+Tab shows the focus ring.
    void addingByKeysKeepsTheKeysAndTheSwatchShowsItsFocus() {
        installKeyboardConventions();
        EditLabelsSheet sheet(nullptr, addLabels({unique("mu")}),
                              gitHubLabelOperations(github(), QPair(m_owner, m_name)));
        sheet.present();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        const QString name = unique("nu");
        sheet.newNameField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(sheet.newNameField(), name);
        QTest::keyClick(sheet.newNameField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), sheet.addButton());
        QTest::keyClick(sheet.addButton(), Qt::Key_Return);
        QTRY_COMPARE(sheet.rows().size(), 2);
        QCOMPARE(sheet.rows().last().id, name);
        QCOMPARE(QApplication::focusWidget(), sheet.newNameField());
        QTest::keyClicks(QApplication::focusWidget(), "next");
        QCOMPARE(sheet.newNameField()->text(), QStringLiteral("next"));

        LabelColorPicker* swatch = sheet.newColorPicker();
        const QColor ring = palette::color(ColorName::accent, swatch->palette());
        const int without = pixelsNear(swatch->grab().toImage(), ring);
        QTest::keyClick(sheet.newNameField(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), swatch);
        QVERIFY2(pixelsNear(swatch->grab().toImage(), ring) >= without + 40,
                 qPrintable(QString::number(without)));
        sheet.newNameField()->clear();
    }

    void deletionAsksFirstAndReachesTheServer() {
        const QString a = unique("zeta");
        QStringList deleted;
        EditLabelsSheet::Operations ops = gitHubLabelOperations(github(), QPair(m_owner, m_name));
        ops.onDeleted = [&](const QString& name) { deleted << name; };
        EditLabelsSheet sheet(nullptr, addLabels({a}), ops);
        sheet.present();
        m_fixture->server().clearRequests();
        const auto pressInAlert = [&](const QString& text) {
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = sheet.findChild<QMessageBox*>()) != nullptr);
            QCOMPARE(box->text(), QStringLiteral("Delete Label?"));
            for (QAbstractButton* button : box->buttons())
                if (button->text() == text)
                    button->click();
        };
        sheet.requestDelete(a);
        pressInAlert("Cancel");
        QTRY_VERIFY(!sheet.findChild<QMessageBox*>());
        QCOMPARE(sheet.rows().size(), 1);
        sheet.requestDelete(a);
        pressInAlert("Delete");
        QTRY_COMPARE(sheet.rows().size(), 0);
        QCOMPARE(deleted, QStringList{a});
        QCOMPARE(m_fixture->server().requestsTo("DELETE", repoPath() + "/labels/" + encoded(a)).size(), 1);
    }

    // A presenter without update or delete operations: using them shows the failure and keeps the
    // row and the edit, in both editors.
    void absentOperationsFailWhenUsed() {
        const QString failed = QStringLiteral("The operation couldn't be completed.");
        const auto useAbsent = [&](auto& sheet, QLineEdit* field, const auto& id) {
            sheet.present();
            sheet.requestDelete(id);
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = sheet.template findChild<QMessageBox*>()) != nullptr);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Delete")
                    button->click();
            QTRY_COMPARE(sheet.errorMessage(), std::optional<QString>(failed));
            QCOMPARE(sheet.rows().size(), 1);

            retype(field, field->text() + "-renamed");
            QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
            QTRY_COMPARE(sheet.errorMessage(), std::optional<QString>(failed));
            QVERIFY(sheet.isVisible());
            QVERIFY(sheet.doneButton()->isEnabled());
            QVERIFY(sheet.rows().at(0).isChanged());
            QVERIFY(!sheet.rows().at(0).isSaving);
        };
        m_fixture->server().clearRequests();

        EditLabelsSheet::Operations labelOps = gitHubLabelOperations(github(), QPair(m_owner, m_name));
        labelOps.onUpdate = nullptr;
        labelOps.onDelete = nullptr;
        const QString label = unique("omega");
        EditLabelsSheet labels(nullptr, addLabels({label}), labelOps);
        useAbsent(labels, labels.rowNameField(0), label);
        if (QTest::currentTestFailed())
            return;

        EditMilestonesSheet::Operations milestoneOps =
            gitHubMilestoneOperations(github(), QPair(m_owner, m_name));
        milestoneOps.onUpdate = nullptr;
        milestoneOps.onDelete = nullptr;
        const auto milestone = GitHubIssue::Milestone::fromJson(
            m_fixture->server().addMilestone(m_owner + '/' + m_name, unique("o-m")));
        EditMilestonesSheet milestones(nullptr, {*milestone}, milestoneOps);
        useAbsent(milestones, milestones.rowTitleField(0), milestone->id);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/*").size(), 0);
        QCOMPARE(m_fixture->server().requestsTo("DELETE", repoPath() + "/*").size(), 0);
    }

    // Closing the editor while a rename is on its way: the presenter's call runs to its end on what
    // it was given, and nothing after it is sent.
    void anEditorGoneMidSaveLetsTheCallRunOut() {
        const QString a = unique("sigma"), b = unique("tau");
        EditLabelsSheet::Operations ops = gitHubLabelOperations(github(), QPair(m_owner, m_name));
        bool finished = false;
        ops.onUpdate = [update = ops.onUpdate,
                        &finished](QString current, QString name, QString color,
                                   std::optional<QString> description) -> QCoro::Task<GitHubIssue::Label> {
            const GitHubIssue::Label label = co_await update(current, name, color, description);
            finished = true;
            co_return label;
        };
        auto* sheet = new EditLabelsSheet(nullptr, addLabels({a, b}), ops);
        sheet->present();
        retype(sheet->rowNameField(0), a + "-renamed");
        retype(sheet->rowNameField(1), b + "-renamed");
        m_fixture->server().clearRequests();
        m_fixture->server().holdReplies("PATCH", repoPath() + "/labels/*");
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        QTRY_COMPARE(m_fixture->server().heldCount(), 1);
        delete sheet;
        m_fixture->server().releaseHeld();
        QTRY_VERIFY(finished);
        QTest::qWait(100);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(a)).size(), 1);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(b)).size(), 0);
    }

    // Deleted rows take their room with them: the title stays at the top of a sheet as tall as
    // what is left, with no blank band above it.
    void deletingRowsLeavesNoBlankBand() {
        QList<GitHubIssue::Milestone> milestones;
        for (const QString& title : {unique("d-a"), unique("d-b"), unique("d-c")})
            milestones.append(*GitHubIssue::Milestone::fromJson(
                m_fixture->server().addMilestone(m_owner + '/' + m_name, title)));
        EditMilestonesSheet sheet(nullptr, milestones,
                                  gitHubMilestoneOperations(github(), QPair(m_owner, m_name)));
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QLabel* title = nullptr;
        for (QLabel* label : sheet.findChildren<QLabel*>())
            if (label->text().contains("Edit Milestones"))
                title = label;
        QVERIFY(title);
        const QRect titleAt = title->geometry();
        const int fullHeight = sheet.height();
        for (int deleted = 1; deleted <= 3; ++deleted) {
            sheet.requestDelete(sheet.rows().first().id);
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = sheet.findChild<QMessageBox*>()) != nullptr);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Delete")
                    button->click();
            QTRY_COMPARE(sheet.rows().size(), 3 - deleted);
            QTRY_VERIFY(!sheet.findChild<QMessageBox*>());
            QTRY_COMPARE(sheet.height(), sheet.layout()->totalMinimumHeightForWidth(sheet.width()));
            QCOMPARE(title->geometry(), titleAt);
        }
        QVERIFY(sheet.height() < fullHeight);
    }

    // Only "Done" sends, so Escape and the close button leave only when nothing typed is unsent;
    // and a creation finishing while a row is being typed in leaves the keyboard there.
    void unsentEditsKeepTheEditorOpenAndFinishingWorkKeepsTheKeyboard() {
        const QString a = unique("kappa"), b = unique("lambda");
        EditLabelsSheet sheet(nullptr, addLabels({a, b}),
                              gitHubLabelOperations(github(), QPair(m_owner, m_name)));
        sheet.present();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));

        retype(sheet.rowNameField(0), a + "-edited");
        QTest::keyClick(sheet.rowNameField(0), Qt::Key_Escape);
        QVERIFY(sheet.isVisible());
        sheet.close();
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.rows().at(0).editedName, a + "-edited");

        // Typing in the second row while a creation runs and finishes.
        QTest::keyClicks(sheet.newNameField(), unique("created"));
        QLineEdit* typing = sheet.rowNameField(1);
        typing->setFocus();
        typing->setCursorPosition(2);
        m_fixture->server().clearRequests();
        sheet.add();
        QTRY_COMPARE(sheet.rows().size(), 3);
        QLineEdit* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused, sheet.rowNameField(1));
        QCOMPARE(focused->cursorPosition(), 2);
        QTest::keyClicks(focused, "X");
        QCOMPARE(sheet.rows().at(1).editedName, b.left(2) + "X" + b.mid(2));

        // Put back as they were: nothing unsent, so Escape leaves.
        retype(sheet.rowNameField(0), a);
        retype(sheet.rowNameField(1), b);
        QTest::keyClick(sheet.rowNameField(1), Qt::Key_Escape);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(m_fixture->server().requestsTo("PATCH", repoPath() + "/labels/" + encoded(a)).size(), 0);
    }

    // A milestone deleted in the issue sheet's own editor leaves the sheet's list and its choice, so
    // saving does not name it.
    void issueSheetUnchoosesAMilestoneDeletedInItsEditor() {
        const QString repo = m_owner + '/' + m_name;
        const QJsonObject created = m_fixture->server().addMilestone(repo, unique("Doomed "));
        QVERIFY(awaitTask(github()->fetchAll(github()->pollingRepos())).ok());
        const qint64 number = created["number"].toInteger();
        const GitHubIssue issue = github()->issues().value(repo).first();
        EditIssueSheet::Inputs inputs;
        inputs.issue = issue;
        inputs.labelsForRepo = [this, repo](const QString&) { return github()->repoLabels().value(repo); };
        inputs.milestonesForRepo = [this, repo](const QString&) {
            return github()->repoMilestones().value(repo);
        };
        QList<IssueSaveArguments> saved;
        inputs.onSave = [&saved](IssueSaveArguments args) -> QCoro::Task<void> {
            saved.append(args);
            co_return;
        };
        inputs.labelOperations = gitHubLabelOperations(github(), QPair(m_owner, m_name));
        inputs.milestoneOperations = gitHubMilestoneOperations(github(), QPair(m_owner, m_name));
        EditIssueSheet sheet(nullptr, std::move(inputs), nullptr);
        sheet.present();
        sheet.setMilestone(number);
        EditMilestonesSheet* editor = sheet.editMilestones();
        QVERIFY(editor);
        qint64 id = 0;
        for (const EditMilestonesSheet::Row& row : editor->rows())
            if (row.number == number)
                id = row.id;
        editor->requestDelete(id);
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = editor->findChild<QMessageBox*>()) != nullptr);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Delete")
                button->click();
        QTRY_VERIFY(!sheet.draft().milestoneNumber.has_value());
        for (const GitHubIssue::Milestone& m : sheet.currentMilestones())
            QVERIFY(m.number != number);
        QCOMPARE(sheet.milestoneMenuButton()->text(), QStringLiteral("None"));
        QTest::keyClicks(sheet.titleField(), " (edited)");
        sheet.saveIssue();
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(saved.first().milestone != std::optional<qint64>(number));
    }

    void issueSheetChoosesWhatTheEditorCreates() {
        EditIssueSheet::Inputs inputs;
        const QString repo = m_owner + '/' + m_name;
        inputs.availableRepos = {{m_name, repo}};
        inputs.labelsForRepo = [this](const QString& r) { return github()->repoLabels().value(r); };
        inputs.milestonesForRepo = [this](const QString& r) { return github()->repoMilestones().value(r); };
        inputs.labelOperations = gitHubLabelOperations(github(), QPair(m_owner, m_name));
        inputs.milestoneOperations = gitHubMilestoneOperations(github(), QPair(m_owner, m_name));
        EditIssueSheet sheet(nullptr, std::move(inputs), nullptr);
        sheet.present();
        QStringList entries;
        for (QAction* action : sheet.labelsMenuButton()->menu()->actions())
            entries << action->text();
        QVERIFY(entries.contains("Edit Labels…"));

        EditLabelsSheet* labels = sheet.editLabels();
        QVERIFY(labels);
        const QString name = unique("from-editor");
        QTest::keyClicks(labels->newNameField(), name);
        QTest::mouseClick(labels->addButton(), Qt::LeftButton);
        QTRY_COMPARE(labels->rows().last().id, name);
        QVERIFY(sheet.draft().labelNames.contains(name));
        QCOMPARE(sheet.currentLabels().last().name, name);
        QCOMPARE(sheet.currentLabels().last().color, QString::fromLatin1(kNewLabelColor));
        QTest::mouseClick(labels->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!labels->isVisible());

        EditMilestonesSheet* milestones = sheet.editMilestones();
        QVERIFY(milestones);
        const QString title = unique("Sprint ");
        QTest::keyClicks(milestones->newTitleField(), title);
        QTest::mouseClick(milestones->addButton(), Qt::LeftButton);
        QTRY_COMPARE(milestones->rows().last().originalTitle, title);
        QCOMPARE(sheet.draft().milestoneNumber, std::optional<qint64>(milestones->rows().last().number));
        QCOMPARE(sheet.currentMilestones().last().title, title);
    }
};

QUORVEL_TEST_MAIN(EditorsTest)

} // namespace label_and_milestone_editors_test

#include "test_label_and_milestone_editors.moc"
