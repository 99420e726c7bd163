// Starting isolated work from the plan over the fixture's real git folders (with their bare
// origins): the issue's branch is checked out and the item linked; a start that cannot make its
// branch leaves the item and the board as they were and says why.
#include "app/IssueWorkLinkStore.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "github/GitHubService.h"
#include "support/TestMain.h"
#include "support/ViewFixture.h"
#include "support/VisibleAlerts.h"
#include "system/Preferences.h"
#include "views/plan/PlanActiveSection.h"
#include "views/plan/PlanView.h"
#include "views/plan/PlanViewModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QVBoxLayout>
#include <QtTest>

namespace plan_start_isolated_test {

using namespace quorvel;
using namespace quorvel::test;

QString git(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class PlanStartIsolatedTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_fixture;
    std::unique_ptr<IssueWorkLinkStore> m_links;
    std::unique_ptr<QuorvelBoardViewModel> m_board;
    QString m_repo;
    QString m_projectPath;
    QList<GitHubIssue> m_open;

    struct Screen {
        std::unique_ptr<QWidget> window;
        std::unique_ptr<PlanViewModel> plan;
        PlanView* view = nullptr;
        QList<BoardMode> modes;
    };

    std::unique_ptr<Screen> makeScreen() {
        auto screen = std::make_unique<Screen>();
        MenuBarViewModel& vm = m_fixture->coordinator();
        PlanViewModel::Options options;
        options.watchDayChanges = false;
        screen->plan = std::make_unique<PlanViewModel>(vm.preferences(), options);
        PlanScreenInputs inputs;
        inputs.viewModel = &vm;
        inputs.planViewModel = screen->plan.get();
        inputs.boardViewModel = m_board.get();
        inputs.services = PlanViewServices::fromCoordinator(&vm, nullptr, screen->plan.get());
        Screen* raw = screen.get();
        inputs.setBoardMode = [raw](BoardMode mode) { raw->modes.append(mode); };
        screen->window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(screen->window.get());
        screen->view = new PlanView(inputs, screen->window.get());
        layout->addWidget(screen->view);
        screen->window->show();
        return screen;
    }

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<ViewFixture>();
        QVERIFY(m_fixture->start());
        MenuBarViewModel& vm = m_fixture->coordinator();
        if (const auto project = m_fixture->projectWithIssues(2)) {
            m_repo = project->repo;
            m_projectPath = project->path;
            m_open = vm.gitHubService()->issues().value(m_repo);
        }
        QVERIFY2(!m_repo.isEmpty(), "no fixture project with issues");
        m_links = std::make_unique<IssueWorkLinkStore>(vm.preferences());
        m_board = std::make_unique<QuorvelBoardViewModel>(m_links.get());
        // Start at once, isolated.
        vm.preferences()->setValue(QLatin1String(kStartWorkSkipDialogKey), true);
        vm.preferences()->remove(QLatin1String(kStartWorkDefaultChoiceKey));
    }

    void anIsolatedStartChecksOutTheIssueBranchAndLinksTheItem() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        plan->setTodayItems({});
        plan->addIssue(m_open.at(0), m_repo);
        const PlanItem item = plan->todayItems().first();
        screen->view->activeSection()->startWork(item);
        QTRY_VERIFY_WITH_TIMEOUT(plan->todayItem(item.id)->status == PlanItemStatus::inProgress, 30000);
        const QString branch = git(m_projectPath, {QStringLiteral("rev-parse"),
                                                   QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")});
        QVERIFY2(branch.contains(QString::number(m_open.at(0).number)), qPrintable(branch));
        QCOMPARE(plan->todayItem(item.id)->linkedSessionIDs,
                 QSet<QString>{*m_board->primarySelectedSessionKey()});
        QCOMPARE(screen->modes, QList<BoardMode>{BoardMode::sessions});
        git(m_projectPath, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    }

    void aStartThatCannotMakeItsBranchSaysWhy() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        plan->setTodayItems({});
        plan->addIssue(m_open.at(1), m_repo);
        const PlanItem item = plan->todayItems().first();
        // GitHub cannot link a branch and the origin cannot be reached.
        m_fixture->server().overrideReply("POST", "/graphql",
                                          CannedReply::json(500, QJsonObject{{"message", "down"}}));
        const QString origin = git(
            m_projectPath, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")});
        git(m_projectPath, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                            m_fixture->home() + QStringLiteral("/no-such-remote.git")});
        screen->view->activeSection()->startWork(item);
        QTRY_VERIFY_WITH_TIMEOUT(visibleAlertTitled(QStringLiteral("Could Not Start")), 30000);
        QVERIFY(!visibleAlertTitled(QStringLiteral("Could Not Start"))->informativeText().isEmpty());
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::focused);
        QVERIFY(screen->modes.isEmpty());
        visibleAlertTitled(QStringLiteral("Could Not Start"))->reject();
        git(m_projectPath,
            {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), origin});
        git(m_projectPath, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    }
};

QUORVEL_TEST_MAIN(PlanStartIsolatedTest)

} // namespace plan_start_isolated_test

#include "test_plan_start_isolated.moc"
