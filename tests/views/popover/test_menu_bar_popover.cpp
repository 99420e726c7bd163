// The tray popover over a fake home with real-shaped agent files, a real git working copy linked
// to the local GitHub test server, and the real coordinator: what it shows, and where each action
// lands (the preferences file, the scheduled notifications, the coordinator's requests to the
// board, a terminal emulator's record, the desktop's URL handler).
#include "app/MenuBarViewModel.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "model/SessionKey.h"
#include "sessions/NotificationCenter.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/AwaitTask.h"
#include "support/GitHubTestServer.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "system/AnalyticsClient.h"
#include "system/HomeDirectory.h"
#include "system/KeychainStore.h"
#include "system/MonitoredRepoStore.h"
#include "system/Preferences.h"
#include "system/ProjectIcons.h"
#include "views/common/EmptyState.h"
#include "views/common/PRStatusLabel.h"
#include "views/common/Pill.h"
#include "views/common/WorkspaceTabsView.h"
#include "views/popover/MenuBarPopover.h"
#include "views/popover/PopoverHeaderView.h"
#include "views/popover/PopoverLogic.h"
#include "views/popover/PopoverPanels.h"
#include "views/popover/ProjectDetailCard.h"
#include "views/popover/ProjectPillsView.h"
#include "views/popover/SessionListModel.h"
#include "views/popover/SessionListView.h"
#include "views/popover/SessionRowDelegate.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace menu_bar_popover_test {

using namespace quorvel;
using namespace quorvel::test;

constexpr auto kToken = "ghp_popovertoken";

// Records the addresses handed to the desktop instead of opening a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void handle(const QUrl& url) { urls.append(url); }
};

template <typename T = QAbstractButton>
T* named(QWidget* root, const QString& name) {
    for (T* widget : root->findChildren<T*>())
        if (widget->accessibleName() == name && widget->isVisibleTo(root))
            return widget;
    return nullptr;
}

QStringList titles(const SessionListModel* model) {
    QStringList list;
    for (const SessionRow& row : model->rows())
        list << row.session.id;
    return list;
}

QJsonObject preferencesFile(MenuBarViewModel* coordinator) {
    coordinator->preferences()->sync();
    QFile file(coordinator->preferences()->filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QAction* menuItem(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

class MenuBarPopoverTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    GitHubTestServer m_server;
    std::unique_ptr<TempGitRepo> m_repo;
    QString m_beta;
    QString m_record;
    std::unique_ptr<MonitoredRepoStore> m_store;
    std::unique_ptr<MenuBarViewModel> m_coordinator;
    std::unique_ptr<AnalyticsClient> m_analytics;
    QList<QByteArray> m_sent;
    QStringList m_opened;
    std::unique_ptr<MenuBarPopover> m_popover;
    UrlRecorder m_urls;
    qint64 m_firstPull = 0;

    void writeExecutable(const QString& path, const QByteArray& text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    QStringList recorded() const {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void waitForRefresh() {
        QSignalSpy applied(m_coordinator->sessionMonitor(), &SessionMonitor::refreshApplied);
        m_coordinator->sessionMonitor()->refreshSessions();
        QVERIFY(applied.wait(10000));
    }

    Project projectAt(const QString& path) const {
        for (const Project& p : m_coordinator->filteredProjects())
            if (p.path == path)
                return p;
        return {};
    }

    // Moves the pointer onto a session's row (twice, so a pointer already resting there moves).
    void hoverRow(const QString& id) {
        SessionListView* list = m_popover->list();
        const QRect row = list->rowRect(id);
        QVERIFY(row.isValid());
        QTest::mouseMove(list->viewport(), row.topLeft() + QPoint(4, 4));
        QTest::mouseMove(list->viewport(), row.center());
        QTRY_COMPARE(list->hoveredKey(), id);
    }

    void openPopover() {
        m_popover->popUp(QRect(600, 0, 24, 24), QPoint());
        QVERIFY(QTest::qWaitForWindowExposed(m_popover.get()));
    }

private slots:
    void initTestCase() {
        // A terminal emulator and an agent that record what they were asked to run.
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        m_record = m_dir.filePath(QStringLiteral("record.txt"));
        writeExecutable(
            bin + QStringLiteral("/claude"),
            "#!/bin/bash\n{ printf 'dir=%s\\n' \"$PWD\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; "
            "done; } > \"$QUORVEL_TEST_RECORD.$$\" && mv -f \"$QUORVEL_TEST_RECORD.$$\" "
            "\"$QUORVEL_TEST_RECORD\"\n");
        writeExecutable(bin + QStringLiteral("/fake-terminal"),
                        "#!/bin/bash\n[ \"$1\" = \"-e\" ] || exit 64\nshift\nexec \"$@\"\n");
        qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
        qputenv("TERMINAL", "fake-terminal");
        qputenv("QUORVEL_TEST_RECORD", m_record.toUtf8());
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "handle");

        // A working copy on an issue branch, linked to octo/app, with two pull requests.
        m_repo = std::make_unique<TempGitRepo>();
        m_repo->git({"checkout", "-b", "feat/1-fix-login"});
        m_repo->git({"remote", "set-url", "origin", "https://github.com/octo/app.git"});
        m_server.acceptToken(QString::fromLatin1(kToken));
        m_server.addRepository(QStringLiteral("octo/app"));
        m_firstPull = m_server
                          .addPullRequest(QStringLiteral("octo/app"), QStringLiteral("Login <b>fix</b>"),
                                          QStringLiteral("feat/1-fix-login"))["number"]
                          .toInteger();
        m_server.addPullRequest(QStringLiteral("octo/app"), QStringLiteral("Draft work"),
                                QStringLiteral("feat/2-draft"));
        QJsonArray pulls = m_server.pulls(QStringLiteral("octo/app"));
        for (qsizetype i = 0; i < pulls.size(); ++i) {
            QJsonObject pull = pulls.at(i).toObject();
            pull[QStringLiteral("draft")] = pull[QStringLiteral("title")] == QStringLiteral("Draft work");
            pulls[i] = pull;
        }
        m_server.overrideReply("GET", "/repos/octo/app/pulls", CannedReply::json(200, pulls));
        const auto saved = awaitTask(KeychainStore::save(QString::fromLatin1(GitHubAuthService::kPATItem),
                                                         QString::fromLatin1(kToken)));
        QVERIFY2(saved.ok(), qPrintable(saved.errorText()));

        // Sessions: two in the working copy, one in a plain folder, one old one, one of Codex.
        m_beta = m_dir.filePath(QStringLiteral("beta"));
        QVERIFY(QDir().mkpath(m_beta));
        AgentHomeBuilder home(homeDirectory());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        home.addPrompt(QStringLiteral("alpha-1"), m_repo->path(), QStringLiteral("Fix the login page"),
                       now.addSecs(-90));
        home.addPrompt(QStringLiteral("alpha-2"), m_repo->path(), QStringLiteral("Write the release notes"),
                       now.addSecs(-3 * 3600));
        home.addPrompt(QStringLiteral("beta-1"), m_beta, QStringLiteral("Tidy the build"),
                       now.addSecs(-1800));
        home.addPrompt(QStringLiteral("beta-old"), m_beta, QStringLiteral("An old experiment"),
                       now.addDays(-10));
        home.writeRollout(now.addDays(-3).date(), QStringLiteral("rollout-cx.jsonl"),
                          {AgentHomeBuilder::sessionMetaLine(QStringLiteral("cx-1"), m_beta,
                                                             now.addDays(-3).toString(Qt::ISODate)),
                           AgentHomeBuilder::codexUserLine({QStringLiteral("hello codex")})},
                          now.addDays(-3));

        m_store = std::make_unique<MonitoredRepoStore>(m_dir.filePath(QStringLiteral("repos.sqlite")));
        QVERIFY(!m_store->open());
        MonitoredRepo linked;
        linked.owner = QStringLiteral("octo");
        linked.name = QStringLiteral("app");
        linked.localPath = m_repo->path();
        linked.normalizedRemote = QStringLiteral("github.com/octo/app");
        QVERIFY(!m_store->insert(linked));

        m_coordinator = std::make_unique<MenuBarViewModel>();
        const GitHubEndpoints endpoints{m_server.url(), m_server.url()};
        m_coordinator->gitHubAuthService()->setEndpoints(endpoints);
        m_coordinator->gitHubService()->setEndpoints(endpoints);
        m_coordinator->settings()->setProviderMode(ProviderMode::both);
        m_coordinator->settings()->setProviderFilter(Provider::claude);
        QSignalSpy started(m_coordinator.get(), &MenuBarViewModel::servicesStarted);
        m_coordinator->startServices(m_store.get());
        QVERIFY(started.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!m_coordinator->filteredSessions().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_coordinator->linker()->openPRs(m_repo->path()).isEmpty() &&
                                     m_coordinator->linker()->projectLinks().value(m_repo->path()).branch,
                                 20000);

        m_analytics = std::make_unique<AnalyticsClient>(QUrl(QStringLiteral("http://127.0.0.1:9/signals")));
        m_analytics->configure(QStringLiteral("11111111-2222-3333-4444-555555555555"));
        m_analytics->setTransport([this](const QUrl&, const QByteArray& body) { m_sent.append(body); });
        m_popover = std::make_unique<MenuBarPopover>(
            m_coordinator.get(), [this](const QString& id) { m_opened.append(id); }, m_analytics.get());
    }

    void init() {
        m_opened.clear();
        m_coordinator->settings()->setProviderMode(ProviderMode::both);
        m_coordinator->settings()->setProviderFilter(Provider::claude);
        m_coordinator->setSelectedProject(std::nullopt);
        m_coordinator->settings()->setResumeInBoard(true);
        m_coordinator->settings()->setShowProjectIcons(true);
        m_coordinator->setPendingReminderTarget(std::nullopt);
        m_coordinator->setPendingResumeSessionID(std::nullopt);
        openPopover();
    }

    void cleanup() { m_popover->hide(); }

    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_popover.reset();
        m_coordinator.reset();
    }

    void theHeaderCountsEveryProjectAndSwitchesProvider() {
        PopoverHeaderView* header = m_popover->header();
        QCOMPARE(header->countLabel()->text(), QStringLiteral("3 sessions"));
        ProviderBadge* badge = header->badge();
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->accessibleName(), QStringLiteral("Showing Claude sessions"));
        QCOMPARE(badge->accessibleDescription(), QStringLiteral("Tap to switch to Codex"));
        QCOMPARE(badge->toolTip(), QStringLiteral("Switch to Codex"));

        // A project chosen narrows the list, not the count.
        m_coordinator->setSelectedProject(projectAt(m_beta));
        QCOMPARE(titles(m_popover->sessions()), QStringList{"beta-1"});
        QCOMPARE(header->countLabel()->text(), QStringLiteral("3 sessions"));

        QTest::mouseClick(badge, Qt::LeftButton);
        QCOMPARE(m_coordinator->settings()->providerFilter(), Provider::codex);
        QCOMPARE(badge->accessibleName(), QStringLiteral("Showing Codex sessions"));
        QCOMPARE(badge->toolTip(), QStringLiteral("Switch to Claude"));
        // The only Codex session is three days old: nothing in the last 24 hours.
        QCOMPARE(header->countLabel()->text(), QStringLiteral("0 sessions"));
        QVERIFY(m_popover->emptyState()->isVisible());
        QVERIFY(!m_popover->list()->isVisible());
        QCOMPARE(m_popover->emptyState()->title(), QStringLiteral("No Codex sessions detected"));
        QCOMPARE(m_popover->emptyState()->description(),
                 QStringLiteral("Start a Codex session and it will appear here."));
        QTest::mouseClick(badge, Qt::LeftButton);
        QCOMPARE(m_coordinator->settings()->providerFilter(), Provider::claude);

        m_coordinator->settings()->setProviderMode(ProviderMode::claude);
        QVERIFY(!badge->isVisible());
    }

    void allTimeBringsOlderSessionsAndAnyChoiceRefreshes() {
        QComboBox* period = m_popover->header()->recencyPicker();
        QCOMPARE(period->accessibleName(), QStringLiteral("Session period"));
        QStringList labels;
        for (int i = 0; i < period->count(); ++i)
            labels << period->itemText(i);
        QCOMPARE(labels,
                 (QStringList{"Last 24 hours", "Last week", "Last 2 weeks", "Last month", "All time"}));
        QCOMPARE(period->currentText(), QStringLiteral("Last 24 hours"));

        SessionMonitor* monitor = m_coordinator->sessionMonitor();
        QSignalSpy applied(monitor, &SessionMonitor::refreshApplied);
        // The period already shown, chosen again, still refreshes.
        emit period->activated(period->currentIndex());
        QVERIFY(applied.wait(10000));

        emit period->activated(period->findText(QStringLiteral("All time")));
        QTRY_COMPARE_WITH_TIMEOUT(m_popover->header()->countLabel()->text(), QStringLiteral("4 sessions"),
                                  10000);
        QVERIFY(titles(m_popover->sessions()).contains(QStringLiteral("beta-old")));
        QCOMPARE(titles(m_popover->sessions()).last(), QStringLiteral("beta-old"));
        emit period->activated(period->findText(QStringLiteral("Last 24 hours")));
        QTRY_COMPARE_WITH_TIMEOUT(m_popover->header()->countLabel()->text(), QStringLiteral("3 sessions"),
                                  10000);
    }

    void pillsNarrowTheList() {
        ProjectPillsView* pills = m_popover->pills();
        const QString alphaIcon = projectIcon(m_repo->path(), *m_coordinator->preferences());
        const QString betaIcon = projectIcon(m_beta, *m_coordinator->preferences());
        const QString alphaName = QFileInfo(m_repo->path()).fileName().toUpper();
        QStringList shown;
        for (PillButton* pill : pills->pills())
            shown << pill->title();
        // Projects in the monitor's order (by folder name).
        QStringList expected{QStringLiteral("All"),
                             alphaIcon + QLatin1Char(' ') + alphaName + QStringLiteral(" 2"),
                             betaIcon + QStringLiteral(" BETA 1")};
        if (alphaName > QStringLiteral("BETA"))
            expected.swapItemsAt(1, 2);
        QCOMPARE(shown, expected);
        QVERIFY(pills->pills().first()->isSelected());
        QVERIFY(!m_popover->card()->isVisible());

        PillButton* beta = named<PillButton>(pills, betaIcon + QStringLiteral(" BETA 1"));
        QTest::mouseClick(beta, Qt::LeftButton);
        QVERIFY(beta->isSelected());
        QVERIFY(!pills->pills().first()->isSelected());
        QCOMPARE(titles(m_popover->sessions()), QStringList{"beta-1"});
        QVERIFY(m_popover->card()->isVisible());
        // One project listed: rows show no icon.
        QVERIFY(!m_popover->sessions()->row(0).icon);
        QTest::mouseClick(beta, Qt::LeftButton); // the selected pill again: all projects
        QVERIFY(!m_coordinator->selectedProject());
        QVERIFY(pills->pills().first()->isSelected());
        QCOMPARE(m_popover->sessions()->rowCount(), 3);
        QCOMPARE(m_popover->sessions()->row(0).icon, std::optional(alphaIcon));

        m_coordinator->settings()->setShowProjectIcons(false);
        QVERIFY(named<PillButton>(pills, QStringLiteral("BETA 1")));
        QVERIFY(!m_popover->sessions()->row(0).icon);
    }

    void hoverShowsTheButtonsAndSurvivesARefresh() {
        SessionListView* list = m_popover->list();
        QCOMPARE(titles(m_popover->sessions()), (QStringList{"alpha-1", "beta-1", "alpha-2"}));
        QCOMPARE(m_popover->sessions()->index(0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Fix the login page"));
        QVERIFY(m_popover->sessions()
                    ->index(0)
                    .data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .endsWith(QStringLiteral(", 1m")));
        const QRect second = list->rowRect(QStringLiteral("beta-1"));
        hoverRow(QStringLiteral("beta-1"));
        QPushButton* resume = named<QPushButton>(list->viewport(), QStringLiteral("Resume"));
        QVERIFY(resume);
        QCOMPARE(resume->toolTip(), QStringLiteral("Resume session"));
        QToolButton* dismiss = named<QToolButton>(list->viewport(), QStringLiteral("Dismiss"));
        QVERIFY(dismiss);
        QCOMPARE(dismiss->toolTip(), QStringLiteral("Dismiss session"));
        QVERIFY(second.contains(resume->mapTo(list->viewport(), resume->rect().center())));

        // A refresh that changes nothing touches no row; one that renames another row touches
        // that row only, and the hover stays where it was.
        QSignalSpy changed(m_popover->sessions(), &QAbstractItemModel::dataChanged);
        QSignalSpy moved(m_popover->sessions(), &QAbstractItemModel::rowsMoved);
        waitForRefresh();
        QCOMPARE(changed.size(), 0);
        const AgentSession first = m_popover->sessions()->row(0).session;
        m_coordinator->renameSession(first, QStringLiteral("Login work"));
        QTRY_COMPARE(m_popover->sessions()->row(0).title, QStringLiteral("Login work"));
        QCOMPARE(moved.size(), 0);
        for (const QList<QVariant>& args : changed)
            QCOMPARE(args.at(0).toModelIndex().row(), 0);
        QCOMPARE(list->hoveredKey(), QStringLiteral("beta-1"));
        QVERIFY(named<QPushButton>(list->viewport(), QStringLiteral("Resume")));
        m_coordinator->renameSession(m_popover->sessions()->row(0).session, QString());

        // Off the list: no row is hovered.
        QTest::mouseMove(m_popover->header(), QPoint(5, 5));
        QTRY_VERIFY(list->hoveredKey().isEmpty());
        QVERIFY(!named<QPushButton>(list->viewport(), QStringLiteral("Resume")));
    }

    void aClosedPopoverCatchesUpWhenItOpens() {
        m_popover->hide();
        const AgentSession beta = *m_coordinator->session(QStringLiteral("beta-1"));
        m_coordinator->renameSession(beta, QStringLiteral("Named while closed"));
        m_coordinator->sessionMonitor()->dismissSession(QStringLiteral("claude:alpha-2"));
        QTRY_VERIFY(!m_coordinator->sessionMonitor()->dismissedSessions().isEmpty());
        openPopover();
        QCOMPARE(titles(m_popover->sessions()), (QStringList{"alpha-1", "beta-1"}));
        QCOMPARE(m_popover->sessions()->row(1).title, QStringLiteral("Named while closed"));
        QCOMPARE(m_popover->header()->countLabel()->text(), QStringLiteral("2 sessions"));
        m_coordinator->renameSession(*m_coordinator->session(QStringLiteral("beta-1")), QString());
        m_coordinator->sessionMonitor()->undismissSession(QStringLiteral("claude:alpha-2"));
        QTRY_COMPARE(m_popover->sessions()->rowCount(), 3);
    }

    void dismissFromTheHoverButtonIsStored() {
        SessionListView* list = m_popover->list();
        hoverRow(QStringLiteral("beta-1"));
        QTest::mouseClick(named<QToolButton>(list->viewport(), QStringLiteral("Dismiss")), Qt::LeftButton);
        QTRY_VERIFY(!titles(m_popover->sessions()).contains(QStringLiteral("beta-1")));
        QVERIFY(preferencesFile(m_coordinator.get())
                    .value(QStringLiteral("dismissedSessionIds"))
                    .toArray()
                    .contains(QStringLiteral("claude:beta-1")));
        m_coordinator->sessionMonitor()->undismissSession(QStringLiteral("claude:beta-1"));
        QTRY_VERIFY(titles(m_popover->sessions()).contains(QStringLiteral("beta-1")));
    }

    void renameInAPanelInsideThePopover_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: no custom name
        QTest::newRow("trimmed") << "  Release notes  "
                                 << "Release notes";
        QTest::newRow("blank removes the name") << "   "
                                                << "";
    }
    void renameInAPanelInsideThePopover() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        m_coordinator->renameSession(*m_coordinator->session(QStringLiteral("alpha-2")),
                                     QStringLiteral("Old name"));
        QMenu* menu =
            m_popover->showSessionMenu(QStringLiteral("alpha-2"), m_popover->mapToGlobal(QPoint(40, 200)));
        QVERIFY(menu && menu->isVisible());
        menuItem(menu, QStringLiteral("Rename…"))->trigger();
        auto* panel = qobject_cast<RenamePanel*>(m_popover->panel());
        QVERIFY(panel && panel->isVisible());
        QVERIFY(m_popover->isVisible());
        QLineEdit* field = panel->field();
        QCOMPARE(field->placeholderText(), QStringLiteral("Session name"));
        QCOMPARE(field->text(), QStringLiteral("Old name"));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!m_popover->panel());
        const QJsonObject names =
            preferencesFile(m_coordinator.get()).value(QStringLiteral("sessionCustomNames")).toObject();
        QCOMPARE(names.value(QStringLiteral("claude:alpha-2")).toString(), stored);
        if (stored.isEmpty())
            QVERIFY(!names.contains(QStringLiteral("claude:alpha-2")));
        const int row = m_popover->sessions()->rowOf(QStringLiteral("alpha-2"));
        QTRY_COMPARE(m_popover->sessions()->row(row).title,
                     stored.isEmpty() ? QStringLiteral("Write the release notes") : stored);
    }

    void escapeClosesOnlyThePanel() {
        m_popover->beginRename(*m_coordinator->session(QStringLiteral("alpha-1")));
        PopoverPanel* panel = m_popover->panel();
        QVERIFY(panel);
        QTest::keyClicks(panel->field(), QStringLiteral("never stored"));
        QTest::keyClick(panel->field(), Qt::Key_Escape);
        QVERIFY(!m_popover->panel());
        QVERIFY(m_popover->isVisible());
        QVERIFY(!preferencesFile(m_coordinator.get())
                     .value(QStringLiteral("sessionCustomNames"))
                     .toObject()
                     .contains(QStringLiteral("claude:alpha-1")));
        QTest::keyClick(m_popover.get(), Qt::Key_Escape);
        QVERIFY(!m_popover->isVisible());
    }

    void remindLaterIsScheduledOnDisk_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("seconds");
        QTest::newRow("nothing stored") << QVariant() << "Remind Me (15m)" << 900;
        QTest::newRow("an hour") << QVariant(60) << "Remind Me (1h)" << 3600;
    }
    void remindLaterIsScheduledOnDisk() {
        QFETCH(QVariant, stored);
        QFETCH(QString, item);
        QFETCH(int, seconds);
        if (stored.isValid())
            m_coordinator->preferences()->setValue(QLatin1String(kSnoozeDurationKey), stored);
        else
            m_coordinator->preferences()->remove(QLatin1String(kSnoozeDurationKey));
        QMenu* menu =
            m_popover->showSessionMenu(QStringLiteral("alpha-1"), m_popover->mapToGlobal(QPoint(40, 200)));
        QAction* remind = menuItem(menu, item);
        QVERIFY(remind);
        const QDateTime before = QDateTime::currentDateTime();
        remind->trigger();
        QFile file(NotificationCenter::defaultPendingFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray pending = QJsonDocument::fromJson(file.readAll()).array();
        bool found = false;
        for (const QJsonValue& value : pending) {
            const QJsonObject request = value.toObject();
            if (!request.value(QStringLiteral("identifier"))
                     .toString()
                     .startsWith(QStringLiteral("reminder-session-alpha-1-")))
                continue;
            const qint64 due = request.value(QStringLiteral("fireDate")).toInteger();
            if (qAbs(due - before.addSecs(seconds).toMSecsSinceEpoch()) < 5000)
                found = true;
        }
        QVERIFY2(found, QJsonDocument(pending).toJson().constData());
        m_coordinator->preferences()->remove(QLatin1String(kSnoozeDurationKey));
    }

    void remindAtGoesThroughTheBoard() {
        QMenu* menu =
            m_popover->showSessionMenu(QStringLiteral("alpha-1"), m_popover->mapToGlobal(QPoint(40, 200)));
        menuItem(menu, QStringLiteral("Remind Me at…"))->trigger();
        const auto target = m_coordinator->pendingReminderTarget();
        QVERIFY(target && target->session());
        QCOMPARE(target->session()->id, QStringLiteral("alpha-1"));
        QCOMPARE(target->session()->title, QStringLiteral("Fix the login page"));
        QCOMPARE(target->session()->projectName, QFileInfo(m_repo->path()).fileName().toUpper());
        QCOMPARE(m_opened, QStringList{"quorvel-board"});
        QVERIFY(!m_popover->isVisible());
    }

    void resumeInTheBoardOrInATerminal() {
        SessionListView* list = m_popover->list();
        hoverRow(QStringLiteral("alpha-1"));
        QTest::mouseClick(named<QPushButton>(list->viewport(), QStringLiteral("Resume")), Qt::LeftButton);
        QCOMPARE(m_coordinator->pendingResumeSessionID(), QStringLiteral("claude:alpha-1"));
        QCOMPARE(m_opened, QStringList{"quorvel-board"});
        QVERIFY(!m_popover->isVisible());

        m_opened.clear();
        m_coordinator->setPendingResumeSessionID(std::nullopt);
        m_coordinator->settings()->setResumeInBoard(false);
        QFile::remove(m_record);
        openPopover();
        QMenu* menu =
            m_popover->showSessionMenu(QStringLiteral("beta-1"), m_popover->mapToGlobal(QPoint(40, 200)));
        menuItem(menu, QStringLiteral("Resume Session"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 10000);
        QCOMPARE(recorded(), (QStringList{QStringLiteral("dir=") + m_beta, "arg=--resume", "arg=beta-1"}));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!m_coordinator->pendingResumeSessionID());
    }

    void footerOpensWindowsAndClosesThePopover_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("window");
        QTest::newRow("board") << "Board"
                               << "Open Quorvel Board"
                               << "quorvel-board";
        QTest::newRow("settings") << "Settings"
                                  << "Open settings"
                                  << "settings";
    }
    void footerOpensWindowsAndClosesThePopover() {
        QFETCH(QString, button);
        QFETCH(QString, toolTip);
        QFETCH(QString, window);
        QAbstractButton* control = named(m_popover.get(), button);
        QVERIFY(control);
        QCOMPARE(control->toolTip(), toolTip);
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(m_opened, QStringList{window});
        QVERIFY(!m_popover->isVisible());
    }

    // A part that grows while the popover is open makes the popover taller, up to its greatest
    // height, so the session rows keep their room.
    void theHeightFollowsAPartThatGrowsWhileOpen() {
        m_coordinator->setSelectedProject(projectAt(m_repo->path()));
        ProjectDetailCard* card = m_popover->card();
        QVERIFY(card->isVisible());
        const int before = m_popover->height();
        const int listBefore = m_popover->list()->height();
        QVERIFY(before < 560);
        card->setMinimumHeight(card->height() + 40);
        QTRY_COMPARE(m_popover->height(), before + 40);
        QCOMPARE(m_popover->list()->height(), listBefore);
        card->setMinimumHeight(card->height() + 1000);
        QTRY_COMPARE(m_popover->height(), 600);
        card->setMinimumHeight(0);
        QTRY_COMPARE(m_popover->height(), before);
    }

    void theCardShowsTheBranchAndPullRequests() {
        m_coordinator->setSelectedProject(projectAt(m_repo->path()));
        ProjectDetailCard* card = m_popover->card();
        QVERIFY(card->isVisible());
        QCOMPARE(card->shownBranch(), std::optional(QStringLiteral("feat/1-fix-login")));
        QVERIFY(!card->workspaceTabs()->isVisible());
        const QList<PullRequestRow*> rows = card->pullRequestRows();
        QCOMPARE(rows.size(), 2);
        QMap<QString, QColor> labels;
        for (PullRequestRow* row : rows) {
            QCOMPARE(row->toolTip(), QStringLiteral("Open pull request on GitHub"));
            labels.insert(row->statusLabel()->text(), row->statusLabel()->textColor());
        }
        const QString open = QStringLiteral("#%1 open").arg(m_firstPull);
        QVERIFY(labels.contains(open));
        QCOMPARE(labels.value(open), palette::color(ColorName::green, card->palette()));
        const auto draft = std::find_if(labels.keyBegin(), labels.keyEnd(), [](const QString& l) {
            return l.endsWith(QStringLiteral(" draft"));
        });
        QVERIFY(draft != labels.keyEnd());
        QCOMPARE(labels.value(*draft), palette::color(ColorName::secondary, card->palette()));

        m_urls.urls.clear();
        PullRequestRow* first = *std::find_if(rows.begin(), rows.end(), [&](PullRequestRow* r) {
            return r->pullRequest().number == m_firstPull;
        });
        QVERIFY(first->accessibleName().endsWith(QStringLiteral("Login <b>fix</b>")));
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(m_urls.urls,
                 QList<QUrl>{QUrl(QStringLiteral("https://github.com/octo/app/pull/%1").arg(m_firstPull))});
        QVERIFY(m_popover->isVisible());
    }

    void theCardsToolButtonsShowOnHoverAndReportAMissingTool() {
        m_coordinator->setSelectedProject(projectAt(m_repo->path()));
        m_coordinator->settings()->setGitToolPath(m_dir.filePath(QStringLiteral("no-such-git-client")));
        ProjectDetailCard* card = m_popover->card();
        QVERIFY(!named(card, QStringLiteral("gitk")));
        QTest::mouseMove(card, QPoint(card->width() / 2, 8));
        QTRY_VERIFY(card->isHovering());
        QAbstractButton* git = named(card, QStringLiteral("gitk"));
        QVERIFY(git);
        QCOMPARE(git->toolTip(), QStringLiteral("Open in gitk"));
        QAbstractButton* build = named(card, m_coordinator->settings()->buildToolName());
        QVERIFY(build);
        QCOMPARE(build->toolTip(), QStringLiteral("Open in ") + m_coordinator->settings()->buildToolName());
        QTest::mouseClick(git, Qt::LeftButton);
        QVERIFY(card->errorLabel()->isVisible());
        QVERIFY(card->errorLabel()->text().contains(QStringLiteral("no-such-git-client")));
        QVERIFY(!m_coordinator->launcher()->toolLaunchError()); // taken off the coordinator once shown
        m_coordinator->settings()->setGitToolPath(QString::fromLatin1(AppSettings::kDefaultGitToolPath));
        // Gone with the popover.
        m_popover->hide();
        openPopover();
        QVERIFY(!card->errorLabel()->isVisible());
    }

    void worktreeTabsAndPanelWaitOnTheFlag() {
        // A second checkout under the project's worktrees folder.
        const QString worktree = m_repo->path() + QStringLiteral("/.claude/worktrees/feature-x");
        QVERIFY(QDir().mkpath(worktree));
        waitForRefresh();
        QTRY_VERIFY(projectAt(m_repo->path()).workspaces.size() >= 2);
        m_coordinator->setSelectedProject(projectAt(m_repo->path()));
        ProjectDetailCard* card = m_popover->card();
        m_coordinator->setShowMenuBarWorktreeSheet(true);
        QVERIFY(!card->workspaceTabs()->isVisible());
        QVERIFY(!m_popover->panel()); // the flag is off

        // Offered only while Claude sessions are shown.
        m_coordinator->settings()->setProviderFilter(Provider::codex);
        m_coordinator->settings()->setShowExperimentalWorktrees(true);
        QVERIFY(!m_popover->panel());
        m_coordinator->settings()->setProviderFilter(Provider::claude);
        m_coordinator->setSelectedProject(projectAt(m_repo->path()));
        QVERIFY(card->workspaceTabs()->isVisible());
        auto* panel = qobject_cast<NewWorktreePanel*>(m_popover->panel());
        QVERIFY(panel);
        QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("worktree-project"))->text(),
                 QFileInfo(m_repo->path()).fileName().toUpper());
        QCOMPARE(panel->field()->placeholderText(), QStringLiteral("Worktree name (e.g. feature-auth)"));
        QVERIFY(!panel->defaultButton()->isEnabled());
        QTest::keyClicks(panel->field(), QStringLiteral("-x"));
        QVERIFY(panel->defaultButton()->isEnabled());
        QTest::keyClick(panel->field(), Qt::Key_Return);
        // Refused: the reason shows and the panel stays.
        QCOMPARE(m_popover->panel(), panel);
        QVERIFY(panel->errorLabel()->isVisible());
        QVERIFY(panel->errorLabel()->text().contains(QStringLiteral("\"-\"")));

        QFile::remove(m_record);
        panel->field()->clear();
        QTest::keyClicks(panel->field(), QStringLiteral("feature-auth"));
        QTest::mouseClick(panel->defaultButton(), Qt::LeftButton);
        QVERIFY(!m_popover->panel());
        QVERIFY(!m_coordinator->showMenuBarWorktreeSheet());
        QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 10000);
        QCOMPARE(recorded().first(), QStringLiteral("dir=") + m_repo->path());
        QVERIFY(recorded().contains(QStringLiteral("arg=feature-auth")));

        // Tabs narrow the list and report the choice.
        WorkspaceTab* tab = nullptr;
        for (WorkspaceTab* t : card->workspaceTabs()->tabs())
            if (t->workspaceID() == QLatin1String("feature-x"))
                tab = t;
        QVERIFY(tab);
        QTest::mouseClick(tab, Qt::LeftButton);
        QCOMPARE(m_coordinator->selectedMenuBarWorkspaceID(), QStringLiteral("feature-x"));
        QCOMPARE(m_popover->sessions()->rowCount(), 0);
        m_coordinator->settings()->setShowExperimentalWorktrees(false);
        QVERIFY(!card->workspaceTabs()->isVisible());
        QCOMPARE(m_popover->sessions()->rowCount(), 2);
        QDir(m_repo->path() + QStringLiteral("/.claude")).removeRecursively();
        waitForRefresh();
    }

    void placementOpeningAndTheUsagePanel() {
        QCOMPARE(m_popover->width(), 380);
        QVERIFY(m_popover->height() <= 600);
        const QRect available = m_popover->screen()->availableGeometry();
        QVERIFY(available.contains(m_popover->geometry()));
        QCOMPARE(m_popover->geometry(),
                 popover::placement(QRect(600, 0, 24, 24), QPoint(), m_popover->size(), available));

        const qsizetype sentBefore = m_sent.size();
        int panelHidden = 0;
        m_popover->setUsagePanelHider([&] { ++panelHidden; });
        m_popover->setUsageStrip(new QLabel(QStringLiteral("usage")));
        QVERIFY(m_popover->header()->usageStripPlace()->isVisible());
        m_coordinator->settings()->setProviderFilter(Provider::codex); // the strip leaves the header
        QVERIFY(!m_popover->header()->usageStripPlace()->isVisible());
        QCOMPARE(panelHidden, 1);
        m_coordinator->settings()->setProviderFilter(Provider::claude);

        // The tray click that closes the popup comes back as an activation: it does not reopen.
        m_popover->toggle(std::nullopt, QPoint(300, 300));
        QVERIFY(!m_popover->isVisible());
        QCOMPARE(panelHidden, 2);
        m_popover->toggle(std::nullopt, QPoint(300, 300));
        QVERIFY(!m_popover->isVisible());
        QTest::qWait(MenuBarPopover::kReopenGuardMs + 50);
        m_popover->toggle(std::nullopt, QPoint(300, 300));
        QVERIFY(m_popover->isVisible());
        QCOMPARE(m_sent.size(), sentBefore + 1);
        QVERIFY(m_sent.last().contains("MenuBar.Opened"));
        m_popover->setUsagePanelHider({});
        m_popover->setUsageStrip(nullptr);
    }
};

QUORVEL_TEST_MAIN(MenuBarPopoverTest)

} // namespace menu_bar_popover_test

#include "test_menu_bar_popover.moc"
