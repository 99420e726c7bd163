#include "model/TranscriptRecords.h"
#include "support/TestMain.h"

#include <QtTest>

namespace transcript_records_test {

using namespace quorvel;

class TranscriptRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void stringContent() {
        const auto entry = TranscriptEntry::decodeLine(
            R"({"type":"assistant","uuid":"x","message":{"role":"assistant","model":"m","content":"All done."}})");
        QVERIFY(entry);
        QCOMPARE(entry->type, std::optional<QString>("assistant"));
        QCOMPARE(entry->message->role, std::optional<QString>("assistant"));
        QCOMPARE(entry->message->content, TranscriptContent::string("All done."));
        QCOMPARE(entry->message->content->text(), std::optional<QString>("All done."));
        QVERIFY(!entry->isApiErrorMessage);
    }

    void blockContent() {
        const auto entry = TranscriptEntry::decodeLine(
            R"({"type":"assistant","message":{"role":"assistant","content":[
                {"type":"text","text":"A"},
                {"type":"tool_use","id":"t1","name":"Bash","input":{"command":"ls"}},
                {"type":"tool_use","name":"AskUserQuestion","input":{"questions":[{"question":"Which?","options":[]}]}}]}})");
        QVERIFY(entry);
        const TranscriptContent& content = *entry->message->content;
        QVERIFY(!content.isString());
        const auto& blocks = std::get<QList<TranscriptContentBlock>>(content.value);
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[1].name, std::optional<QString>("Bash"));
        QCOMPARE(blocks[1].input, TranscriptToolInput{}); // present, with none of the four fields
        QCOMPARE(blocks[2].input->questions->at(0).question, std::optional<QString>("Which?"));
        QCOMPARE(content.text(), std::optional<QString>("A"));
    }

    void contentText_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<QString>>("text");
        using T = std::optional<QString>;
        QTest::newRow("empty string") << QByteArray(R"("")") << T();
        QTest::newRow("one empty block text") << QByteArray(R"([{"type":"text","text":""}])") << T("");
        QTest::newRow("texts of every block type")
            << QByteArray(R"([{"type":"text","text":"a"},{"type":"thinking"},{"type":"other","text":"b"}])")
            << T("a b");
        QTest::newRow("no block has a text") << QByteArray(R"([{"type":"tool_use"}])") << T();
        QTest::newRow("empty array") << QByteArray("[]") << T();
        QTest::newRow("number") << QByteArray("42") << T();
        QTest::newRow("object") << QByteArray(R"({"text":"a"})") << T();
        QTest::newRow("array with a string") << QByteArray(R"([{"text":"a"},"b"])") << T();
        QTest::newRow("block with a bad type") << QByteArray(R"([{"text":"a"},{"type":3}])") << T();
        QTest::newRow("block with bad tool input")
            << QByteArray(R"([{"text":"a"},{"type":"tool_use","input":{"content":["x","y"]}}])") << T();
    }

    void contentText() {
        QFETCH(QByteArray, content);
        QFETCH(std::optional<QString>, text);
        const auto entry = TranscriptEntry::decodeLine(R"({"message":{"content":)" + content + "}}");
        QVERIFY(entry); // content that is neither a text nor valid blocks never fails the line
        QVERIFY(entry->message->content);
        QCOMPARE(entry->message->content->text(), text);
    }

    void unreadableContentIsAnEmptyString() {
        const auto entry = TranscriptEntry::decodeLine(R"({"message":{"content":42}})");
        QCOMPARE(entry->message->content, TranscriptContent::string(""));
        const auto nullContent = TranscriptEntry::decodeLine(R"({"message":{"content":null}})");
        QVERIFY(!nullContent->message->content);
    }

    void linesThatFail_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("type as number") << QByteArray(R"({"type":1})");
        QTest::newRow("flag as text") << QByteArray(R"({"isApiErrorMessage":"true"})");
        QTest::newRow("message as text") << QByteArray(R"({"message":"hi"})");
        QTest::newRow("role as number") << QByteArray(R"({"message":{"role":2}})");
        QTest::newRow("not an object") << QByteArray(R"(["type"])");
        QTest::newRow("not JSON") << QByteArray(R"({"type":)");
    }

    void linesThatFail() {
        QFETCH(QByteArray, line);
        QVERIFY(!TranscriptEntry::decodeLine(line));
    }

    void toolInputsDecodedAlone() {
        QVERIFY(!TranscriptToolInput::fromJson(QJsonObject{{"content", QJsonArray{"x", "y"}}}));
        QVERIFY(!TranscriptToolInput::fromJson(QJsonObject{{"plan", QJsonObject{}}}));
        QVERIFY(!TranscriptToolInput::fromJson(QJsonObject{{"questions", QJsonArray{"Which?"}}}));
        const auto input =
            TranscriptToolInput::fromJson(QJsonObject{{"plan", "# Plan"}, {"questions", QJsonValue::Null}});
        QVERIFY(input);
        QCOMPARE(input->plan, std::optional<QString>("# Plan"));
        QVERIFY(!input->questions);
    }

    void otherLineKinds() {
        const auto summary =
            TranscriptEntry::decodeLine(R"({"type":"summary","summary":"x","leafUuid":"y"})");
        QVERIFY(summary);
        QVERIFY(!summary->message && !summary->isApiErrorMessage);
        const auto nullFlag = TranscriptEntry::decodeLine(R"({"type":"assistant","isApiErrorMessage":null})");
        QVERIFY(nullFlag && !nullFlag->isApiErrorMessage);
        const auto error = TranscriptEntry::decodeLine(R"({"isApiErrorMessage":true})");
        QCOMPARE(error->isApiErrorMessage, true);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TranscriptRecordsTest)

} // namespace transcript_records_test

#include "test_transcript_records.moc"
