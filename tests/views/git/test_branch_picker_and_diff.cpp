// The branch picker over real repositories, and the diff badges with their popovers.
#include "app/MenuBarViewModel.h"
#include "support/TempGitRepo.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "views/common/DiffStatsLine.h"
#include "views/git/BranchPicker.h"
#include "views/git/DiffBadges.h"
#include "views/git/GitPopover.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace branch_picker_and_diff_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList rowNames(const BranchPicker& picker) {
    QStringList names;
    for (QToolButton* row : picker.rows())
        names << row->accessibleName();
    return names;
}

QToolButton* row(const BranchPicker& picker, const QString& name) {
    for (QToolButton* button : picker.rows())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}

BranchPicker::Inputs inputsFor(const TempGitRepo& repo, const std::optional<QString>& branch) {
    Project project;
    project.id = repo.path();
    project.path = repo.path();
    return BranchPicker::Inputs{project, std::nullopt, branch, repo.path()};
}

BranchDiffSummary summaryWith(int committed, int uncommitted) {
    BranchDiffSummary summary;
    summary.baseBranch = QStringLiteral("origin/main");
    for (int i = 0; i < committed; ++i)
        summary.files.append({QStringLiteral("src/deep/folder/file%1.cpp").arg(i),
                              BranchDiffSummary::FileChange::Status(i % 4)});
    summary.totalAdditions = 120;
    summary.totalDeletions = 7;
    for (int i = 0; i < uncommitted; ++i)
        summary.uncommittedFiles.append(
            {QStringLiteral("notes%1.md").arg(i), BranchDiffSummary::FileChange::Status::added});
    summary.uncommittedAdditions = 3;
    summary.uncommittedDeletions = 0;
    return summary;
}

QStringList visibleTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->pixmap().isNull())
            texts << label->text();
    return texts;
}

class BranchPickerAndDiffTest : public QObject {
    Q_OBJECT

    TempHome m_home;
    std::unique_ptr<MenuBarViewModel> m_coordinator;
    QWidget* m_window = nullptr;

    BranchPicker* newPicker() {
        auto* picker = new BranchPicker(m_coordinator.get(), m_window);
        picker->show();
        return picker;
    }

private slots:
    void initTestCase() {
        m_coordinator = std::make_unique<MenuBarViewModel>();
        m_window = new QWidget;
        m_window->resize(600, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase() {
        delete m_window;
        m_coordinator.reset();
    }

    // 60 more recent branches: the current one is not among the 40 listed and joins in front.
    void manyBranchesListTheCurrentFirst() {
        TempGitRepo repo;
        QString err;
        const QString script = QStringLiteral(
            "set -e\n"
            "git switch -q -c old\n"
            "GIT_COMMITTER_DATE='1600000000 +0000' git commit -q --allow-empty -m old\n"
            "git switch -q main\n"
            "for i in $(seq 10 69); do\n"
            "  GIT_COMMITTER_DATE=\"$((1700000000 + i)) +0000\" git commit -q --allow-empty -m c$i\n"
            "  git branch b$i\n"
            "done\n"
            "git switch -q old\n");
        QCOMPARE(runProgram("/bin/sh", {"-c", script}, repo.path(), nullptr, &err), 0);

        BranchPicker* picker = newPicker();
        QSignalSpy loaded(picker, &BranchPicker::branchesLoaded);
        picker->setInputs(inputsFor(repo, QString("old")));
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 10000);
        QCOMPARE(picker->availableBranches().size(), 41);
        QCOMPARE(picker->availableBranches().first(), QStringLiteral("old"));
        QCOMPARE(picker->toolTip(), QStringLiteral("Switch branch"));

        picker->click();
        QTRY_VERIFY(picker->isPopoverPresented());
        QCOMPARE(picker->rows().size(), 41);
        QToolButton* current = row(*picker, "old");
        QVERIFY(current && !current->isEnabled());
        QVERIFY(row(*picker, "b69")->isEnabled());

        // Searching, and the scope switch that clears the search.
        picker->searchField()->setText("  B6  ");
        QCOMPARE(rowNames(*picker).size(), 10);
        picker->searchField()->setText("nothing-like-it");
        QVERIFY(picker->popover()->findChild<QLabel*>("noMatchingBranches"));
        picker->setScope(BranchScope::remote);
        QCOMPARE(picker->searchField()->text(), QString());
        QCOMPARE(rowNames(*picker), QStringList{"main"});
        QVERIFY(!picker->newBranchField()->isVisible());

        // Switching: the popover closes and git is on the branch.
        picker->setScope(BranchScope::local);
        row(*picker, "b42")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isPopoverPresented(), 10000);
        QCOMPARE(repo.git({"rev-parse", "--abbrev-ref", "HEAD"}).trimmed(), QStringLiteral("b42"));
        QTRY_VERIFY(!picker->isSwitchingBranch());
        delete picker;
    }

    // By keys: Down from the search goes into the rows and along them, Return switches to the
    // highlighted branch (the first found for what is typed), a name no branch has is offered as a
    // new branch, Escape closes.
    void thePopoverWorksByKeys() {
        TempGitRepo repo;
        QString err;
        QCOMPARE(runProgram("/bin/sh",
                            {"-c", "set -e\ngit branch feature\ngit branch fix\ngit branch mainline\n"},
                            repo.path(), nullptr, &err),
                 0);
        BranchPicker* picker = newPicker();
        QSignalSpy loaded(picker, &BranchPicker::branchesLoaded);
        picker->setInputs(inputsFor(repo, QString("main")));
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 10000);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));

        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker, Qt::Key_Space);
        QTRY_VERIFY(picker->isPopoverPresented());
        QTRY_COMPARE(QApplication::focusWidget(), picker->searchField());
        // Down goes to the first branch that can be chosen ("main" is the current one), then on.
        QList<QToolButton*> choosable;
        for (QToolButton* button : picker->rows())
            if (button->isEnabled())
                choosable << button;
        QCOMPARE(choosable.size(), 3);
        QVERIFY(!row(*picker, "main")->isEnabled());
        QTest::keyClick(picker->searchField(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), choosable.at(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), choosable.at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), picker->searchField());
        // Tab goes through the rows too, before the new branch's name.
        QTest::keyClick(picker->searchField(), Qt::Key_Tab);
        QVERIFY(picker->rows().contains(qobject_cast<QToolButton*>(QApplication::focusWidget())));
        // Round the popover by Tab, every stop is a control (the rows' scroll area is none).
        for (int stop = 0; stop < 12 && QApplication::focusWidget() != picker->searchField(); ++stop) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(!qobject_cast<QScrollArea*>(QApplication::focusWidget()),
                     "Tab stops on the rows' scroll area");
        }
        QCOMPARE(QApplication::focusWidget(), picker->searchField());

        // A name no branch has: Return offers it as a new branch, nothing switches.
        picker->searchField()->setFocus();
        QTest::keyClicks(picker->searchField(), QStringLiteral("brand-new"));
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), picker->newBranchField());
        QCOMPARE(picker->newBranchField()->text(), QStringLiteral("brand-new"));
        QVERIFY(!picker->isSwitchingBranch());

        // Escape closes; opened again, "mainl" and Return switch to "mainline".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->isPopoverPresented());
        picker->newBranchField()->clear();
        picker->openPopover();
        QTRY_COMPARE(QApplication::focusWidget(), picker->searchField());
        picker->searchField()->clear();
        QTest::keyClicks(picker->searchField(), QStringLiteral("mainl"));
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isPopoverPresented(), 10000);
        QCOMPARE(repo.git({"rev-parse", "--abbrev-ref", "HEAD"}).trimmed(), QStringLiteral("mainline"));
        QTRY_VERIFY(!picker->isSwitchingBranch());
        delete picker;
    }

    // A remote branch named "-f" is a branch name, never git's force option: the local edits
    // stay and the picker says it could not switch.
    void aBranchNamedLikeAnOptionKeepsLocalEdits() {
        TempGitRepo repo;
        const QString other = repo.cloneElsewhere("hostile");
        repo.git({"push", "-q", "origin", "HEAD:refs/heads/-f"}, other);
        repo.git({"fetch", "-q", "origin"});
        repo.write("README.md", "my unsaved work\n");

        BranchPicker* picker = newPicker();
        QSignalSpy loaded(picker, &BranchPicker::branchesLoaded);
        picker->setInputs(inputsFor(repo, QString("main")));
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 10000);
        QVERIFY(picker->remoteBranches().contains("-f"));
        picker->click();
        picker->setScope(BranchScope::remote);
        const QStringList before = rowNames(*picker);
        row(*picker, "-f")->click();
        QTRY_VERIFY_WITH_TIMEOUT(picker->branchActionError(), 10000);
        QTRY_VERIFY(!picker->isSwitchingBranch()); // it ends a turn of the event loop after the error
        QCOMPARE(*picker->branchActionError(), QStringLiteral("Could not switch to '-f'."));
        QVERIFY(picker->errorLabel()->isVisible());
        QVERIFY(picker->isPopoverPresented());
        QCOMPARE(rowNames(*picker), before);
        QFile readme(repo.path() + "/README.md");
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QCOMPARE(readme.readAll(), QByteArray("my unsaved work\n"));
        QCOMPARE(repo.git({"rev-parse", "--abbrev-ref", "HEAD"}).trimmed(), QStringLiteral("main"));

        // Creating: trimmed, checked out, fields cleared, popover closed; an existing name is off.
        picker->setScope(BranchScope::local);
        picker->newBranchField()->setText("main");
        QVERIFY(!picker->createButton()->isEnabled());
        picker->newBranchField()->setText("  fix/login  ");
        QVERIFY(picker->createButton()->isEnabled());
        QTest::keyClick(picker->newBranchField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isPopoverPresented(), 10000);
        QCOMPARE(repo.git({"rev-parse", "--abbrev-ref", "HEAD"}).trimmed(), QStringLiteral("fix/login"));
        QCOMPARE(picker->newBranchField()->text(), QString());
        QVERIFY(!picker->branchActionError());
        delete picker;
    }

    // A load for a working copy the picker has left never replaces the newer list.
    void aStaleLoadIsDropped() {
        TempGitRepo repo;
        repo.git({"branch", "only-here"});
        BranchPicker* picker = newPicker();
        QSignalSpy loaded(picker, &BranchPicker::branchesLoaded);
        picker->setInputs(inputsFor(repo, QString("main")));
        BranchPicker::Inputs gone = inputsFor(repo, std::nullopt);
        gone.workingCopyPath = repo.root() + "/no-such-folder";
        picker->setInputs(gone);
        QTest::qWait(1500); // the first folder's git has long answered
        QVERIFY(!picker->availableBranches().contains("only-here"));
        QVERIFY(picker->availableBranches().isEmpty());
        // Without a known branch the popover does not open and the tooltip names the folder.
        picker->click();
        QVERIFY(!picker->isPopoverPresented());
        QCOMPARE(picker->toolTip(), picker->folderTitle());
        delete picker;
    }

    // Each opening loads the lists again, so a branch made elsewhere since is listed; a long name
    // is shortened in the middle, whole in its tooltip.
    void openingReloadsTheListsAndLongNamesAreElided() {
        TempGitRepo repo;
        BranchPicker* picker = newPicker();
        QSignalSpy loaded(picker, &BranchPicker::branchesLoaded);
        picker->setInputs(inputsFor(repo, QString("main")));
        QTRY_VERIFY(loaded.size() >= 2);
        loaded.clear();
        picker->openPopover();
        QVERIFY(picker->isPopoverPresented());
        QTRY_COMPARE(loaded.size(), 2); // the opening's own load
        picker->popover()->close();
        QTRY_VERIFY(!picker->isPopoverPresented());

        const QString longName = "feature/" + QString("very-long-branch-name-").repeated(6) + "end";
        repo.git({"branch", longName});
        picker->openPopover();
        QVERIFY(picker->isPopoverPresented());
        QTRY_VERIFY(picker->availableBranches().contains(longName));
        QToolButton* row = nullptr;
        QTRY_VERIFY((row = [&]() -> QToolButton* {
                        for (QToolButton* r : picker->rows())
                            if (r->accessibleName() == longName)
                                return r;
                        return nullptr;
                    }()) != nullptr);
        QVERIFY(row->text().contains(QChar(0x2026)));
        QVERIFY(row->text().startsWith("feature/"));
        QVERIFY(row->text().endsWith("end"));
        QVERIFY(row->fontMetrics().horizontalAdvance(row->text()) < picker->popover()->width());
        // The whole name, as the tooltip shows it (long lines wrap at invisible break points).
        QTextDocument shown;
        shown.setHtml(row->toolTip());
        QCOMPARE(shown.toPlainText().remove(QChar(0x200B)), longName);
        picker->popover()->close();
        delete picker;
    }

    void diffBadgesAndPopovers() {
        DiffBadge committed(DiffBadge::Kind::committed, m_window);
        DiffBadge uncommitted(DiffBadge::Kind::uncommitted, m_window);
        committed.setSummary(summaryWith(6, 2));
        uncommitted.setSummary(summaryWith(6, 2));
        committed.show();
        uncommitted.show();
        QCOMPARE(committed.labelText(), QStringLiteral("+120 -7"));
        QCOMPARE(committed.toolTip(), QStringLiteral("Diff to local main"));
        QCOMPARE(uncommitted.labelText(), QStringLiteral("+3 -0"));
        QCOMPARE(uncommitted.toolTip(), QStringLiteral("Uncommitted changes"));

        committed.click();
        QTRY_VERIFY(committed.isPopoverPresented());
        QVERIFY(!uncommitted.isPopoverPresented());
        QWidget* popover = committed.popover();
        const QStringList texts = visibleTexts(popover);
        QVERIFY2(texts.contains("Diff to local main"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("+1 more"));
        QVERIFY(!texts.contains("file5.cpp"));
        auto* stats = popover->findChild<DiffStatsLine*>();
        QVERIFY(stats);
        QCOMPARE(stats->text(), QStringLiteral("+120 -7 6 files")); // the full count
        QCOMPARE(popover->findChild<QWidget*>("fileChangeList")
                     ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                     .size(),
                 6);
        committed.popover()->close();
        QVERIFY(!committed.isPopoverPresented());

        // Five files: five rows and no overflow line; the uncommitted one has no totals line.
        uncommitted.setSummary(summaryWith(0, 5));
        uncommitted.click();
        QTRY_VERIFY(uncommitted.isPopoverPresented());
        QVERIFY(!uncommitted.popover()->findChild<DiffStatsLine*>());
        const QStringList five = visibleTexts(uncommitted.popover());
        QVERIFY(five.contains("Uncommitted"));
        QVERIFY(five.contains("notes4.md"));
        QVERIFY(!uncommitted.popover()->findChild<QLabel*>("moreFiles"));
        uncommitted.popover()->close();
    }
};

QUORVEL_TEST_MAIN(BranchPickerAndDiffTest)

} // namespace branch_picker_and_diff_test

#include "test_branch_picker_and_diff.moc"
