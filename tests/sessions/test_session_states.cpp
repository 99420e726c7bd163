// State derivation from hook events and activity age, the matching of orphan events, and the
// conversion of stored choices made under bare session identifiers.
#include "sessions/CustomNames.h"
#include "sessions/SessionMonitor.h"
#include "support/TestMain.h"

#include <QTest>

namespace session_states_test {

using namespace quorvel;

const QDateTime kNow = QDateTime(QDate(2025, 9, 20), QTime(12, 0), Qt::UTC);

AgentSession session(const QString& id, Provider provider, const QDateTime& lastActive,
                     const QString& projectPath = QStringLiteral("/work/app")) {
    AgentSession s;
    s.id = id;
    s.provider = provider;
    s.projectPath = projectPath;
    s.displayText = id;
    s.startedAt = lastActive.addSecs(-600);
    s.lastActive = lastActive;
    return s;
}

HookEvent hookEvent(HookEvent::EventType type, const QString& id, qint64 timestamp,
                    std::optional<Provider> provider = Provider::claude,
                    std::optional<QString> cwd = std::nullopt) {
    HookEvent e;
    e.event = type;
    e.sessionId = id;
    e.timestamp = timestamp;
    e.provider = provider;
    e.cwd = std::move(cwd);
    return e;
}

qint64 seconds(const QDateTime& when) {
    return when.toSecsSinceEpoch();
}

class SessionStatesTest : public QObject {
    Q_OBJECT

private slots:
    void eventAndAge_data();
    void eventAndAge();
    void orphansAreMatchedByDirectoryAndTime();
    void orphanReplacesKeyedEventOnlyWhenNewer();
    void codexIdentifiersAreNormalisedBeforeLookup();
    void migrationMovesBareIdentifiersToKeys();
    void migrationCompletesOnlyWhenNothingIsLeft();
};

void SessionStatesTest::eventAndAge_data() {
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<std::optional<HookEvent::EventType>>("kind");
    QTest::addColumn<int>("gapSeconds"); // lastActive minus event time
    QTest::addColumn<SessionState>("state");
    using T = HookEvent::EventType;
    using K = std::optional<T>;
    QTest::newRow("stop 3 s before activity") << 4000 << K(T::stop) << 3 << SessionState::completed;
    QTest::newRow("stop exactly 5 s before") << 4000 << K(T::stop) << 5 << SessionState::completed;
    QTest::newRow("stop 6 s before") << 4000 << K(T::stop) << 6 << SessionState::idle;
    QTest::newRow("stop after the activity") << 99999 << K(T::stop) << -30 << SessionState::completed;
    QTest::newRow("notification") << 60 << K(T::notification) << 0 << SessionState::waitingForInput;
    QTest::newRow("prompt submitted") << 60 << K(T::userPromptSubmit) << 1 << SessionState::waitingForInput;
    QTest::newRow("session start takes the age") << 9000 << K(T::sessionStart) << 0 << SessionState::stale;
    QTest::newRow("no event, 4 minutes") << 240 << K() << 0 << SessionState::running;
    QTest::newRow("no event, 5 minutes") << 300 << K() << 0 << SessionState::idle;
    QTest::newRow("no event, 119 minutes") << 119 * 60 << K() << 0 << SessionState::idle;
    QTest::newRow("no event, 120 minutes") << 120 * 60 << K() << 0 << SessionState::stale;
    QTest::newRow("no event, future") << -100 << K() << 0 << SessionState::running;
}

void SessionStatesTest::eventAndAge() {
    QFETCH(int, ageSeconds);
    QFETCH(std::optional<HookEvent::EventType>, kind);
    QFETCH(int, gapSeconds);
    QFETCH(SessionState, state);
    const AgentSession s = session("s", Provider::claude, kNow.addSecs(-ageSeconds));
    QHash<QString, HookEvent> keyed;
    if (kind)
        keyed.insert("claude:s", hookEvent(*kind, "s", seconds(s.lastActive) - gapSeconds));
    const auto byKey = SessionMonitor::collectHookEventsBySessionKey({s}, keyed, {});
    const auto derived = SessionMonitor::deriveSessionStates({s}, byKey, kNow, 5.0, 120.0);
    QCOMPARE(derived.first().state, state);
}

void SessionStatesTest::orphansAreMatchedByDirectoryAndTime() {
    const qint64 eventTime = seconds(kNow.addSecs(-100));
    AgentSession far = session("far", Provider::claude, kNow.addSecs(-3000), "/work/app");
    AgentSession near = session("near", Provider::claude, kNow.addSecs(-97), "/work/app");
    AgentSession equal = session("equal", Provider::claude, kNow.addSecs(-103), "/work/app");
    AgentSession other = session("other", Provider::claude, kNow.addSecs(-100), "/work/elsewhere");
    AgentSession codex = session("cx", Provider::codex, kNow.addSecs(-100), "/work/app");
    const QList<AgentSession> sessions{far, near, equal, other, codex};

    // Inside a session's directory; the closest in time wins, the first of equals.
    const auto inside = SessionMonitor::collectHookEventsBySessionKey(
        sessions, {},
        {hookEvent(HookEvent::EventType::stop, "  ", eventTime, std::nullopt, "/work/app/src/")});
    QCOMPARE(inside.keys(), QStringList{"claude:near"});
    QCOMPARE(SessionMonitor::deriveSessionStates(sessions, inside, kNow, 5, 120).at(1).state,
             SessionState::completed);

    // A parent folder of the session's directory matches too; "/work/application" does not.
    QCOMPARE(SessionMonitor::collectHookEventsBySessionKey(
                 sessions, {}, {hookEvent(HookEvent::EventType::stop, "", eventTime, std::nullopt, "/work")})
                 .size(),
             1);
    QVERIFY(SessionMonitor::collectHookEventsBySessionKey(
                sessions, {},
                {hookEvent(HookEvent::EventType::stop, "", eventTime, std::nullopt, "/work/application")})
                .isEmpty());
    // A start is matched by the start time.
    far.startedAt = kNow.addSecs(-100);
    const auto started = SessionMonitor::collectHookEventsBySessionKey(
        {far, near}, {},
        {hookEvent(HookEvent::EventType::sessionStart, "", eventTime, std::nullopt, "/work/app")});
    QCOMPARE(started.keys(), QStringList{"claude:far"});
    // Codex events look among Codex sessions only.
    const auto codexOnly = SessionMonitor::collectHookEventsBySessionKey(
        sessions, {}, {hookEvent(HookEvent::EventType::stop, "", eventTime, Provider::codex, "/work/app")});
    QCOMPARE(codexOnly.keys(), QStringList{"codex:cx"});
}

void SessionStatesTest::orphanReplacesKeyedEventOnlyWhenNewer() {
    const AgentSession s = session("s", Provider::claude, kNow.addSecs(-10));
    const qint64 t = seconds(kNow.addSecs(-12));
    const QHash<QString, HookEvent> keyed{
        {"claude:s", hookEvent(HookEvent::EventType::notification, "s", t)}};
    const auto same = SessionMonitor::collectHookEventsBySessionKey(
        {s}, keyed, {hookEvent(HookEvent::EventType::stop, "", t, std::nullopt, "/work/app")});
    QCOMPARE(same.value("claude:s").event, HookEvent::EventType::notification);
    const auto newer = SessionMonitor::collectHookEventsBySessionKey(
        {s}, keyed,
        {hookEvent(HookEvent::EventType::stop, "", t + 1, std::nullopt, "/work/app"),
         hookEvent(HookEvent::EventType::notification, "", t + 1, std::nullopt, "/work/app")});
    QCOMPARE(newer.value("claude:s").event, HookEvent::EventType::stop);
}

void SessionStatesTest::codexIdentifiersAreNormalisedBeforeLookup() {
    const AgentSession hyphens = session("a-b-c", Provider::codex, kNow);
    const AgentSession underscores = session("x_y", Provider::codex, kNow);
    HookEvent fromHook = hookEvent(HookEvent::EventType::stop, "a_b_c", seconds(kNow), Provider::codex);
    const CandidatesByProvider candidates = SessionMonitor::makeCandidates({hyphens, underscores});
    QCOMPARE(SessionMonitor::resolveHookLookupKey(fromHook, candidates), QString("codex:a-b-c"));
    // The session's own underscores are not normalised, so its key is never found.
    HookEvent other = hookEvent(HookEvent::EventType::stop, "x_y", seconds(kNow), Provider::codex);
    QCOMPARE(SessionMonitor::resolveHookLookupKey(other, candidates), std::nullopt);
    // An event with an identifier is never matched by its directory.
    HookEvent unknown =
        hookEvent(HookEvent::EventType::stop, "zzz", seconds(kNow), Provider::codex, "/work/app");
    QCOMPARE(SessionMonitor::findSessionForHookEvent(unknown, candidates), std::nullopt);
}

void SessionStatesTest::migrationMovesBareIdentifiersToKeys() {
    const QList<AgentSession> sessions{session("shared", Provider::claude, kNow),
                                       session("shared", Provider::codex, kNow),
                                       session("named", Provider::claude, kNow)};
    QSet<QString> dismissed{"shared", "claude:kept"};
    QSet<QString> pinned{"gone", "codex:x"};
    QHash<QString, QString> names{{"named", "My name"}, {"elsewhere", "Stays"}};
    bool done = false;
    migrateLegacySessionKeys(sessions, dismissed, pinned, names, done);
    QCOMPARE(dismissed, (QSet<QString>{"claude:shared", "codex:shared", "claude:kept"}));
    QCOMPARE(pinned, (QSet<QString>{"gone", "codex:x"}));
    QCOMPARE(names, (QHash<QString, QString>{{"claude:named", "My name"}, {"elsewhere", "Stays"}}));
    QVERIFY(!done);
    const auto named = applyCustomNameOverrides(sessions, names);
    QCOMPARE(named.at(2).customName, QString("My name"));
    QCOMPARE(named.at(0).customName, std::nullopt);
}

void SessionStatesTest::migrationCompletesOnlyWhenNothingIsLeft() {
    const QList<AgentSession> sessions{session("a", Provider::claude, kNow)};
    QSet<QString> dismissed{"a"};
    QSet<QString> pinned;
    QHash<QString, QString> names;
    bool done = false;
    migrateLegacySessionKeys(sessions, dismissed, pinned, names, done);
    QVERIFY(!done); // converted something this time
    migrateLegacySessionKeys(sessions, dismissed, pinned, names, done);
    QVERIFY(done);
    QCOMPARE(dismissed, QSet<QString>{"claude:a"});
    // Once done, nothing is looked at again.
    QSet<QString> later{"b"};
    migrateLegacySessionKeys({session("b", Provider::claude, kNow)}, later, pinned, names, done);
    QCOMPARE(later, QSet<QString>{"b"});
    // Empty choices complete at once.
    QSet<QString> none;
    bool fresh = false;
    migrateLegacySessionKeys(sessions, none, pinned, names, fresh);
    QVERIFY(fresh);
}

QUORVEL_TEST_GUILESS_MAIN(SessionStatesTest)

} // namespace session_states_test

#include "test_session_states.moc"
