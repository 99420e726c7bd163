#include "model/GitHubIssue.h"
#include "model/GitHubPR.h"
#include "model/GitToast.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace github_records_test {

using namespace quorvel;

QJsonObject parseObject(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return document.object();
}

// A complete issue as GitHub sends it, ids beyond 32 bits, extra keys included.
QJsonObject fullIssue() {
    return parseObject(R"({
        "id": 4123456789012, "node_id": "I_kwDOA", "number": 42, "title": "Crash on start",
        "body": "Steps", "state": "open", "created_at": "2024-05-01T09:30:00Z",
        "closed_at": "2024-05-02T10:00:00+02:00",
        "labels": [{"id": 7, "name": "bug", "color": "d73a4a", "default": true},
                   {"name": "urgent", "color": "ff0000"}],
        "milestone": {"id": 9, "number": 3, "title": "v1.0", "state": "open"},
        "assignee": {"login": "octo", "id": 1},
        "html_url": "https://github.com/acme/tools/issues/42",
        "pull_request": {"url": "https://api.github.com/repos/acme/tools/pulls/42"},
        "comments": 3})");
}

QJsonObject pullRequest(const QJsonObject& changes, const QStringList& removed = {}) {
    QJsonObject pr{{"id", 1},
                   {"number", 5},
                   {"title", "Fix"},
                   {"state", "open"},
                   {"draft", false},
                   {"html_url", "https://github.com/acme/tools/pull/5"},
                   {"head", QJsonObject{{"ref", "feat/5-fix"}}},
                   {"base", QJsonObject{{"ref", "main"}}}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        pr.insert(it.key(), it.value());
    for (const QString& key : removed)
        pr.remove(key);
    return pr;
}

} // namespace github_records_test

// Opened again for moc, which misreads the raw strings above and would lose the namespace.
namespace github_records_test {

class GitHubRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void decodesACompleteIssueAndEncodesItBack() {
        const auto issue = GitHubIssue::fromJson(fullIssue());
        QVERIFY(issue);
        QCOMPARE(issue->id, Q_INT64_C(4123456789012));
        QCOMPARE(issue->nodeId, QString("I_kwDOA"));
        QCOMPARE(issue->createdAt, QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
        QCOMPARE(*issue->closedAt, QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::UTC));
        QCOMPARE(issue->labels.size(), 2);
        QCOMPARE(issue->labels[0], (GitHubIssue::Label{7, "bug", "d73a4a"}));
        QCOMPARE(issue->labels[1].id, std::nullopt);
        QCOMPARE(*issue->milestone, (GitHubIssue::Milestone{9, 3, "v1.0"}));
        QCOMPARE(issue->assignee->login, QString("octo"));
        QCOMPARE(issue->pullRequest->url, QString("https://api.github.com/repos/acme/tools/pulls/42"));

        // Encoding writes the same keys; decoding that again gives the same record.
        const QJsonObject encoded = issue->toJson();
        QCOMPARE(encoded.value("created_at").toString(), QString("2024-05-01T09:30:00Z"));
        QCOMPARE(encoded.value("id").toInteger(), Q_INT64_C(4123456789012));
        QVERIFY(!encoded.contains("comments"));
        QVERIFY(!encoded.value("labels").toArray().at(1).toObject().contains("id"));
        const auto again = GitHubIssue::fromJson(encoded);
        QVERIFY(again);
        QCOMPARE(again->toJson(), encoded);
    }

    void absentOptionalsStayAbsent() {
        QJsonObject object = fullIssue();
        object.insert("body", QJsonValue::Null);
        object.insert("milestone", QJsonValue::Null);
        object.insert("assignee", QJsonValue::Null);
        object.insert("closed_at", QJsonValue::Null);
        object.remove("pull_request");
        auto issue = GitHubIssue::fromJson(object);
        QVERIFY(issue);
        QVERIFY(!issue->body && !issue->milestone && !issue->assignee && !issue->closedAt &&
                !issue->pullRequest);
        const QJsonObject encoded = issue->toJson();
        for (const char* key : {"body", "milestone", "assignee", "closed_at", "pull_request"})
            QVERIFY2(!encoded.contains(key), key); // left out, never null

        object.remove("body");
        QVERIFY(!GitHubIssue::fromJson(object)->body);
        object.insert("body", "");
        QCOMPARE(GitHubIssue::fromJson(object)->body, std::optional<QString>(""));
    }

    void invalidIssuesFailWhole_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed

        QTest::newRow("no node_id") << "node_id" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no labels") << "labels" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null title") << "title" << QJsonValue(QJsonValue::Null);
        QTest::newRow("fractional seconds") << "created_at" << QJsonValue("2024-05-01T09:30:00.123Z");
        QTest::newRow("date without zone") << "created_at" << QJsonValue("2024-05-01T09:30:00");
        QTest::newRow("date only") << "created_at" << QJsonValue("2024-05-01");
        QTest::newRow("impossible date") << "created_at" << QJsonValue("2024-02-30T09:30:00Z");
        QTest::newRow("date as number") << "created_at" << QJsonValue(1714555800);
        QTest::newRow("bad closed_at") << "closed_at" << QJsonValue("yesterday");
        QTest::newRow("fractional id") << "id" << QJsonValue(1.5);
        QTest::newRow("id beyond 64 bits") << "id" << QJsonValue(1e20);
        QTest::newRow("number as text") << "number" << QJsonValue("42");
        QTest::newRow("body of wrong type") << "body" << QJsonValue(5);
        QTest::newRow("milestone without number")
            << "milestone" << QJsonValue(QJsonObject{{"id", 1}, {"title", "v1"}});
        QTest::newRow("pull_request without url") << "pull_request" << QJsonValue(QJsonObject{});
        QTest::newRow("assignee without login") << "assignee" << QJsonValue(QJsonObject{{"id", 3}});
        QTest::newRow("milestone of wrong type") << "milestone" << QJsonValue("v1");
        QTest::newRow("label without color")
            << "labels" << QJsonValue(QJsonArray{QJsonObject{{"name", "bug"}}});
        QTest::newRow("label that is text") << "labels" << QJsonValue(QJsonArray{"bug"});
    }

    void invalidIssuesFailWhole() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject object = fullIssue();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        QString error;
        QVERIFY(!GitHubIssue::fromJson(object, GitHubDateCoding::iso8601(), &error));
        QVERIFY2(error.contains(key), qPrintable(error));
    }

    void oneBadIssueFailsTheWholeList() {
        QJsonObject broken = fullIssue();
        broken.remove("node_id");
        QString error;
        QVERIFY(
            !GitHubIssue::listFromJson(QJsonArray{fullIssue(), broken}, GitHubDateCoding::iso8601(), &error));
        QVERIFY(error.contains("node_id"));
        const auto list = GitHubIssue::listFromJson(QJsonArray{fullIssue(), fullIssue()});
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
    }

    void labelAndMilestoneEquality() {
        using Label = GitHubIssue::Label;
        QCOMPARE(Label({std::nullopt, "bug", "d73a4a"}), Label({std::nullopt, "bug", "d73a4a"}));
        QVERIFY(Label({std::nullopt, "bug", "d73a4a"}) != Label({0, "bug", "d73a4a"}));
        QVERIFY(Label({1, "urgent", "ff0000"}) != Label({1, "Urgent", "ff0000"}));
        QVERIFY(Label({1, "bug", "FF0000"}) != Label({1, "bug", "ff0000"}));
        QCOMPARE(qHash(Label{1, "bug", "x"}), qHash(Label{1, "bug", "x"}));
        // An absent id and an id of 0 must not collapse in a hash set.
        QCOMPARE((QSet<Label>{{std::nullopt, "bug", "x"}, {0, "bug", "x"}}).size(), 2);
        QVERIFY((GitHubIssue::Milestone{1, 2, "a"}) != (GitHubIssue::Milestone{1, 3, "a"}));
    }

    void pullRequestStatus_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<PRStatus>("status");
        QTest::newRow("merged beats draft")
            << QJsonObject{{"merged", true}, {"draft", true}} << PRStatus::merged;
        QTest::newRow("not merged, draft")
            << QJsonObject{{"merged", false}, {"draft", true}} << PRStatus::draft;
        QTest::newRow("closed") << QJsonObject{{"state", "closed"}} << PRStatus::closed;
        QTest::newRow("CLOSED is not closed") << QJsonObject{{"state", "CLOSED"}} << PRStatus::open;
        QTest::newRow("merged null") << QJsonObject{{"merged", QJsonValue::Null}} << PRStatus::open;
        QTest::newRow("open") << QJsonObject{} << PRStatus::open;
    }

    void pullRequestStatus() {
        QFETCH(QJsonObject, changes);
        QFETCH(PRStatus, status);
        const auto pr = GitHubPR::fromJson(pullRequest(changes));
        QVERIFY(pr);
        QCOMPARE(pr->status(), status);
    }

    void pullRequestDecodingAndEncoding() {
        const auto pr = GitHubPR::fromJson(pullRequest({{"merged", false}, {"id", 9007199254740993LL}}));
        QVERIFY(pr);
        QCOMPARE(pr->id, Q_INT64_C(9007199254740993)); // beyond the exact range of a double
        QCOMPARE(pr->head.ref, QString("feat/5-fix"));
        QCOMPARE(pr->base.ref, QString("main"));
        QCOMPARE(GitHubPR::fromJson(pr->toJson())->toJson(), pr->toJson());
        QVERIFY(!GitHubPR::fromJson(pullRequest({}))->toJson().contains("merged"));

        QString error;
        QVERIFY(!GitHubPR::fromJson(pullRequest({}, {"draft"}), &error));
        QVERIFY(error.contains("draft"));
        QVERIFY(!GitHubPR::fromJson(pullRequest({{"draft", "false"}})));
        QVERIFY(!GitHubPR::fromJson(pullRequest({{"head", QJsonObject{{"sha", "abc"}}}}), &error));
        QVERIFY(error.contains("head"));
        QVERIFY(!GitHubPR::fromJson(pullRequest({{"merged", 1}})));
        QVERIFY(!GitHubPR::listFromJson(QJsonArray{pullRequest({}), 5}));
    }

    void statusLabels() {
        QCOMPARE(rawValue(PRStatus::merged), QString("Merged"));
        QCOMPARE(enumFromRaw<PRStatus>(u"Draft"), PRStatus::draft);
        QCOMPARE(enumFromRaw<PRStatus>(u"open"), std::nullopt);
    }

    void toastsAreNeverEqualToANewOne() {
        const GitToast first("Copied", GitToast::Style::success);
        const GitToast second("Copied", GitToast::Style::success);
        QVERIFY(first != second);
        const GitToast copy = first;
        QCOMPARE(copy, first);
    }
};

QUORVEL_TEST_GUILESS_MAIN(GitHubRecordsTest)

} // namespace github_records_test

#include "test_github_records.moc"
