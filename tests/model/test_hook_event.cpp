#include "model/HookEvent.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QSet>
#include <QtTest>

namespace hook_event_test {

using namespace quorvel;

QByteArray lineWithEvent(const QString& name) {
    return QJsonDocument(QJsonObject{{"event", name}, {"session_id", "s1"}, {"timestamp", 1700000000}})
        .toJson(QJsonDocument::Compact);
}

class HookEventTest : public QObject {
    Q_OBJECT

private slots:
    void eventNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("accepted");
        using T = HookEvent::EventType;
        const auto row = [](const char* tag, const QString& name, const char* normalized) {
            QTest::newRow(tag) << name << QString(normalized)
                               << enumFromRaw<T>(QString::fromLatin1(normalized)).has_value();
        };
        row("SessionStart", "SessionStart", "session_start");
        row("sessionStart", "sessionStart", "session_start");
        row("session-start", "session-start", "session_start");
        row("Session Start", "Session Start", "session_start");
        row("sessionstart", "sessionstart", "session_start");
        row("SESSION_START", "SESSION_START", "session_start");
        row("UserPromptSubmit", "UserPromptSubmit", "user_prompt_submit");
        row("user-prompt-submit", "user-prompt-submit", "user_prompt_submit");
        row("userpromptsubmit", "userpromptsubmit", "user_prompt_submit");
        row("Stop with blanks", " \n Stop\t\n", "stop");
        row("STOP", "STOP", "stop");
        row("NOTIFICATION", "NOTIFICATION", "notification");
        row("leading and trailing separators", "__-stop-_", "stop");
        row("separator runs", "session -- start", "session_start");
        row("digit before capital", "Session2Start", "session2_start");
        row("blank", "   ", "");
        row("other", "PreToolUse", "pre_tool_use");
    }

    void eventNames() {
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        QFETCH(bool, accepted);
        QCOMPARE(normalizedEventName(name), normalized);
        HookEventDecodeError error;
        const auto event = HookEvent::decode(lineWithEvent(name), &error);
        QCOMPARE(event.has_value(), accepted);
        if (accepted) {
            QCOMPARE(rawValue(event->event), normalized);
        } else {
            QCOMPARE(error.kind, HookEventDecodeError::Kind::dataCorrupted);
            QCOMPARE(error.description, "Unsupported hook event: " + name); // as written, not normalised
        }
    }

    void decodesAndKeysALine() {
        const auto event = HookEvent::decode(
            R"({"event":"stop","session_id":"a_b_c","cwd":"/home/me/app","timestamp":1700000000,"provider":"codex","extra":[1]})");
        QVERIFY(event);
        QCOMPARE(event->event, HookEvent::EventType::stop);
        QCOMPARE(event->sessionId, QString("a_b_c")); // stored as written
        QCOMPARE(event->cwd, std::optional<QString>("/home/me/app"));
        QCOMPARE(event->timestamp, Q_INT64_C(1700000000));
        QCOMPARE(event->provider, Provider::codex);
        QCOMPARE(event->normalizedSessionId(), std::optional<QString>("a-b-c"));
        QCOMPARE(event->hookSessionKey(), (HookSessionKey{Provider::codex, "a-b-c"}));
        QCOMPARE(event->hookSessionKey()->text(), QString("codex:a-b-c"));
    }

    void sessionIdentifiers_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("key"); // empty: no key
        QTest::newRow("claude keeps underscores")
            << QByteArray(R"({"event":"stop","session_id":"a_b_c","timestamp":1,"provider":"claude"})")
            << "claude:a_b_c";
        QTest::newRow("no provider: claude")
            << QByteArray(R"({"event":"stop","session_id":"a_b_c","timestamp":1})") << "claude:a_b_c";
        QTest::newRow("null provider: claude")
            << QByteArray(R"({"event":"stop","session_id":" x ","timestamp":1,"provider":null})")
            << "claude:x";
        QTest::newRow("empty id") << QByteArray(R"({"event":"stop","session_id":"","timestamp":1})") << "";
        QTest::newRow("blank id")
            << QByteArray(R"({"event":"stop","session_id":" \n\t","timestamp":1,"provider":"codex"})") << "";
    }

    void sessionIdentifiers() {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        const auto event = HookEvent::decode(line);
        QVERIFY(event);
        const auto sessionKey = event->hookSessionKey();
        QCOMPARE(sessionKey ? sessionKey->text() : QString(), key);
        QCOMPARE(event->normalizedSessionId().has_value(), !key.isEmpty());
    }

    void badLinesDecodeToNothing_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<HookEventDecodeError::Kind>("kind");
        using K = HookEventDecodeError::Kind;
        QTest::newRow("not JSON") << QByteArray("{\"event\":\"stop\",") << K::dataCorrupted;
        QTest::newRow("array") << QByteArray("[]") << K::dataCorrupted;
        QTest::newRow("no event") << QByteArray(R"({"session_id":"s","timestamp":1})") << K::keyNotFound;
        QTest::newRow("no session_id") << QByteArray(R"({"event":"stop","timestamp":1})") << K::keyNotFound;
        QTest::newRow("no timestamp") << QByteArray(R"({"event":"stop","session_id":"s"})") << K::keyNotFound;
        QTest::newRow("event as number")
            << QByteArray(R"({"event":1,"session_id":"s","timestamp":1})") << K::typeMismatch;
        QTest::newRow("timestamp as text")
            << QByteArray(R"({"event":"stop","session_id":"s","timestamp":"1"})") << K::typeMismatch;
        QTest::newRow("fractional timestamp")
            << QByteArray(R"({"event":"stop","session_id":"s","timestamp":1.5})") << K::typeMismatch;
        QTest::newRow("timestamp beyond 64 bits")
            << QByteArray(R"({"event":"stop","session_id":"s","timestamp":1e30})") << K::typeMismatch;
        QTest::newRow("cwd as number")
            << QByteArray(R"({"event":"stop","session_id":"s","cwd":5,"timestamp":1})") << K::typeMismatch;
        QTest::newRow("other provider")
            << QByteArray(R"({"event":"stop","session_id":"s","timestamp":1,"provider":"gemini"})")
            << K::dataCorrupted;
        QTest::newRow("provider in capitals")
            << QByteArray(R"({"event":"stop","session_id":"s","timestamp":1,"provider":"Claude"})")
            << K::dataCorrupted;
    }

    void badLinesDecodeToNothing() {
        QFETCH(QByteArray, line);
        QFETCH(HookEventDecodeError::Kind, kind);
        HookEventDecodeError error;
        QVERIFY(!HookEvent::decode(line, &error));
        QCOMPARE(error.kind, kind);
        QVERIFY(!error.description.isEmpty());
    }

    void absentCwdAndEncoding() {
        const auto event =
            HookEvent::decode(R"({"event":"notification","session_id":"s","cwd":null,"timestamp":2})");
        QVERIFY(event);
        QVERIFY(!event->cwd);
        QCOMPARE(event->encode(), QByteArray(R"({"event":"notification","session_id":"s","timestamp":2})"));

        HookEvent full;
        full.event = HookEvent::EventType::userPromptSubmit;
        full.sessionId = "id \"quoted\"\n";
        full.cwd = "/tmp/ä b";
        full.timestamp = 1700000000123;
        full.provider = Provider::codex;
        const QByteArray line = full.encode();
        QVERIFY(line.startsWith(R"({"event":"user_prompt_submit","session_id":)"));
        QVERIFY(line.indexOf("\"cwd\"") < line.indexOf("\"timestamp\"")); // the written key order
        QVERIFY(line.indexOf("\"timestamp\"") < line.indexOf("\"provider\""));
        QVERIFY(!line.contains('\n')); // one line
        const auto back = HookEvent::decode(line);
        QVERIFY(back);
        QCOMPARE(back->sessionId, full.sessionId);
        QCOMPARE(back->cwd, full.cwd);
        QCOMPARE(back->timestamp, full.timestamp);
        QCOMPARE(back->provider, full.provider);
        QCOMPARE(back->event, full.event);
    }

    void sessionKeysHashOnBothFields() {
        const QSet<HookSessionKey> keys{
            {Provider::claude, "a"}, {Provider::codex, "a"}, {Provider::claude, "a"}};
        QCOMPARE(keys.size(), 2);
    }
};

QUORVEL_TEST_GUILESS_MAIN(HookEventTest)

} // namespace hook_event_test

#include "test_hook_event.moc"
