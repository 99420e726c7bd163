// The quick line readers of the history and the hook events file give exactly what the full JSON
// parser gives, for ordinary lines and for the awkward ones.
#include "sessions/ClaudeSessionStore.h"
#include "sessions/HookLineDecoding.h"
#include "support/TestMain.h"

#include <QTest>

using namespace quorvel;

namespace {

bool sameEvent(const std::optional<HookEvent>& a, const std::optional<HookEvent>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->event == b->event && a->sessionId == b->sessionId && a->cwd == b->cwd &&
                  a->timestamp == b->timestamp && a->provider == b->provider);
}

} // namespace

class AgentLineReadersTest : public QObject {
    Q_OBJECT

private slots:
    void historyLines_data();
    void historyLines();
    void hookLines_data();
    void hookLines();
};

void AgentLineReadersTest::historyLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("plain")
        << QByteArray(
               R"({"display":"fix it","pastedContents":{},"timestamp":1758362400000,"project":"/w/a","sessionId":"s1"})")
        << true;
    QTest::newRow("escapes")
        << QByteArray(
               R"({"display":"a \"quoted\"\n\ttab \\ \/ \u00e9 \u2028","timestamp":1,"project":"/w","sessionId":"s"})")
        << true;
    QTest::newRow("escaped emoji pair")
        << QByteArray(R"({"display":"\ud83d\ude00","timestamp":1,"project":"/w","sessionId":"s"})") << true;
    QTest::newRow("raw UTF-8")
        << QByteArray("{\"display\":\"caf\xc3\xa9 "
                      "\xf0\x9f\x91\x8d\",\"timestamp\":1,\"project\":\"/w\",\"sessionId\":\"s\"}")
        << true;
    QTest::newRow("nested values skipped")
        << QByteArray(
               R"({"display":"x","pastedContents":{"1":{"type":"text","content":[1,2.5e3,true,null,{"a":[]}]}},"timestamp":5,"project":"/w","sessionId":"s"})")
        << true;
    QTest::newRow("blanks around tokens")
        << QByteArray(
               "  { \"display\" : \"x\" ,\t\"timestamp\":7 , \"project\":\"/w\",\"sessionId\":\"s\" }  ")
        << true;
    QTest::newRow("name present")
        << QByteArray(R"({"display":"x","timestamp":1,"project":"/w","sessionId":"s","name":"Named"})")
        << true;
    QTest::newRow("name null")
        << QByteArray(R"({"display":"x","timestamp":1,"project":"/w","sessionId":"s","name":null})") << true;
    QTest::newRow("name a number")
        << QByteArray(R"({"display":"x","timestamp":1,"project":"/w","sessionId":"s","name":3})") << false;
    QTest::newRow("timestamp as text")
        << QByteArray(R"({"display":"x","timestamp":"1","project":"/w","sessionId":"s"})") << false;
    QTest::newRow("timestamp with fraction")
        << QByteArray(R"({"display":"x","timestamp":1.5,"project":"/w","sessionId":"s"})") << false;
    QTest::newRow("timestamp with zero fraction")
        << QByteArray(R"({"display":"x","timestamp":2.0,"project":"/w","sessionId":"s"})") << true;
    QTest::newRow("huge timestamp")
        << QByteArray(R"({"display":"x","timestamp":123456789012345678901,"project":"/w","sessionId":"s"})")
        << false;
    QTest::newRow("negative timestamp")
        << QByteArray(R"({"display":"x","timestamp":-20,"project":"/w","sessionId":"s"})") << true;
    QTest::newRow("duplicate key")
        << QByteArray(R"({"display":"x","display":"y","timestamp":1,"project":"/w","sessionId":"s"})")
        << true;
    QTest::newRow("missing project") << QByteArray(R"({"display":"x","timestamp":1,"sessionId":"s"})")
                                     << false;
    QTest::newRow("trailing garbage")
        << QByteArray(R"({"display":"x","timestamp":1,"project":"/w","sessionId":"s"} x)") << false;
    QTest::newRow("cut short") << QByteArray(R"({"display":"x","timestamp":1,"project":"/w","sess)") << false;
    QTest::newRow("unknown escape, as the full parser takes it")
        << QByteArray(R"({"display":"\q","timestamp":1,"project":"/w","sessionId":"s"})") << true;
    QTest::newRow("leading zero") << QByteArray(
                                         R"({"display":"x","timestamp":01,"project":"/w","sessionId":"s"})")
                                  << false;
    QTest::newRow("an array") << QByteArray(R"([{"display":"x"}])") << false;
    QTest::newRow("invalid UTF-8 in a string")
        << QByteArray("{\"display\":\"caf\xc3\",\"timestamp\":1,\"project\":\"/w\",\"sessionId\":\"s\"}")
        << false;
    QTest::newRow("invalid UTF-8 in a skipped value")
        << QByteArray(
               "{\"display\":\"x\",\"pastedContents\":{\"k\xff\":1},\"timestamp\":1,\"project\":\"/w\","
               "\"sessionId\":\"s\"}")
        << false;
}

void AgentLineReadersTest::historyLines() {
    QFETCH(QByteArray, line);
    QFETCH(bool, decodes);
    const auto quick = HistoryEntry::fromJson(line);
    const auto full = HistoryEntry::fromFullJson(line);
    QCOMPARE(quick, full);
    QCOMPARE(quick.has_value(), decodes);
}

void AgentLineReadersTest::hookLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("helper line")
        << QByteArray(
               R"({"event": "stop", "session_id": "abc", "cwd": "/w/a", "timestamp": 1758362400, "provider": "claude"})")
        << true;
    QTest::newRow("other spelling") << QByteArray(
                                           R"({"event":"SessionStart","session_id":"a","timestamp":1})")
                                    << true;
    QTest::newRow("escaped name") << QByteArray(R"({"event":"st\u006fp","session_id":"a","timestamp":1})")
                                  << true;
    QTest::newRow("unknown name") << QByteArray(R"({"event":"PreToolUse","session_id":"a","timestamp":1})")
                                  << false;
    QTest::newRow("null cwd and provider")
        << QByteArray(R"({"event":"stop","session_id":"a","cwd":null,"timestamp":1,"provider":null})")
        << true;
    QTest::newRow("codex underscores")
        << QByteArray(R"({"event":"notification","session_id":"a_b","timestamp":1,"provider":"codex"})")
        << true;
    QTest::newRow("unknown provider")
        << QByteArray(R"({"event":"stop","session_id":"a","timestamp":1,"provider":"gemini"})") << false;
    QTest::newRow("provider a number")
        << QByteArray(R"({"event":"stop","session_id":"a","timestamp":1,"provider":1})") << false;
    QTest::newRow("non-ASCII path escaped")
        << QByteArray(R"({"event":"stop","session_id":"a","cwd":"/home/j\u00fcrgen/x","timestamp":1})")
        << true;
    QTest::newRow("extra keys")
        << QByteArray(R"({"event":"stop","session_id":"a","timestamp":1,"payload":{"x":[1,{"y":null}]}})")
        << true;
    QTest::newRow("missing timestamp") << QByteArray(R"({"event":"stop","session_id":"a"})") << false;
    QTest::newRow("timestamp as text")
        << QByteArray(R"({"event":"stop","session_id":"a","timestamp":"1"})") << false;
    QTest::newRow("session id a number")
        << QByteArray(R"({"event":"stop","session_id":5,"timestamp":1})") << false;
    QTest::newRow("not JSON") << QByteArray("stop a 1") << false;
    QTest::newRow("invalid UTF-8 in an unknown key")
        << QByteArray("{\"event\":\"stop\",\"session_id\":\"a\",\"timestamp\":1,\"provid\xff\xff"
                      "er\":\"claude\"}")
        << false;
    QTest::newRow("invalid UTF-8 in the session id")
        << QByteArray("{\"event\":\"stop\",\"session_id\":\"a\xed\xa0\x80\",\"timestamp\":1}") << false;
}

void AgentLineReadersTest::hookLines() {
    QFETCH(QByteArray, line);
    QFETCH(bool, decodes);
    const auto quick = decodeHookLine(line);
    QVERIFY(sameEvent(quick, HookEvent::decode(line)));
    QCOMPARE(quick.has_value(), decodes);
}

QUORVEL_TEST_GUILESS_MAIN(AgentLineReadersTest)
#include "test_agent_line_readers.moc"
