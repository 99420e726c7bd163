// What the tray popover decides apart from its widgets: where it opens, its texts, title styles,
// menu items, the project card's branch and pull-request labels, and the keyed list updates.
#include "model/SnoozeDuration.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestMain.h"
#include "views/common/KeyedListModel.h"
#include "views/common/PRStatusLabel.h"
#include "views/popover/PopoverLogic.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<QRect>)
Q_DECLARE_METATYPE(quorvel::ProviderMode)
Q_DECLARE_METATYPE(quorvel::Provider)

namespace popover_logic_test {

using namespace quorvel;
using namespace quorvel::popover;

struct Item {
    QString id;
    QString value;
    QString key() const { return id; }
    bool operator==(const Item&) const = default;
};

class ItemModel : public KeyedListModel<Item> {
public:
    using KeyedListModel::KeyedListModel;
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(row(index.row()).id) : QVariant();
    }
};

QList<Item> items(const QString& spec) {
    // "a b c" or "a=1 b=2": keys with optional values.
    QList<Item> list;
    for (const QString& part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        list.append({kv.at(0), kv.value(1)});
    }
    return list;
}

Project project(const QString& path, int sessions, QList<Workspace> workspaces = {}) {
    Project p;
    p.id = path;
    p.path = path;
    for (int i = 0; i < sessions; ++i) {
        AgentSession s;
        s.id = path + QString::number(i);
        p.sessions.append(s);
    }
    p.workspaces = std::move(workspaces);
    return p;
}

Workspace workspace(const QString& id, std::optional<QString> branch) {
    Workspace w;
    w.id = id;
    w.name = id;
    w.currentBranch = std::move(branch);
    return w;
}

class PopoverLogicTest : public QObject {
    Q_OBJECT
private slots:
    void placement_data() {
        QTest::addColumn<std::optional<QRect>>("anchor");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 24, 1920, 1056); // a top panel of 24
        const QSize popover(380, 500);
        // The icon in a top panel: under it, centred on it.
        QTest::newRow("top panel") << std::optional(QRect(1000, 0, 24, 24)) << QPoint() << popover
                                   << QRect(821, 28, 380, 500);
        // At the right edge: kept inside the screen.
        QTest::newRow("top panel, right edge")
            << std::optional(QRect(1890, 0, 24, 24)) << QPoint() << popover << QRect(1540, 28, 380, 500);
        // A bottom panel: above the icon.
        QTest::newRow("bottom panel")
            << std::optional(QRect(1000, 1056, 24, 24)) << QPoint() << popover << QRect(821, 552, 380, 500);
        // No icon geometry: the pointer stands for it.
        QTest::newRow("pointer, top")
            << std::optional<QRect>() << QPoint(300, 10) << popover << QRect(110, 24, 380, 500);
        QTest::newRow("pointer, bottom left")
            << std::optional<QRect>() << QPoint(5, 1070) << popover << QRect(0, 566, 380, 500);
        QTest::newRow("an empty anchor counts as none")
            << std::optional(QRect()) << QPoint(300, 1070) << popover << QRect(110, 566, 380, 500);
        // Taller than the room on either side: the side with more room, inside the screen.
        QTest::newRow("tall, middle") << std::optional(QRect(900, 500, 24, 24)) << QPoint() << QSize(380, 600)
                                      << QRect(721, 480, 380, 600);
    }
    void placement() {
        QFETCH(std::optional<QRect>, anchor);
        QFETCH(QPoint, pointer);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        const QRect available(0, 24, 1920, 1056);
        const QRect placed = popover::placement(anchor, pointer, size, available);
        QCOMPARE(placed, expected);
        QVERIFY(available.contains(placed));
    }

    void texts() {
        QCOMPARE(sessionCountText(0), QStringLiteral("0 sessions"));
        QCOMPARE(sessionCountText(1), QStringLiteral("1 sessions"));
        QCOMPARE(sessionCountText(1234), QStringLiteral("1234 sessions"));
        const ProviderBadgeLook claude = providerBadgeLook(Provider::claude);
        QCOMPARE(claude.text, QStringLiteral("Cl"));
        QCOMPARE(claude.tint, QColor::fromRgbF(0.85f, 0.47f, 0.34f));
        QCOMPARE(claude.accessibleName, QStringLiteral("Showing Claude sessions"));
        QCOMPARE(claude.accessibleHint, QStringLiteral("Tap to switch to Codex"));
        QCOMPARE(claude.toolTip, QStringLiteral("Switch to Codex"));
        const ProviderBadgeLook codex = providerBadgeLook(Provider::codex);
        QCOMPARE(codex.text, QStringLiteral("Cx"));
        QCOMPARE(codex.tint, QColor::fromRgbF(0.06f, 0.64f, 0.50f));
        QCOMPARE(codex.accessibleName, QStringLiteral("Showing Codex sessions"));
        QCOMPARE(codex.toolTip, QStringLiteral("Switch to Claude"));
    }

    void emptyStateName_data() {
        QTest::addColumn<ProviderMode>("mode");
        QTest::addColumn<Provider>("filter");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("both, Codex") << ProviderMode::both << Provider::codex << "No Codex sessions detected"
                                     << "Start a Codex session and it will appear here.";
        QTest::newRow("both, Claude")
            << ProviderMode::both << Provider::claude << "No Claude sessions detected"
            << "Start a Claude session and it will appear here.";
        QTest::newRow("Claude only") << ProviderMode::claude << Provider::claude
                                     << "No Claude Code sessions detected"
                                     << "Start a Claude Code session and it will appear here.";
        QTest::newRow("Codex only") << ProviderMode::codex << Provider::codex << "No Codex sessions detected"
                                    << "Start a Codex session and it will appear here.";
    }
    void emptyStateName() {
        QFETCH(ProviderMode, mode);
        QFETCH(Provider, filter);
        QFETCH(QString, title);
        QFETCH(QString, message);
        const QString name = emptyStateAgentName(mode, filter);
        QCOMPARE(emptyStateTitle(name), title);
        QCOMPARE(emptyStateMessage(name), message);
    }

    void pillTitles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::addColumn<QString>("title");
        QTest::newRow("icons off") << "/work/app" << 3 << std::optional<QString>() << "APP 3";
        QTest::newRow("icons on") << "/work/app" << 3 << std::optional<QString>(QStringLiteral("🚀"))
                                  << "🚀 APP 3";
        QTest::newRow("trailing slash, special casing")
            << "/work/straße/" << 12 << std::optional<QString>(QStringLiteral("🛠️"))
            << "🛠️ STRASSE 12";
    }
    void pillTitles() {
        QFETCH(QString, path);
        QFETCH(int, sessions);
        QFETCH(std::optional<QString>, icon);
        QFETCH(QString, title);
        QString folder = path;
        if (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        QCOMPARE(projectPillTitle(folder, sessions, icon), title);
    }

    void titleStyles_data() {
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("monospaced");
        QTest::addColumn<int>("color");
        QTest::newRow("custom name") << false << "Session about login" << false << false
                                     << int(ColorName::primary);
        QTest::newRow("generated text")
            << true << "fix the login page" << true << false << int(ColorName::secondary);
        QTest::newRow("identifier fallback")
            << true << "Session 0a1b2c3d…" << true << true << int(ColorName::tertiary);
    }
    void titleStyles() {
        QFETCH(bool, generated);
        QFETCH(QString, title);
        QFETCH(bool, italic);
        QFETCH(bool, monospaced);
        QFETCH(int, color);
        const TitleStyle style = sessionTitleStyle(generated, title);
        QCOMPARE(style.italic, italic);
        QCOMPARE(style.monospaced, monospaced);
        QCOMPARE(int(style.color), color);
    }

    void menuAndSnoozeLabels_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("item");
        QTest::newRow("none") << QVariant() << "Remind Me (15m)";
        QTest::newRow("5") << QVariant(5) << "Remind Me (5m)";
        QTest::newRow("30") << QVariant(30) << "Remind Me (30m)";
        QTest::newRow("60") << QVariant(60) << "Remind Me (1h)";
        QTest::newRow("7") << QVariant(7) << "Remind Me (15m)";
        QTest::newRow("text") << QVariant(QStringLiteral("60")) << "Remind Me (15m)";
    }
    void menuAndSnoozeLabels() {
        QFETCH(QVariant, stored);
        QFETCH(QString, item);
        const QList<MenuEntry> menu = sessionRowMenu(snoozeDurationFromStored(stored));
        using A = MenuEntry::Action;
        const QList<MenuEntry> expected{{A::resume, "Resume Session", "play.fill"},
                                        {A::rename, "Rename…", "pencil"},
                                        {A::divider, {}, {}},
                                        {A::remindLater, item, "bell"},
                                        {A::remindAt, "Remind Me at…", "calendar"},
                                        {A::divider, {}, {}},
                                        {A::dismiss, "Dismiss", "xmark.circle"}};
        QCOMPARE(menu, expected);
    }

    void reminderTarget() {
        AgentSession session;
        session.id = QStringLiteral("0a1b2c3d");
        session.projectPath = QStringLiteral("/work/my-app");
        const ReminderTarget target = sessionReminderTarget(session, QStringLiteral("Fix login"));
        QVERIFY(target.session());
        QCOMPARE(target.session()->title, QStringLiteral("Fix login"));
        QCOMPARE(target.session()->projectName, QStringLiteral("MY-APP"));
        QCOMPARE(target.session()->projectPath, QStringLiteral("/work/my-app"));
        QVERIFY(!target.session()->branch);
        QCOMPARE(target.id(), QStringLiteral("session-0a1b2c3d"));
    }

    void cardBranch_data() {
        QTest::addColumn<bool>("worktrees");
        QTest::addColumn<int>("workspaces");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<std::optional<QString>>("linkBranch");
        QTest::addColumn<std::optional<QString>>("expected");
        const auto none = std::optional<QString>();
        const auto link = std::optional<QString>(QStringLiteral("feat/1-login"));
        QTest::newRow("worktrees off: the link's") << false << 2 << "wt" << link << link;
        QTest::newRow("worktrees on: the workspace's")
            << true << 2 << "wt" << link << std::optional<QString>(QStringLiteral("wt-branch"));
        QTest::newRow("one workspace: the link's") << true << 1 << "main" << link << link;
        QTest::newRow("workspace without branch: the link's") << true << 3 << "bare" << link << link;
        QTest::newRow("unknown workspace: the link's") << true << 2 << "gone" << link << link;
        QTest::newRow("nothing known") << false << 1 << "main" << none << none;
        QTest::newRow("nothing but the workspace")
            << true << 2 << "main" << none << std::optional<QString>(QStringLiteral("main-branch"));
    }
    void cardBranch() {
        QFETCH(bool, worktrees);
        QFETCH(int, workspaces);
        QFETCH(QString, selected);
        QFETCH(std::optional<QString>, linkBranch);
        QFETCH(std::optional<QString>, expected);
        const QList<Workspace> all{workspace(QStringLiteral("main"), QStringLiteral("main-branch")),
                                   workspace(QStringLiteral("wt"), QStringLiteral("wt-branch")),
                                   workspace(QStringLiteral("bare"), std::nullopt)};
        const Project p = project(QStringLiteral("/work/app"), 1, all.first(workspaces));
        std::optional<ProjectLink> link;
        if (linkBranch) {
            link = ProjectLink{};
            link->branch = linkBranch;
        }
        QCOMPARE(popover::cardBranch(p, worktrees, selected, link), expected);
    }

    void pullRequestLabels_data() {
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("color");
        QTest::newRow("open") << false << false << "open"
                              << "#42 open" << int(ColorName::green);
        QTest::newRow("draft") << false << true << "open"
                               << "#42 draft" << int(ColorName::secondary);
        QTest::newRow("closed") << false << false << "closed"
                                << "#42 closed" << int(ColorName::red);
        QTest::newRow("merged beats draft") << true << true << "closed"
                                            << "#42 merged" << int(ColorName::purple);
    }
    void pullRequestLabels() {
        QFETCH(bool, merged);
        QFETCH(bool, draft);
        QFETCH(QString, state);
        QFETCH(QString, label);
        QFETCH(int, color);
        GitHubPR pull;
        pull.number = 42;
        pull.merged = merged;
        pull.draft = draft;
        pull.state = state;
        QCOMPARE(pullRequestLabel(pull), label);
        QCOMPARE(int(prStatusColor(pull.status())), color);
    }

    void keyedUpdates_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("changes");
        QTest::newRow("nothing changed") << "a=1 b=2 c=3"
                                         << "a=1 b=2 c=3" << 0 << 0 << 0 << 0;
        QTest::newRow("one value changed") << "a=1 b=2 c=3"
                                           << "a=1 b=9 c=3" << 0 << 0 << 0 << 1;
        QTest::newRow("one moved to the top") << "a b c d"
                                              << "d a b c" << 0 << 0 << 1 << 0;
        QTest::newRow("moved and changed") << "a b c=1"
                                           << "c=2 a b" << 0 << 0 << 1 << 1;
        QTest::newRow("removed runs") << "a b c d e f"
                                      << "a d" << 2 << 0 << 0 << 0;
        QTest::newRow("inserted runs") << "b e"
                                       << "a b c d e f" << 0 << 3 << 0 << 0;
        QTest::newRow("all replaced") << "a b c"
                                      << "x y" << 1 << 1 << 0 << 0;
        QTest::newRow("from empty") << ""
                                    << "a b" << 0 << 1 << 0 << 0;
        QTest::newRow("to empty") << "a b"
                                  << "" << 1 << 0 << 0 << 0;
        QTest::newRow("mixed") << "a b=1 c d"
                               << "e d b=2 f a" << 1 << 2 << 2 << 1;
    }
    void keyedUpdates() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, removes);
        QFETCH(int, inserts);
        QFETCH(int, moves);
        QFETCH(int, changes);
        ItemModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(items(before));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        // A persistent index follows its row.
        QPersistentModelIndex tracked;
        const QList<Item> next = items(after);
        if (model.rowCount() > 0)
            tracked = model.index(model.rowCount() - 1);
        const QString trackedKey = tracked.isValid() ? tracked.data().toString() : QString();
        model.setRows(next);
        QCOMPARE(model.rows(), next);
        QCOMPARE(removed.size(), removes);
        QCOMPARE(inserted.size(), inserts);
        QCOMPARE(moved.size(), moves);
        QCOMPARE(changed.size(), changes);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(layout.size(), 0);
        if (tracked.isValid())
            QCOMPARE(tracked.data().toString(), trackedKey);
    }
};

QUORVEL_TEST_MAIN(PopoverLogicTest)

} // namespace popover_logic_test

#include "test_popover_logic.moc"
