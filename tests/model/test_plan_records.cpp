#include "model/DailyPlan.h"
#include "model/PlanDragItem.h"
#include "model/PlanItem.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QtTest>

namespace plan_records_test {

using namespace quorvel;

PlanItem sampleItem() {
    PlanItem item;
    item.id = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    item.issueNumber = 7;
    item.repoFullName = "acme/tools";
    item.issueTitle = "Crash on start";
    item.issueLabels = {{1, "bug", "d73a4a"}, {2, "ui", "00ff00"}};
    item.status = PlanItemStatus::inProgress;
    item.linkedSessionIDs = {"claude:a", "codex:b", "claude:c"};
    item.addedAt = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 30), Qt::UTC);
    return item;
}

class PlanRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void itemRoundTrip() {
        PlanItem item = sampleItem();
        QJsonObject json = item.toJson();
        QCOMPARE(json.value("id").toString(), QString("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
        QCOMPARE(json.value("addedAt").toDouble(), 30.0);
        QCOMPARE(json.value("status").toString(), QString("inProgress"));
        QVERIFY(!json.contains("achievedAt"));
        QCOMPARE(PlanItem::fromJson(json), item);

        item.achievedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0, 500), Qt::UTC);
        item.status = PlanItemStatus::achieved;
        json = item.toJson();
        QCOMPARE(PlanItem::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object()), item);

        json.insert("achievedAt", QJsonValue::Null);
        QCOMPARE(PlanItem::fromJson(json)->achievedAt, std::nullopt);
    }

    void itemEquality() {
        // The session set compares as a set: listed in another order, with a duplicate.
        QJsonObject json = sampleItem().toJson();
        json.insert("linkedSessionIDs", QJsonArray{"claude:c", "codex:b", "claude:a", "claude:c"});
        QCOMPARE(PlanItem::fromJson(json), sampleItem());

        PlanItem reordered = sampleItem();
        std::swap(reordered.issueLabels[0], reordered.issueLabels[1]);
        QVERIFY(reordered != sampleItem());
        PlanItem achieved = sampleItem();
        achieved.achievedAt = achieved.addedAt;
        QVERIFY(achieved != sampleItem());
    }

    void invalidItemsFail_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("unknown status") << "status" << QJsonValue("done");
        QTest::newRow("status in other case") << "status" << QJsonValue("Focused");
        QTest::newRow("no linkedSessionIDs") << "linkedSessionIDs" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no issueLabels") << "issueLabels" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("label without id")
            << "issueLabels" << QJsonValue(QJsonArray{QJsonObject{{"name", "x"}, {"color", "y"}}});
        QTest::newRow("session that is a number") << "linkedSessionIDs" << QJsonValue(QJsonArray{1});
        QTest::newRow("id not a UUID") << "id" << QJsonValue("not-a-uuid");
        QTest::newRow("id in braces") << "id" << QJsonValue("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
        QTest::newRow("addedAt as text") << "addedAt" << QJsonValue("2001-01-01T00:00:30Z");
        QTest::newRow("achievedAt as text") << "achievedAt" << QJsonValue("yesterday");
    }

    void invalidItemsFail() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = sampleItem().toJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        QString error;
        QVERIFY(!PlanItem::fromJson(json, &error));
        QVERIFY2(error.contains(key), qPrintable(error));

        // One bad item fails its whole day.
        const QJsonObject day{{"date", "2024-05-01"}, {"items", QJsonArray{sampleItem().toJson(), json}}};
        QVERIFY(!DailyPlan::fromJson(day));
    }

    void dailyPlanRoundTrip() {
        PlanItem second = sampleItem();
        second.id = QUuid::createUuid();
        second.issueNumber = 8;
        const DailyPlan plan{"2024-05-01", {sampleItem(), second}};
        const auto decoded = DailyPlan::fromJson(plan.toJson());
        QVERIFY(decoded);
        QCOMPARE(decoded->date, plan.date);
        QCOMPARE(decoded->items, plan.items); // stored order kept
        QVERIFY(!DailyPlan::fromJson(QJsonObject{{"date", "2024-05-01"}}));
        QVERIFY(DailyPlan::fromJson(QJsonObject{{"date", "2024-05-01"}, {"items", QJsonArray{}}}));
    }

    void issueKeysAndSnapshots() {
        QCOMPARE(sampleItem().issueKey(), QString("acme/tools#7"));
        QCOMPARE(PlanItem::LabelSnapshot::fromLabel({std::nullopt, "bug", "d73a4a"}),
                 (PlanItem::LabelSnapshot{0, "bug", "d73a4a"}));
        QCOMPARE(PlanItem::LabelSnapshot::fromLabel({12, "ui", "00ff00"}).id, Q_INT64_C(12));
    }

    void dragPayloads() {
        const PlanItem item = sampleItem();
        const auto card = PlanDragItem::forPlanItem(item);
        const std::unique_ptr<QMimeData> data = card.toMimeData();
        QCOMPARE(data->formats(), QStringList{PlanDragItem::mimeType()});
        const auto dropped = PlanDragItem::fromMimeData(data.get());
        QVERIFY(dropped);
        QCOMPARE(dropped->source, PlanDragItem::Source::active);
        // The drop target finds the card's item by the upper-case text of its id.
        QCOMPARE(dropped->itemID, item.toJson().value("id").toString());
        QCOMPARE(dropped->itemID, dropped->itemID.toUpper());
        QCOMPARE(
            QJsonDocument::fromJson(data->data(PlanDragItem::mimeType())).object().value("source").toString(),
            QString("active"));

        const auto row =
            PlanDragItem::fromMimeData(PlanDragItem::forBacklogIssue("acme/tools", 9).toMimeData().get());
        QVERIFY(row);
        QCOMPARE(row->source, PlanDragItem::Source::backlog);
        QCOMPARE(row->itemID, QString("acme/tools#9"));
        QCOMPARE(row->issueNumber, Q_INT64_C(9));
        QCOMPARE(row->repoFullName, QString("acme/tools"));
    }

    void foreignDropsDeliverNothing_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("unknown source")
            << QByteArray(R"({"source":"sidebar","itemID":"x","issueNumber":1,"repoFullName":"a/b"})");
        QTest::newRow("missing number")
            << QByteArray(R"({"source":"backlog","itemID":"x","repoFullName":"a/b"})");
    }

    void foreignDropsDeliverNothing() {
        QFETCH(QByteArray, payload);
        QMimeData data;
        data.setData(PlanDragItem::mimeType(), payload);
        QVERIFY(!PlanDragItem::fromMimeData(&data));
        QMimeData text;
        text.setText(R"({"source":"backlog","itemID":"x","issueNumber":1,"repoFullName":"a/b"})");
        QVERIFY(!PlanDragItem::fromMimeData(&text)); // only our own data type is read
        QVERIFY(!PlanDragItem::fromMimeData(nullptr));
    }
};

QUORVEL_TEST_GUILESS_MAIN(PlanRecordsTest)

} // namespace plan_records_test

#include "test_plan_records.moc"
