// The quick line readers of the history, transcripts, Codex rollouts and the hook events file give
// exactly what the full JSON parser gives, for ordinary lines and for the awkward ones.
#include "sessions/ClaudeSessionStore.h"
#include "sessions/CodexSessionStore.h"
#include "sessions/HookLineDecoding.h"
#include "sessions/SessionTitles.h"
#include "support/TestMain.h"

#include <QTest>

namespace agent_line_readers_test {

using namespace quorvel;

bool sameEvent(const std::optional<HookEvent>& a, const std::optional<HookEvent>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->event == b->event && a->sessionId == b->sessionId && a->cwd == b->cwd &&
                  a->timestamp == b->timestamp && a->provider == b->provider);
}

class AgentLineReadersTest : public QObject {
    Q_OBJECT

private slots:
    void historyLines_data();
    void historyLines();
    void historyLinesWhereverTheAwkwardByteFalls();
    void hookLines_data();
    void hookLines();
    void transcriptLines_data();
    void transcriptLines();
    void rolloutLines_data();
    void rolloutLines();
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
    QTest::newRow("a number no double holds, in a skipped value")
        << QByteArray(
               R"({"display":"x","timestamp":1,"project":"/w","sessionId":"s","pastedContents":{"n":1e999}})")
        << false;
    QTest::newRow("a number too small for a double")
        << QByteArray(R"({"display":"x","timestamp":1,"project":"/w","sessionId":"s","n":-1E-400})") << false;
    QTest::newRow("a 400-digit integer")
        << QByteArray(R"({"display":"x","timestamp":1,"project":"/w","sessionId":"s","n":1)" +
                      QByteArray(400, '0') + "}")
        << false;
    QTest::newRow("the smallest and largest doubles")
        << QByteArray(
               R"({"display":"x","timestamp":1,"project":"/w","sessionId":"s","n":[4.9e-324,1.7976931348623157e308]})")
        << true;
    QTest::newRow("byte order marks, raw and after an escape")
        << QByteArray(
               "{\"display\":\"\xEF\xBB\xBF\\n\xEF\xBB\xBFx\",\"timestamp\":1,\"project\":\"\xEF\xBB\xBF/w\","
               "\"sessionId\":\"\xEF\xBB\xBFs\"}")
        << true;
    QTest::newRow("lone surrogate id")
        << QByteArray(R"({"display":"x","timestamp":1,"project":"/w","sessionId":"\udc00\ud800"})") << true;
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

void AgentLineReadersTest::historyLinesWhereverTheAwkwardByteFalls() {
    // The reader scans strings 16 bytes at a time, and the end of a line in a different way: an
    // escape, a raw control character, a multi-byte character, a bad byte or a quote at every
    // place of the last string, near the end of the line and far from it.
    const QList<QByteArray> awkward{"\\n",  "\\u00e9", "\t", "\xC3\xA9", "\xE2\x80\xA8",
                                    "\xFF", "\\\"",    "\"", "\\"};
    for (const QByteArray& inserted : awkward) {
        for (int at = 0; at <= 40; ++at) {
            const QByteArray id = QByteArray(at, 'a') + inserted + QByteArray(40 - at, 'b');
            for (const QByteArray& line :
                 {R"({"display":"x","timestamp":1,"project":"/w","sessionId":")" + id + "\"}",
                  R"({"sessionId":")" + id +
                      R"(","display":"a longer text after the id","timestamp":1,"project":"/w"})"}) {
                const auto quick = HistoryEntry::fromJson(line);
                QVERIFY2(quick == HistoryEntry::fromFullJson(line), line.constData());
                QVERIFY2(newestHistoryEntries(line) ==
                             (quick ? QList<HistoryEntry>{*quick} : QList<HistoryEntry>{}),
                         line.constData());
            }
        }
    }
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

void AgentLineReadersTest::transcriptLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<QString>>("message");
    using M = std::optional<QString>;
    QTest::newRow("prompt")
        << QByteArray(
               R"({"parentUuid":null,"isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":"fix the build"},"uuid":"9b62","timestamp":"2025-09-20T11:58:20.433Z"})")
        << M("fix the build");
    QTest::newRow("blocks")
        << QByteArray(
               R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"a"},{"type":"tool_result","tool_use_id":"t","content":"ok"},{"type":"text","text":"b"}]}})")
        << M("a b");
    QTest::newRow("meta") << QByteArray(
                                 R"({"type":"user","isMeta":true,"message":{"role":"user","content":"x"}})")
                          << M();
    QTest::newRow("meta as text is not meta")
        << QByteArray(R"({"type":"user","isMeta":"true","message":{"role":"user","content":"x"}})") << M("x");
    QTest::newRow("wrappers only")
        << QByteArray(
               R"({"type":"user","message":{"role":"user","content":"<command-name>/clear</command-name>\n  <command-message>clear</command-message>\n  <command-args></command-args>"}})")
        << M();
    QTest::newRow("escaped type and a marked role")
        << QByteArray(
               "{\"type\":\"us\\u0065r\",\"message\":{\"role\":\"\xEF\xBB\xBFuser\",\"content\":\"x\"}}")
        << M("x");
    QTest::newRow("duplicate key in a block, full parser decides")
        << QByteArray(R"({"type":"user","message":{"role":"user","content":[{"text":"x","text":"y"}]}})")
        << M("y");
    QTest::newRow("bare string among blocks")
        << QByteArray(R"({"type":"user","message":{"role":"user","content":["t",{"text":"x"}]}})") << M();
    QTest::newRow("assistant") << QByteArray(
                                      R"({"type":"assistant","message":{"role":"user","content":"x"}})")
                               << M();
    QTest::newRow("a number no double holds")
        << QByteArray(R"({"type":"user","n":1e999,"message":{"role":"user","content":"x"}})") << M();
}

void AgentLineReadersTest::transcriptLines() {
    QFETCH(QByteArray, line);
    QFETCH(std::optional<QString>, message);
    QCOMPARE(typedUserMessage(line), typedUserMessageFull(line));
    QCOMPARE(typedUserMessage(line), message);
}

void AgentLineReadersTest::rolloutLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<bool>("prompted");
    QTest::newRow("session meta")
        << QByteArray(
               R"({"timestamp":"2025-09-20T10:00:00.000Z","type":"session_meta","payload":{"id":"0199a1b2","timestamp":"2025-09-20T10:00:00.000Z","cwd":"/w/a","originator":"codex_cli_rs","cli_version":"0.39.0","instructions":"be brief"}})")
        << true << false;
    QTest::newRow("session meta, time on the line")
        << QByteArray(
               R"({"timestamp":"2025-09-20T10:00:00Z","type":"session_m\u0065ta","payload":{"id":"x","cwd":"/w","timestamp":5}})")
        << true << false;
    QTest::newRow("meta with an id that is not text")
        << QByteArray(R"({"type":"session_meta","payload":{"id":7,"cwd":"/w"}})") << false << false;
    QTest::newRow("prompt")
        << QByteArray(
               R"({"timestamp":"2025-09-20T10:00:02.000Z","type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"  add a flag "},{"type":"input_text","text":"for \u00e9"}]}})")
        << false << true;
    QTest::newRow("environment context")
        << QByteArray(
               R"({"type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"<environment_context>\n</environment_context>"}]}})")
        << false << false;
    QTest::newRow("duplicate role, full parser decides")
        << QByteArray(
               R"({"type":"response_item","payload":{"role":"x","role":"user","content":[{"text":"dup"}]}})")
        << false << true;
    QTest::newRow("a part that is not an object")
        << QByteArray(R"({"type":"response_item","payload":{"role":"user","content":[{"text":"x"},1]}})")
        << false << false;
}

void AgentLineReadersTest::rolloutLines() {
    QFETCH(QByteArray, line);
    QFETCH(bool, identified);
    QFETCH(bool, prompted);
    // Once on a fresh head, once on a head that already knows the session.
    for (const bool known : {false, true}) {
        CodexHead quick;
        if (known) {
            quick.identifier = "known";
            quick.workingDirectory = "/known";
        }
        CodexHead full = quick;
        QCOMPARE(takeCodexHeadLine(line, quick), takeCodexHeadLineFull(line, full));
        QCOMPARE(quick, full);
        if (!known) {
            QCOMPARE(quick.identifier.has_value(), identified);
            QCOMPARE(quick.displayText.has_value(), prompted);
        }
    }
}

QUORVEL_TEST_GUILESS_MAIN(AgentLineReadersTest)

} // namespace agent_line_readers_test

#include "test_agent_line_readers.moc"
