// The issue pane's figure: one keystroke in its filter over a repository of 2,000 cached issues
// (labels, milestones, bodies), from the paused query taking effect to the list model updated.
// The texts are folded once when the cache changes, as the pane does, so a keystroke folds only
// the query. (The client keeps 50 issues per repository, so the list is generated here rather
// than read through the heavy cache.)
#include "ViewFigures.h"

#include "views/issues/IssueFilter.h"
#include "views/issues/IssueListModel.h"

#include <QElapsedTimer>

namespace quorvel::bench {

namespace issues_figures {

constexpr int kIssues = 2000;

QList<GitHubIssue> generatedIssues() {
    static const char* words[] = {"login",  "checkout", "coupon", "cart",    "search", "profile",
                                  "avatar", "invoice",  "refund", "webhook", "Ærø",    "naïve café"};
    QList<GitHubIssue::Label> labels;
    for (const char* name : {"bug", "enhancement", "ui", "backend", "good first issue", "priority: high"})
        labels.append(GitHubIssue::Label{std::nullopt, QString::fromUtf8(name), QStringLiteral("d73a4a")});
    QList<GitHubIssue> issues;
    issues.reserve(kIssues);
    for (int i = 0; i < kIssues; ++i) {
        GitHubIssue issue;
        issue.id = 100000 + i;
        issue.number = i + 1;
        issue.state = QStringLiteral("open");
        issue.title = QStringLiteral("%1 %2 breaks after %3 (#%4)")
                          .arg(QString::fromUtf8(words[i % 12]), QString::fromUtf8(words[(i / 12) % 12]),
                               QString::fromUtf8(words[(i / 7) % 12]))
                          .arg(i);
        issue.body = QStringLiteral("Steps to reproduce:\n1. Open the %1 page\n2. Try the %2 again\n"
                                    "Expected the %3 to work; it shows an error instead. Seen on build %4.")
                         .arg(QString::fromUtf8(words[(i / 3) % 12]), QString::fromUtf8(words[(i / 5) % 12]),
                              QString::fromUtf8(words[(i / 11) % 12]))
                         .arg(i * 7);
        issue.labels = {labels[i % 6], labels[(i / 6) % 6]};
        if (i % 3 == 0)
            issue.milestone =
                GitHubIssue::Milestone{i % 4 + 1, i % 4 + 1, QStringLiteral("v1.%1").arg(i % 4)};
        issue.htmlUrl = QStringLiteral("https://github.com/acme/storefront/issues/%1").arg(i + 1);
        issues.append(issue);
    }
    return issues;
}

const FigureRegistration keystroke("issue_filter_keystroke_ms", "ms", [](ViewBench&) {
    const QList<GitHubIssue> open = generatedIssues();
    const std::optional<QString> repo = QStringLiteral("acme/storefront");
    IssueTextIndex index;
    index.rebuild(open, {});
    IssueListModel model;
    const auto apply = [&](const QString& query) {
        const IssueListResult result =
            filteredIssues(IssueTab::open, open, {}, {}, {}, query, false, repo, {}, &index);
        QList<IssueRow> rows;
        rows.reserve(result.issues.size());
        for (const GitHubIssue& issue : result.issues)
            rows.append(IssueRow{issue, std::nullopt, false, true});
        if (!rows.isEmpty())
            rows.last().showSeparator = false;
        model.setRows(rows);
    };
    apply(QString());
    // Typing "coupon", then taking it back: each step narrows or widens the list.
    const QString typed = QStringLiteral("coupon");
    int step = 0;
    return medianOf(25, [&] {
        const int length = step % (2 * typed.size());
        const QString query = typed.left(length < typed.size() ? length + 1 : 2 * typed.size() - length - 1);
        ++step;
        QElapsedTimer timer;
        timer.start();
        apply(query);
        return timer.nsecsElapsed() / 1e6;
    });
});

} // namespace issues_figures

} // namespace quorvel::bench
