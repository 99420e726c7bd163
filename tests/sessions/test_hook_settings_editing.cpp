// The JSON reader with byte spans and the hook settings editor built on it: the app's entries go in
// and out, and every other byte of the user's file stays as it was.
#include "sessions/HookSettingsEditing.h"
#include "sessions/JsonSpans.h"
#include "support/TestMain.h"

#include <QtTest>

namespace hook_settings_editing_test {

using namespace quorvel;

const QList<OwnHook> kHooks = {{"SessionStart", "h start vestrel"}, {"Stop", "h 'stop' vestrel"}};

class HookSettingsEditingTest : public QObject {
    Q_OBJECT

private slots:
    void readsOnlyWhatEveryReaderReadsAlike_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error"); // empty: understood
        QTest::newRow("nested values")
            << QByteArray(R"( {"a": [1, -2.5e+3, true, null, {"b": "\u00e9"}]} )") << "";
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{}") << "";
        QTest::newRow("lone surrogate escape") << QByteArray(R"(["\ud800"])") << "";
        QTest::newRow("a key twice") << QByteArray("{\"a\": 1,\n \"b\": {\"c\": 1, \"c\": 2}}")
                                     << "line 2: the key \"c\" twice in one object";
        QTest::newRow("a key twice, once escaped")
            << QByteArray(R"({"a": 1, "\u0061": 2})") << "line 1: the key \"a\" twice";
        QTest::newRow("comment") << QByteArray("{\n// x\n}") << "line 2";
        QTest::newRow("trailing comma") << QByteArray("[1,]") << "not a JSON value";
        QTest::newRow("leading zero") << QByteArray("[01]") << "no comma between two elements";
        QTest::newRow("point without digits") << QByteArray("[1.]") << "without digits after its point";
        QTest::newRow("raw tab in a string") << QByteArray("[\"a\tb\"]") << "a control character";
        QTest::newRow("unknown escape") << QByteArray(R"(["\x"])") << "an unknown escape";
        QTest::newRow("short unicode escape") << QByteArray(R"(["\u12"])") << "a broken \\u escape";
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xc3\"]") << "not UTF-8";
        QTest::newRow("a second value") << QByteArray("{} {}") << "text after the end of the value";
        QTest::newRow("empty") << QByteArray() << "not a JSON value";
        QTest::newRow("unclosed string") << QByteArray("[\"abc") << "a string that does not end";
        QTest::newRow("too deep") << QByteArray(250, '[') + QByteArray(250, ']') << "nested too deeply";
    }
    void readsOnlyWhatEveryReaderReadsAlike() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const JsonReading reading = readJsonSpans(text);
        QCOMPARE(reading.root.has_value(), error.isEmpty());
        QVERIFY2(reading.error.contains(error), qPrintable(reading.error));
    }

    void spansPointAtTheValuesAsWritten() {
        const QByteArray text = "{\"a\" : [ 1e3 , \"x\\ty\" ], \"b\":{}}";
        const JsonReading reading = readJsonSpans(text);
        QVERIFY(reading.root);
        const JsonNode& root = *reading.root;
        QCOMPARE(text.sliced(root.begin, root.end - root.begin), text);
        const JsonNode& a = root.members.at(0).value;
        QCOMPARE(text.sliced(a.begin, a.end - a.begin), QByteArray("[ 1e3 , \"x\\ty\" ]"));
        QCOMPARE(a.elements.at(0).text, QByteArray("1e3"));
        QCOMPARE(a.elements.at(1).text, QByteArray("x\ty"));
        QCOMPARE(text.sliced(root.members.at(1).keyBegin, 3), QByteArray("\"b\""));
        // Numbers compare as written: a file that spells them otherwise is another file.
        QVERIFY(!sameJson(*readJsonSpans("[1e3]").root, *readJsonSpans("[1000]").root));
        QVERIFY(sameJson(*readJsonSpans("{\"a\": [1, \"\\u00e9\"]}").root,
                         *readJsonSpans("{ \"a\":[1,\"\xc3\xa9\"] }").root));
        QVERIFY(!sameJson(*readJsonSpans("{\"a\": 1, \"b\": 2}").root,
                          *readJsonSpans("{\"b\": 2, \"a\": 1}").root));
    }

    // The app's groups are written like the file around them and taken out to the byte.
    void installWritesLikeTheFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("installed");
        QTest::newRow("compact line")
            << QByteArray(R"({"hooks":{"Stop":[{"hooks":[]}]}})")
            << QByteArray(
                   R"({"hooks":{"Stop":[{"hooks":[]},{"matcher":"*","hooks":[{"type":"command","command":"h 'stop' vestrel"}]}],"SessionStart":[{"matcher":"*","hooks":[{"type":"command","command":"h start vestrel"}]}]}})");
        QTest::newRow("blanks after colons and commas")
            << QByteArray(R"({"model": "opus"})")
            << QByteArray(
                   R"({"model": "opus", "hooks": {"SessionStart": [{"matcher": "*", "hooks": [{"type": "command", "command": "h start vestrel"}]}], "Stop": [{"matcher": "*", "hooks": [{"type": "command", "command": "h 'stop' vestrel"}]}]}})");
        QTest::newRow("crlf, tabs, empty list of the user's")
            << QByteArray("{\r\n\t\"hooks\": {\r\n\t\t\"Stop\": []\r\n\t}\r\n}\r\n")
            << QByteArray(
                   "{\r\n\t\"hooks\": {\r\n\t\t\"Stop\": [\r\n\t\t\t{\r\n\t\t\t\t\"matcher\": \"*\",\r\n"
                   "\t\t\t\t\"hooks\": [\r\n\t\t\t\t\t{\r\n\t\t\t\t\t\t\"type\": \"command\",\r\n"
                   "\t\t\t\t\t\t\"command\": \"h 'stop' vestrel\"\r\n\t\t\t\t\t}\r\n\t\t\t\t]\r\n"
                   "\t\t\t}\r\n\t\t],\r\n\t\t\"SessionStart\": [\r\n\t\t\t{\r\n\t\t\t\t\"matcher\": "
                   "\"*\",\r\n"
                   "\t\t\t\t\"hooks\": [\r\n\t\t\t\t\t{\r\n\t\t\t\t\t\t\"type\": \"command\",\r\n"
                   "\t\t\t\t\t\t\"command\": \"h start vestrel\"\r\n\t\t\t\t\t}\r\n\t\t\t\t]\r\n"
                   "\t\t\t}\r\n\t\t]\r\n\t}\r\n}\r\n");
        QTest::newRow("empty file object")
            << QByteArray("{}")
            << QByteArray("{\n  \"hooks\": {\n    \"SessionStart\": [\n      {\n"
                          "        \"matcher\": \"*\",\n        \"hooks\": [\n"
                          "          {\n            \"type\": \"command\",\n"
                          "            \"command\": \"h start vestrel\"\n"
                          "          }\n        ]\n      }\n    ],\n"
                          "    \"Stop\": [\n      {\n        \"matcher\": \"*\",\n"
                          "        \"hooks\": [\n          {\n"
                          "            \"type\": \"command\",\n"
                          "            \"command\": \"h 'stop' vestrel\"\n"
                          "          }\n        ]\n      }\n    ]\n  }\n}");
    }
    void installWritesLikeTheFile() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, installed);
        const HookSettingsEdit edit = installOwnHooks(text, kHooks, {});
        QVERIFY2(!edit.error, qPrintable(edit.error.value_or("")));
        QCOMPARE(edit.text, installed);
        QVERIFY(edit.changed);
        QVERIFY(holdsOwnHook(edit.text));
        QVERIFY(!holdsOwnHook(text));
        const HookSettingsEdit again = installOwnHooks(edit.text, kHooks, edit.emptyBefore);
        QCOMPARE(again.text, installed);
        QVERIFY(!again.changed);
        const HookSettingsEdit removed = removeOwnHooks(edit.text, edit.emptyBefore);
        QVERIFY(!removed.error);
        QCOMPARE(removed.text, text);
    }

    // Taking out only the app's hook objects; a group or list goes when nothing else is left in it.
    void removesOnlyTheAppsEntries_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("removed");
        QTest::newRow("first of two in a group")
            << QByteArray(
                   R"({"hooks": {"Stop": [{"hooks": [{"command": "x vestrel"}, {"command": "mine"}], "m": 1}]}})")
            << QByteArray(R"({"hooks": {"Stop": [{"hooks": [{"command": "mine"}], "m": 1}]}})");
        QTest::newRow("runs in the middle and at the end")
            << QByteArray(R"({"hooks": {"S": [{"hooks": [{"command": "a"}, {"command": "vestrel 1"}, )"
                          R"({"command": "vestrel 2"}, {"command": "b"}, {"command": "vestrel 3"}, )"
                          R"({"command": "c"}, {"command": "vestrel 4"}]}]}})")
            << QByteArray(
                   R"({"hooks": {"S": [{"hooks": [{"command": "a"}, {"command": "b"}, {"command": "c"}]}]}})");
        QTest::newRow("whole group, others stay")
            << QByteArray("{\"hooks\": {\"Stop\": [\n  {\"hooks\": [{\"command\": \"a\"}]},\n  {\"hooks\": "
                          "[{\"command\": "
                          "\"vestrel\"}]},\n  {\"hooks\": [{\"command\": \"b\"}]}\n]}}")
            << QByteArray("{\"hooks\": {\"Stop\": [\n  {\"hooks\": [{\"command\": \"a\"}]},\n  {\"hooks\": "
                          "[{\"command\": "
                          "\"b\"}]}\n]}}");
        QTest::newRow("emptied list and hooks go, other keys stay")
            << QByteArray(R"({"a": 1, "hooks": {"Stop": [{"hooks": [{"command": "vestrel"}]}]}, "z": 2})")
            << QByteArray(R"({"a": 1, "z": 2})");
        QTest::newRow("hooks first of the file")
            << QByteArray(R"({"hooks": {"Stop": [{"hooks": [{"command": "vestrel"}]}]}, "z": 2})")
            << QByteArray(R"({"z": 2})");
        QTest::newRow("groups of other shapes are left")
            << QByteArray(
                   R"({"hooks": {"Stop": [1, {"hooks": "vestrel"}, {"hooks": [{"command": ["vestrel"]}]}], "X": {}}})")
            << QByteArray();
        QTest::newRow("nothing of the app's") << QByteArray(R"({"hooks": {"Stop": []}})") << QByteArray();
    }
    void removesOnlyTheAppsEntries() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, removed);
        const HookSettingsEdit edit = removeOwnHooks(text, {});
        QVERIFY(!edit.error);
        QCOMPARE(edit.changed, !removed.isEmpty());
        QCOMPARE(edit.text, removed.isEmpty() ? text : removed);
        QVERIFY(!holdsOwnHook(edit.text));
    }

    // A list or object the user had left empty comes back as it was written.
    void emptiedContainersComeBackAsRecorded() {
        const QByteArray text =
            R"({"hooks": {"Stop": [{"hooks": [{"command": "vestrel"}]}], "SessionStart": [{"hooks": [{"command": "vestrel"}]}]}})";
        const EmptyHookContainers before = {{"/hooks/Stop", " "}, {"/hooks/SessionStart", "x"}};
        const HookSettingsEdit edit = removeOwnHooks(text, before);
        // Not blank: not something the install can have recorded, so the list is written empty.
        QCOMPARE(edit.text, QByteArray(R"({"hooks": {"Stop": [ ], "SessionStart": []}})"));
        QCOMPARE(
            removeOwnHooks(R"({"hooks": {"S": [{"hooks": [{"command": "vestrel"}]}]}})", {{"/hooks", "\n"}})
                .text,
            QByteArray("{\"hooks\": {\n}}"));
        QCOMPARE(removeOwnHooks(R"( {"hooks": {"S": [{"hooks": [{"command": "vestrel"}]}]}} )", {{"/", "  "}})
                     .text,
                 QByteArray(" {  } "));
    }

    void settingsThatCannotBeEditedSayWhy_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a key twice") << QByteArray(R"({"a": 1, "a": 1})") << "the key \"a\" twice";
        QTest::newRow("not an object") << QByteArray("[]") << "does not hold a JSON object";
        QTest::newRow("hooks a list") << QByteArray(R"({"hooks": []})") << "\"hooks\" value is not an object";
        QTest::newRow("event an object")
            << QByteArray(R"({"hooks": {"Stop": {}}})") << "\"hooks\" entry \"Stop\" is not a list";
    }
    void settingsThatCannotBeEditedSayWhy() {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const HookSettingsEdit edit = installOwnHooks(text, kHooks, {});
        QVERIFY(edit.error);
        QVERIFY2(edit.error->contains(reason) && edit.error->endsWith("so it was left unchanged"),
                 qPrintable(*edit.error));
        QVERIFY(edit.text.isEmpty());
    }

    void newFileHoldsOnlyTheHooks() {
        // Quotes, backslashes and control characters in a command are escaped.
        const QByteArray quoted = newHookSettings({{"Stop", "a \"b\" \\ \t\x01 vestrel"}});
        QVERIFY2(quoted.contains("\"command\": \"a \\\"b\\\" \\\\ \\t\\u0001 vestrel\""), quoted.constData());
        QCOMPARE(readJsonSpans(quoted)
                     .root->members.at(0)
                     .value.members.at(0)
                     .value.elements.at(0)
                     .members.at(1)
                     .value.elements.at(0)
                     .members.at(1)
                     .value.text,
                 QByteArray("a \"b\" \\ \t\x01 vestrel"));

        const QByteArray text = newHookSettings(kHooks);
        QVERIFY(text.endsWith("}\n"));
        const HookSettingsEdit removed = removeOwnHooks(text, {});
        QCOMPARE(removed.text, QByteArray("{}\n"));
        QCOMPARE(installOwnHooks("{}\n", kHooks, {}).text, text);
    }
};

QUORVEL_TEST_GUILESS_MAIN(HookSettingsEditingTest)

} // namespace hook_settings_editing_test

#include "test_hook_settings_editing.moc"
