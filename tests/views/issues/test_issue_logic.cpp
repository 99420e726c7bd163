// The issue pane's plain logic: the filtered list, tokens and their storage, the empty state, the
// row menus, the sheet's save arguments and the label and milestone merges.
#include "support/TestMain.h"
#include "system/Preferences.h"
#include "views/issues/IssueActionItems.h"
#include "views/issues/IssueEditing.h"
#include "views/issues/IssueFilter.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace issue_logic_test {

using namespace quorvel;

GitHubIssue::Label label(const QString& name, const QString& color = QStringLiteral("0e8a16")) {
    return {std::nullopt, name, color};
}

GitHubIssue issue(qint64 id, const QString& title, std::optional<QString> milestone = {},
                  QStringList labels = {}, std::optional<QString> body = {}, QString state = "open") {
    GitHubIssue i;
    i.id = id;
    i.number = id;
    i.title = title;
    i.body = body;
    i.state = state;
    if (milestone)
        i.milestone = GitHubIssue::Milestone{id * 100, id, *milestone};
    for (const QString& name : labels)
        i.labels.append(label(name));
    return i;
}

PlanItem planItem(const QString& repo, qint64 number, PlanItemStatus status) {
    PlanItem item;
    item.repoFullName = repo;
    item.issueNumber = number;
    item.status = status;
    return item;
}

QList<qint64> ids(const QList<GitHubIssue>& issues) {
    QList<qint64> result;
    for (const GitHubIssue& i : issues)
        result.append(i.id);
    return result;
}

using Strings = QStringList;
using Ids = QList<qint64>;

class IssueLogicTest : public QObject {
    Q_OBJECT
private slots:
    void filteredList_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Strings>("milestones");
        QTest::addColumn<Strings>("labels");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("hasRepo");
        QTest::addColumn<Ids>("expected");
        QTest::addColumn<int>("todayCount");

        QTest::newRow("everything") << 0 << Strings{} << Strings{} << "" << false << true << Ids{1, 2, 3, 4}
                                    << 3;
        QTest::newRow("blank query matches all")
            << 0 << Strings{} << Strings{} << " \n\t " << false << true << Ids{1, 2, 3, 4} << 3;
        QTest::newRow("case and diacritics")
            << 0 << Strings{} << Strings{} << "CAFE" << false << true << Ids{1} << 3;
        QTest::newRow("body matches")
            << 0 << Strings{} << Strings{} << "stack trace" << false << true << Ids{2} << 3;
        QTest::newRow("no body, no title hit")
            << 0 << Strings{} << Strings{} << "nothing" << false << true << Ids{} << 3;
        QTest::newRow("milestone hides issues without one")
            << 0 << Strings{"v1"} << Strings{} << "" << false << true << Ids{1, 3} << 3;
        QTest::newRow("labels any-of")
            << 0 << Strings{} << Strings{"backend", "ui"} << "" << false << true << Ids{1, 2, 3} << 3;
        QTest::newRow("labels and milestone all-of")
            << 0 << Strings{"v1"} << Strings{"backend", "ui"} << "" << false << true << Ids{1, 3} << 3;
        QTest::newRow("label case matters")
            << 0 << Strings{} << Strings{"UI"} << "" << false << true << Ids{} << 3;
        QTest::newRow("today skips achieved and other repos")
            << 0 << Strings{} << Strings{} << "" << true << true << Ids{2} << 3;
        QTest::newRow("today without repository")
            << 0 << Strings{} << Strings{} << "" << true << false << Ids{1, 2, 3, 4} << 0;
        QTest::newRow("closed tab reads closed list")
            << 1 << Strings{} << Strings{} << "" << false << true << Ids{9} << 3;
    }

    void filteredList() {
        QFETCH(int, tab);
        QFETCH(Strings, milestones);
        QFETCH(Strings, labels);
        QFETCH(QString, query);
        QFETCH(bool, today);
        QFETCH(bool, hasRepo);
        QFETCH(Ids, expected);
        QFETCH(int, todayCount);
        const QList<GitHubIssue> open{
            issue(1, "Café menu", "v1", {"ui"}),
            issue(2, "Crash", std::nullopt, {"backend"}, "A stack trace here"),
            issue(3, "Login", "v1", {"ui", "backend"}),
            issue(4, "Docs"),
        };
        const QList<GitHubIssue> closed{issue(9, "Old", "  v0 ", {"z"}, {}, "closed")};
        const QList<PlanItem> plan{planItem("octo/app", 1, PlanItemStatus::achieved),
                                   planItem("octo/app", 2, PlanItemStatus::focused),
                                   planItem("octo/app", 3, PlanItemStatus::achieved),
                                   planItem("other/repo", 4, PlanItemStatus::focused)};
        const auto repo = hasRepo ? std::optional<QString>("octo/app") : std::nullopt;
        const QSet<QString> m(milestones.begin(), milestones.end());
        const QSet<QString> l(labels.begin(), labels.end());
        IssueTextIndex index;
        index.rebuild(open, closed);
        // With and without the precomputed folds: the same result.
        for (const IssueTextIndex* idx : std::initializer_list<const IssueTextIndex*>{nullptr, &index}) {
            const IssueListResult result = filteredIssues(tab ? IssueTab::closed : IssueTab::open, open,
                                                          closed, m, l, query, today, repo, plan, idx);
            QCOMPARE(ids(result.issues), expected);
            QCOMPARE(result.issueIDs, QSet<qint64>(expected.begin(), expected.end()));
            QCOMPARE(result.todayCount, todayCount);
        }
    }

    void menuListsAreTrimmedUnitedAndSortedByCodePoint() {
        const QList<GitHubIssue> open{issue(1, "a", " zeta ", {"ui", "Zed"}),
                                      issue(2, "b", "  ", {"ui", " "}),
                                      issue(3, "c", "Alpha", {"\U0001F600"})};
        const IssueListResult result = filteredIssues(IssueTab::open, open, {}, {"gone"}, {"picked"}, "",
                                                      false, QStringLiteral("o/r"), {});
        QCOMPARE(result.milestoneTitles, (QStringList{"Alpha", "gone", "zeta"}));
        // Upper case before lower case; a character beyond the basic plane after every basic one
        // (UTF-16 order would put it before U+FFxx, code points do not).
        QCOMPARE(result.labelNames, (QStringList{"Zed", "picked", "ui", "\U0001F600"}));
        QStringList s{"\U0001F600", "\uFF41"};
        sortByCodePoints(s);
        QCOMPARE(s, (QStringList{"\uFF41", "\U0001F600"}));
    }

    void tokens() {
        IssueFilterState state;
        QList<IssueFilterToken> recents;
        const IssueFilterToken ui{IssueFilterToken::Kind::label, "ui"};
        const IssueFilterToken v1{IssueFilterToken::Kind::milestone, "v1"};
        QCOMPARE(ui.id(), QStringLiteral("label:ui"));
        toggleFilterToken(state, recents, ui);
        toggleFilterToken(state, recents, v1);
        QCOMPARE(recents, (QList<IssueFilterToken>{v1, ui}));
        toggleFilterToken(state, recents, ui); // off: recents untouched
        QCOMPARE(recents, (QList<IssueFilterToken>{v1, ui}));
        QVERIFY(!isFilterTokenSelected(state, ui));
        toggleFilterToken(state, recents, ui); // on again: to the front, no duplicate
        QCOMPARE(recents, (QList<IssueFilterToken>{ui, v1}));
        removeFilterToken(state, ui);
        QCOMPARE(recents, (QList<IssueFilterToken>{ui, v1}));
        // The cap keeps 20, the oldest goes.
        for (int i = 0; i < 21; ++i)
            recents = recordRecentFilterToken(recents, {IssueFilterToken::Kind::label, QString::number(i)});
        QCOMPARE(recents.size(), 20);
        QCOMPARE(recents.first().value, QStringLiteral("20"));
        QCOMPARE(recents.last().value, QStringLiteral("1"));

        state.selectedLabels = {"b", "B"};
        state.selectedMilestones = {"m"};
        QCOMPARE(activeFilterTokens(state), (QList<IssueFilterToken>{{IssueFilterToken::Kind::milestone, "m"},
                                                                     {IssueFilterToken::Kind::label, "B"},
                                                                     {IssueFilterToken::Kind::label, "b"}}));
        state.todayFilterActive = true;
        clearActiveFilters(state);
        QVERIFY(!hasActiveFilters(state));
        QVERIFY(state.todayFilterActive);
        state.filterQuery = " \n ";
        QVERIFY(!hasActiveFilters(state));
        state.filterQuery = "x";
        QVERIFY(hasActiveFilters(state));
        clearAllFilters(state);
        QVERIFY(!state.todayFilterActive && state.filterQuery.isEmpty());
    }

    // Canonically equivalent spellings (a precomposed "é", or "e" and a combining accent) are one
    // token: chosen once, recent once, one menu entry, matching issues spelled either way.
    void canonicallyEquivalentTokensAreOne() {
        const QString composed = QStringLiteral("caf\u00e9");
        const QString decomposed = QStringLiteral("cafe\u0301");
        QVERIFY(composed != decomposed);
        using K = IssueFilterToken::Kind;
        IssueFilterState state;
        QList<IssueFilterToken> recents;
        toggleFilterToken(state, recents, {K::label, composed});
        QVERIFY(isFilterTokenSelected(state, {K::label, decomposed}));
        toggleFilterToken(state, recents, {K::label, decomposed}); // the same token: off
        QVERIFY(state.selectedLabels.isEmpty());
        toggleFilterToken(state, recents, {K::label, decomposed});
        toggleFilterToken(state, recents, {K::milestone, decomposed});
        QCOMPARE(recents.size(), 2);
        QCOMPARE(state.selectedLabels.size(), 1);
        recents = recordRecentFilterToken(recents, {K::label, composed});
        QCOMPARE(recents.size(), 2);

        const QList<GitHubIssue> open{issue(1, "One", composed, {decomposed}),
                                      issue(2, "Two", decomposed, {composed}),
                                      issue(3, "Three", "other", {"other"})};
        const IssueListResult result =
            filteredIssues(IssueTab::open, open, {}, state.selectedMilestones, state.selectedLabels,
                           QString(), false, QStringLiteral("octo/app"), {}, nullptr);
        QCOMPARE(ids(result.issues), (Ids{1, 2}));
        QCOMPARE(result.labelNames.count(composed) + result.labelNames.count(decomposed), 1);
        QCOMPARE(result.milestoneTitles.count(composed) + result.milestoneTitles.count(decomposed), 1);
        removeFilterToken(state, {K::label, composed});
        QVERIFY(state.selectedLabels.isEmpty());
    }

    void storedTokens_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("good") << QVariant(
                                     R"([{"kind":"label","value":"ui"},{"kind":"milestone","value":"v1"}])")
                              << 2;
        QTest::newRow("bad kind") << QVariant(
                                         R"([{"kind":"label","value":"ui"},{"kind":"author","value":"x"}])")
                                  << 0;
        QTest::newRow("missing key") << QVariant(R"([{"kind":"label"}])") << 0;
        QTest::newRow("not json") << QVariant("[{") << 0;
        QTest::newRow("nothing") << QVariant() << 0;
        // Stored as-is, without de-duplication or cap.
        QTest::newRow("duplicates kept")
            << QVariant(R"([{"kind":"label","value":"a"},{"kind":"label","value":"a"}])") << 2;
    }

    void storedTokens() {
        QFETCH(QVariant, stored);
        QFETCH(int, count);
        QCOMPARE(decodeRecentFilterTokens(stored).size(), count);
    }

    void tokensRoundTripThroughThePreferencesFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.json");
        const QList<IssueFilterToken> tokens{{IssueFilterToken::Kind::label, "ü \"quoted\""},
                                             {IssueFilterToken::Kind::milestone, "v1"}};
        {
            Preferences prefs(file);
            saveRecentFilterTokens(prefs, tokens);
            prefs.sync();
        }
        Preferences again(file);
        QCOMPARE(loadRecentFilterTokens(again), tokens);
        // The stored value is the JSON array itself.
        const QJsonDocument doc =
            QJsonDocument::fromJson(again.value(QString::fromLatin1(kRecentFilterTokensKey)).toByteArray());
        QVERIFY(doc.isArray());
        QCOMPARE(doc.array().at(1).toObject().value("kind").toString(), QStringLiteral("milestone"));
    }

    void emptyState_data() {
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("filters");
        QTest::addColumn<bool>("repo");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("no project wins") << false << true << false << false << 0 << "No Project Selected"
                                         << "folder.badge.questionmark";
        QTest::newRow("filters before repository")
            << true << true << false << false << 1 << "No Matching Issues"
            << "checkmark.circle";
        QTest::newRow("no repository") << true << false << false << true << 0 << "No Repository Linked"
                                       << "link.badge.plus";
        QTest::newRow("not connected") << true << false << true << false << 0 << "GitHub Not Connected"
                                       << "person.crop.circle.badge.exclamationmark";
        QTest::newRow("empty open") << true << false << true << true << 0 << "No Open Issues"
                                    << "smallcircle.filled.circle";
        QTest::newRow("empty closed") << true << false << true << true << 1 << "No Closed Issues"
                                      << "checkmark.circle";
    }

    void emptyState() {
        QFETCH(bool, project);
        QFETCH(bool, filters);
        QFETCH(bool, repo);
        QFETCH(bool, connected);
        QFETCH(int, tab);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        const EmptyStateText text = emptyStateText(inspectorEmptyState(project, filters, repo, connected),
                                                   tab ? IssueTab::closed : IssueTab::open);
        QCOMPARE(text.title, title);
        QCOMPARE(text.symbol, symbol);
    }

    void menus_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("link"); // "", "none", "session", "branch", "both"
        QTest::addColumn<QString>("body");
        QTest::addColumn<Strings>("popover");
        QTest::newRow("open, no link")
            << "open"
            << ""
            << "text" << Strings{"Start Session", "Start Isolated Session", "Create Branch", "Edit Issue",
                                 "Close Issue",   "Copy Description",       "Open on GitHub"};
        QTest::newRow("closed, no link") << "closed"
                                         << ""
                                         << "" << Strings{"Edit Issue", "Reopen Issue", "Open on GitHub"};
        QTest::newRow("closed, session and branch")
            << "closed"
            << "both"
            << " \n "
            << Strings{"Go to Session", "Switch to Branch", "Edit Issue", "Reopen Issue", "Open on GitHub"};
        QTest::newRow("open, branch only")
            << "open"
            << "branch"
            << "" << Strings{"Start Session", "Start Isolated Session", "Switch to Branch", "Edit Issue",
                             "Close Issue",   "Open on GitHub"};
        QTest::newRow("open, empty link") << "open"
                                          << "none"
                                          << ""
                                          << Strings{"Start Session", "Start Isolated Session", "Edit Issue",
                                                     "Close Issue", "Open on GitHub"};
        QTest::newRow("unknown state, session")
            << "locked"
            << "session"
            << "" << Strings{"Go to Session", "Edit Issue", "Open on GitHub"};
    }

    void menus() {
        QFETCH(QString, state);
        QFETCH(QString, link);
        QFETCH(QString, body);
        QFETCH(Strings, popover);
        GitHubIssue i =
            issue(1, "T", {}, {}, body.isEmpty() ? std::nullopt : std::optional<QString>(body), state);
        std::optional<IssueWorkLink> workLink;
        if (!link.isEmpty()) {
            workLink = IssueWorkLink{};
            if (link == "session" || link == "both")
                workLink->sessionID = "claude:abc";
            if (link == "branch" || link == "both")
                workLink->branchName = "feat/1-t";
        }
        Strings popTitles;
        for (const IssueActionItem& item : issuePopoverItems(i, workLink)) {
            QVERIFY(!item.isDivider());
            popTitles.append(item.title);
        }
        QCOMPARE(popTitles, popover);
        // The context menu: the work group, a divider, the same middle, reminders, GitHub.
        Strings menu;
        for (const IssueActionItem& item : issueContextMenuItems(i, workLink, SnoozeDuration::oneHour))
            menu.append(item.isDivider() ? QStringLiteral("-") : item.title);
        Strings expected = popover;
        expected.removeLast();
        const int workCount = issueWorkGroup(i, workLink).size();
        expected.insert(workCount, "-");
        expected << "-"
                 << "Remind Me (1h)"
                 << "Remind Me at…"
                 << "-"
                 << "Open on GitHub";
        QCOMPARE(menu, expected);
    }

    void saveArguments_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<Strings>("labels");
        QTest::addColumn<qint64>("milestone"); // 0: none
        QTest::addColumn<QString>("expected");
        // The issue: title "Fix", body "Old text", milestone 3, labels ui, bug.
        QTest::newRow("nothing changed") << "  Fix "
                                         << " Old text\n"
                                         << Strings{"bug", "ui"} << qint64(3) << "{}";
        QTest::newRow("title only") << "Fix it"
                                    << "Old text" << Strings{"bug", "ui"} << qint64(3)
                                    << R"({"title":"Fix it"})";
        QTest::newRow("description cleared") << "Fix"
                                             << "  " << Strings{"bug", "ui"} << qint64(3) << R"({"body":""})";
        QTest::newRow("all labels removed") << "Fix"
                                            << "Old text" << Strings{} << qint64(3) << R"({"labels":[]})";
        QTest::newRow("milestone cleared")
            << "Fix"
            << "Old text" << Strings{"bug", "ui"} << qint64(0) << R"({"clear":true})";
        QTest::newRow("milestone switched")
            << "Fix"
            << "Old text" << Strings{"bug", "ui"} << qint64(4) << R"({"milestone":4})";
    }

    void saveArguments() {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(Strings, labels);
        QFETCH(qint64, milestone);
        QFETCH(QString, expected);
        const GitHubIssue original = issue(3, "Fix", "v3", {"ui", "bug"}, "Old text");
        IssueDraft draft{title, body, milestone ? std::optional<qint64>(milestone) : std::nullopt,
                         QSet<QString>(labels.begin(), labels.end())};
        const IssueSaveArguments args = editSaveArguments(draft, original);
        QJsonObject got;
        if (args.title)
            got["title"] = *args.title;
        if (args.body)
            got["body"] = *args.body;
        if (args.labels)
            got["labels"] = QJsonArray::fromStringList(*args.labels);
        if (args.milestone)
            got["milestone"] = *args.milestone;
        if (args.clearMilestone)
            got["clear"] = true;
        QCOMPARE(got, QJsonDocument::fromJson(expected.toUtf8()).object());
        QCOMPARE(draftHasChanges(draft, original), expected != "{}");
    }

    void createArgumentsLeaveEmptyFieldsOut() {
        const IssueSaveArguments args = createSaveArguments({" New ", " \n ", {}, {}}, "octo/app");
        QCOMPARE(args.title, std::optional<QString>("New"));
        QVERIFY(!args.body && !args.labels && !args.milestone && !args.clearMilestone);
        QCOMPARE(args.repoFullName, std::optional<QString>("octo/app"));
        // A stored title with blanks around it counts as changed at once.
        QVERIFY(draftHasChanges(draftFromIssue(issue(1, " padded ")), issue(1, " padded ")));
    }

    void labelMerges() {
        LabelSelection s{{label("a"), label("b"), label("c")}, {"a"}};
        mergeCreatedLabel(s, label("b", "ffffff")); // listed: no second row, but chosen
        QCOMPARE(s.labels.size(), 3);
        QCOMPARE(s.selected, (QSet<QString>{"a", "b"}));
        mergeUpdatedLabel(s, "a", label("A2")); // chosen rename moves the choice
        QCOMPARE(s.labels.first().name, QStringLiteral("A2"));
        QCOMPARE(s.selected, (QSet<QString>{"A2", "b"}));
        mergeUpdatedLabel(s, "c", label("c", "000000")); // colour only: replaced in place
        QCOMPARE(s.labels.at(2).color, QStringLiteral("000000"));
        mergeUpdatedLabel(s, "gone", label("new")); // unknown previous name: appended
        QCOMPARE(s.labels.last().name, QStringLiteral("new"));
        mergeUpdatedLabel(s, "gone2", label("new")); // ...unless its name is listed
        QCOMPARE(s.labels.size(), 4);
        s.labels.append(label("b"));
        mergeDeletedLabel(s, "b"); // every row of the name, and the choice
        QCOMPARE(s.selected, (QSet<QString>{"A2"}));
        QVERIFY(std::none_of(s.labels.begin(), s.labels.end(), [](const auto& l) { return l.name == "b"; }));

        QList<GitHubIssue::Milestone> milestones{{1, 1, "v1"}};
        std::optional<qint64> chosen;
        mergeCreatedMilestone(milestones, chosen, {2, 1, "v1 again"}, true);
        QCOMPARE(milestones.size(), 1); // same number: no second row
        QCOMPARE(chosen, std::optional<qint64>(1));
        mergeCreatedMilestone(milestones, chosen, {3, 2, "v2"}, false); // the quick-add bar only chooses
        QCOMPARE(milestones.size(), 1);
        QCOMPARE(chosen, std::optional<qint64>(2));
        QCOMPARE(chosenMilestoneTitle(milestones, chosen), std::nullopt);
        QCOMPARE(quickAddLabelsTitle({"ui", "Docs", "api"}), QStringLiteral("Docs, api, ui"));
        QCOMPARE(quickAddLabelsTitle({}), QStringLiteral("Labels"));
    }
};

QUORVEL_TEST_MAIN(IssueLogicTest)

} // namespace issue_logic_test

#include "test_issue_logic.moc"
