// Issue links from branch names and recent commits, branch names for issues, and what a folder's
// "origin" remote says about its GitHub repository, against real git repositories.
#include "sessions/LinkResolver.h"
#include "sessions/LocalRepositoryCandidate.h"
#include "support/RunTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

namespace link_resolver_test {

using namespace quorvel;
using quorvel::test::runTask;
using quorvel::test::TempGitRepo;

GitHubIssue issue(qint64 number, const QString& title = QStringLiteral("Issue")) {
    GitHubIssue value;
    value.number = number;
    value.title = title;
    return value;
}

GitHubPR pullRequest(qint64 number, const QString& head) {
    GitHubPR value;
    value.number = number;
    value.head.ref = head;
    return value;
}

class LinkResolverTest : public QObject {
    Q_OBJECT

private slots:
    void issueNumberFromBranch_data();
    void issueNumberFromBranch();
    void branchNameForIssue_data();
    void branchNameForIssue();
    void linkFromBranchName();
    void linkFromRecentCommitsInListOrder();
    void linkOutsideAWorkingCopyIsEmpty();
    void parseGitHubRemote_data();
    void parseGitHubRemote();
    void resolveLocalRepository();
};

void LinkResolverTest::issueNumberFromBranch_data() {
    QTest::addColumn<QString>("branch");
    QTest::addColumn<std::optional<qint64>>("number");
    using N = std::optional<qint64>;
    QTest::newRow("issue- wins") << "feat/12-issue-34" << N(34);
    QTest::newRow("GH-") << "feature/GH-17" << N(17);
    QTest::newRow("after slash") << "feat/123-add-login" << N(123);
    QTest::newRow("at the end") << "fix-7" << N(7);
    QTest::newRow("at the start") << "123-hotfix" << N(123);
    QTest::newRow("lower-case gh") << "gh-12" << N(12);
    QTest::newRow("issue without digits") << "issue-abc-5" << N(5);
    QTest::newRow("after a dot") << "hotfix.2" << N();
    QTest::newRow("followed by a dot") << "release-2024.05" << N();
    QTest::newRow("detached") << "HEAD" << N();
    QTest::newRow("too long stops the search") << "issue-99999999999999999999-7" << N();
}

void LinkResolverTest::issueNumberFromBranch() {
    QFETCH(QString, branch);
    QFETCH(std::optional<qint64>, number);
    QCOMPARE(LinkResolver::issueNumberFromBranch(branch), number);
}

void LinkResolverTest::branchNameForIssue_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("branch");
    QTest::newRow("example") << qint64(42) << "Fix: Login fails on Safari (iOS 17)"
                             << "feat/42-fix-login-fails-on-safari-ios-17";
    QTest::newRow("other script") << qint64(5) << "ログインできない"
                                  << "feat/5-";
    QTest::newRow("60 letters") << qint64(1) << QString(60, 'a') << "feat/1-" + QString(40, 'a');
    QTest::newRow("hyphen at 40") << qint64(2) << QString(39, 'b') + " c"
                                  << "feat/2-" + QString(39, 'b');
    QTest::newRow("runs of blanks and hyphens") << qint64(3) << "  a -- b\t\tc  "
                                                << "feat/3-a-b-c";
}

void LinkResolverTest::branchNameForIssue() {
    QFETCH(qint64, number);
    QFETCH(QString, title);
    QFETCH(QString, branch);
    QCOMPARE(LinkResolver::branchNameForIssue(issue(number, title)), branch);
}

void LinkResolverTest::linkFromBranchName() {
    TempGitRepo repo;
    repo.git({"checkout", "-q", "-b", "feat/7-thing"});
    const ProjectLink link = runTask(LinkResolver::resolveCurrentBranch(
        repo.path(), {issue(3), issue(7, "Seven"), issue(7, "Later seven")},
        {pullRequest(1, "feat/7-thing-2"), pullRequest(2, "feat/7-thing"), pullRequest(3, "feat/7-thing")}));
    QCOMPARE(link.branch, QString("feat/7-thing"));
    QVERIFY(link.issue);
    QCOMPARE(link.issue->title, QString("Seven"));
    QVERIFY(link.pullRequest);
    QCOMPARE(link.pullRequest->number, qint64(2));
}

void LinkResolverTest::linkFromRecentCommitsInListOrder() {
    TempGitRepo repo;
    repo.git({"checkout", "-q", "-b", "topic/login-form"});
    repo.commitFile("a.txt", "a", "Fix the thing (#3)");
    repo.commitFile("b.txt", "b", "Follow-up for #7");
    const ProjectLink link =
        runTask(LinkResolver::resolveLink(repo.path(), {issue(8), issue(7), issue(3)}, {}));
    QCOMPARE(link.branch, QString("topic/login-form"));
    QCOMPARE(link.issue->number, qint64(7));
    QVERIFY(!link.pullRequest);

    // A branch that names an issue no longer open (closed) has no issue: the commits' mentions
    // are not taken for it.
    repo.git({"checkout", "-q", "-b", "feat/5-closed-work"});
    const ProjectLink closed =
        runTask(LinkResolver::resolveLink(repo.path(), {issue(8), issue(7), issue(3)}, {}));
    QCOMPARE(closed.branch, QString("feat/5-closed-work"));
    QVERIFY(!closed.issue);

    // Detached: no number from the branch, no pull request, the commits still tell.
    repo.git({"checkout", "-q", "--detach"});
    const ProjectLink detached = runTask(
        LinkResolver::resolveCurrentBranch(repo.path(), {issue(3)}, {pullRequest(1, "feat/99-unknown")}));
    QCOMPARE(detached.branch, QString("HEAD"));
    QCOMPARE(detached.issue->number, qint64(3));
    QVERIFY(!detached.pullRequest);
}

void LinkResolverTest::linkOutsideAWorkingCopyIsEmpty() {
    QTemporaryDir folder;
    const ProjectLink link = runTask(LinkResolver::resolveCurrentBranch(folder.path(), {issue(1)}, {}));
    QVERIFY(!link.branch && !link.issue && !link.pullRequest);
}

void LinkResolverTest::parseGitHubRemote_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<std::optional<GitHubRemote>>("parsed");
    using R = std::optional<GitHubRemote>;
    const R widget = GitHubRemote{"Acme", "Widget", "github.com/acme/widget"};
    QTest::newRow("scp") << "git@github.com:Acme/Widget.git" << widget;
    QTest::newRow("scp without .git") << "git@github.com:Acme/Widget" << widget;
    QTest::newRow("https") << "https://github.com/Acme/Widget.git" << widget;
    QTest::newRow("http with www") << "http://www.github.com/Acme/Widget" << widget;
    QTest::newRow("ssh scheme") << "ssh://git@github.com/Acme/Widget.git" << widget;
    QTest::newRow("blanks and line break") << "  https://github.com/Acme/Widget\n" << widget;
    QTest::newRow("host in capitals") << "https://GitHub.com/Acme/Widget.git" << widget;
    QTest::newRow(".git inside the name")
        << "git@github.com:acme/tools.git-hooks.git"
        << R(GitHubRemote{"acme", "tools.git-hooks", "github.com/acme/tools.git-hooks"});
    QTest::newRow("other host") << "git@gitlab.com:Acme/Widget.git" << R();
    QTest::newRow("other host ending like GitHub")
        << "https://other.example/git@github.com/acme/tools" << R();
    QTest::newRow("other user") << "https://mygit@github.com/acme/tools" << R();
    QTest::newRow("trailing slash") << "https://github.com/acme/tools/" << R();
    QTest::newRow("further path") << "https://github.com/acme/tools/tree/main" << R();
    QTest::newRow("empty") << "" << R();
}

void LinkResolverTest::parseGitHubRemote() {
    QFETCH(QString, remote);
    QFETCH(std::optional<GitHubRemote>, parsed);
    QCOMPARE(quorvel::parseGitHubRemote(remote), parsed);
}

void LinkResolverTest::resolveLocalRepository() {
    TempGitRepo repo;
    repo.git({"remote", "set-url", "origin", "git@github.com:Acme/Widget.git"});
    LocalRepositoryCandidate linked = runTask(quorvel::resolveLocalRepository(repo.path() + "/./sub/.."));
    QCOMPARE(linked.localPath, repo.path());
    QCOMPARE(linked.owner, QString("Acme"));
    QCOMPARE(linked.name, QString("Widget"));
    QCOMPARE(linked.remoteURL, QString("git@github.com:Acme/Widget.git"));
    QCOMPARE(linked.normalizedRemote, QString("github.com/acme/widget"));
    QCOMPARE(linked.defaultBranch, QString("main"));
    QCOMPARE(linked.validationError, std::nullopt);

    // Another host: the text is kept, the folder's name stands in.
    repo.git({"remote", "set-url", "origin", "https://gitlab.com/acme/widget.git"});
    repo.git({"remote", "set-head", "origin", "--delete"});
    LocalRepositoryCandidate other = runTask(quorvel::resolveLocalRepository(repo.path()));
    QCOMPARE(other.remoteURL, QString("https://gitlab.com/acme/widget.git"));
    QCOMPARE(other.validationError, QString("Origin is not a GitHub repository URL."));
    QCOMPARE(other.name, QString("work"));
    QCOMPARE(other.owner, QString());
    QCOMPARE(other.normalizedRemote, QString());
    QCOMPARE(other.defaultBranch, QString());

    QTemporaryDir plain;
    LocalRepositoryCandidate none = runTask(quorvel::resolveLocalRepository(plain.path()));
    QCOMPARE(none.validationError, QString("No git remote named origin found."));
    QCOMPARE(none.remoteURL, QString());
    QCOMPARE(none.name, QFileInfo(plain.path()).fileName());
}

QUORVEL_TEST_GUILESS_MAIN(LinkResolverTest)

} // namespace link_resolver_test

#include "test_link_resolver.moc"
