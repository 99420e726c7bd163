#include "sessions/TomlNotifyEditing.h"
#include "support/TestMain.h"

#include <QtTest>

namespace toml_notify_editing_test {

using namespace quorvel;

const QByteArray kMarker = kCodexMarkerComment;
const QStringList kOurs = {"/usr/bin/python3", "/home/u/.vestrel/ingest_hook_event.py", "codex",
                           "--vestrel-codex-notify"};

class TomlNotifyEditingTest : public QObject {
    Q_OBJECT

private slots:
    void findsOnlyTheTopLevelAssignment_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("assignment"); // empty: none
        QTest::addColumn<QByteArray>("firstTable"); // the text from the first header on
        QTest::newRow("one line, comment after")
            << QByteArray("model = \"o3\"\nnotify = [\"a\"] # c\n[tui]\n") << QByteArray("notify = [\"a\"]")
            << QByteArray("[tui]\n");
        QTest::newRow("multi-line array") << QByteArray("notify = [\n  \"a\",\n  \"b\"\n]\nmodel = \"o3\"\n")
                                          << QByteArray("notify = [\n  \"a\",\n  \"b\"\n]") << QByteArray();
        QTest::newRow("only inside a table") << QByteArray("model = \"o3\"\n[tui]\nnotify = [\"a\"]\n")
                                             << QByteArray() << QByteArray("[tui]\nnotify = [\"a\"]\n");
        QTest::newRow("commented out") << QByteArray("# notify = [\"a\"]\n") << QByteArray() << QByteArray();
        QTest::newRow("longer keys") << QByteArray("notify_extra = [\"a\"]\nnotifyx= 1\n") << QByteArray()
                                     << QByteArray();
        QTest::newRow("quoted key") << QByteArray("x = 1\n  \"notify\"\t= ['a']\n")
                                    << QByteArray("  \"notify\"\t= ['a']") << QByteArray();
        QTest::newRow("header with a comment")
            << QByteArray("a = 1\n[mcp_servers.docs] # docs\nnotify = [\"t\"]\n") << QByteArray()
            << QByteArray("[mcp_servers.docs] # docs\nnotify = [\"t\"]\n");
        QTest::newRow("lookalikes in a multi-line string")
            << QByteArray("p = '''\n[IMPORTANT]\nnotify = [\"x\"]\n'''\nnotify = [\"y\"]\n")
            << QByteArray("notify = [\"y\"]") << QByteArray();
        QTest::newRow("lookalike rows in an array")
            << QByteArray("m = [\n  [\"c\", \"d\"],\n]\nnotify = []\n[t]\n") << QByteArray("notify = []")
            << QByteArray("[t]\n");
        QTest::newRow("dotted keys are no header")
            << QByteArray("tui.theme = 1\nnotify = []\n  [[skills]]\n") << QByteArray("notify = []")
            << QByteArray("  [[skills]]\n");
        QTest::newRow("byte order mark")
            << QByteArray("\xef\xbb\xbfnotify = []\n") << QByteArray("notify = []") << QByteArray();
    }
    void findsOnlyTheTopLevelAssignment() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, assignment);
        QFETCH(QByteArray, firstTable);
        const TomlKeyRange range = findTomlKeyRange("notify", text);
        QVERIFY(!range.error);
        QCOMPARE(range.items.has_value(), !assignment.isEmpty());
        if (range.items)
            QCOMPARE(text.sliced(range.begin, range.valueEnd - range.begin), assignment);
        QCOMPARE(range.firstTable < 0 ? QByteArray() : text.sliced(range.firstTable), firstTable);
    }

    void readsItemsOfEveryStringForm_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("basic") << QByteArray("notify = [\"a\", \"b c\"]") << QStringList{"a", "b c"};
        QTest::newRow("empty array") << QByteArray("notify = []") << QStringList{};
        QTest::newRow("literal strings")
            << QByteArray("notify = ['notify-send', 'C:\\x']") << QStringList{"notify-send", "C:\\x"};
        QTest::newRow("escapes") << QByteArray("notify = [\"a\\\"b\", \"c\\\\d\", \"e\\tf\", \"\\u00e9\"]")
                                 << QStringList{"a\"b", "c\\d", "e\tf", QString::fromUtf8("é")};
        QTest::newRow("a leading U+FEFF is part of the item")
            << QByteArray("notify = [\"\xef\xbb\xbf\xef\xbb\xbf"
                          "a\"]")
            << QStringList{QString(2, QChar(0xFEFF)) + "a"};
        QTest::newRow("multi-line strings")
            << QByteArray("notify = [\"\"\"a\"\"\", '''\nb''']") << QStringList{"a", "b"};
        QTest::newRow("comment with quotes inside array")
            << QByteArray("notify = [\n  \"a\", # \"not an item\"\n  \"b\",\n]") << QStringList{"a", "b"};
    }
    void readsItemsOfEveryStringForm() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, items);
        QCOMPARE(parseTomlStringArray("notify", text), std::optional<QStringList>(items));
    }

    void textsThatCannotBeEditedSayWhy_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a string") << QByteArray("notify = \"x\"") << "not a plain list of strings";
        QTest::newRow("a number item") << QByteArray("notify = [\"a\", 1]") << "not a plain list of strings";
        QTest::newRow("a table") << QByteArray("[notify]\nx = 1\n") << "not a plain list of strings";
        QTest::newRow("a key twice") << QByteArray("a = 1\na = 2\n") << "not valid TOML (line 2";
        QTest::newRow("not UTF-8") << QByteArray("a = \"\xff\"\n") << "not valid TOML";
    }
    void textsThatCannotBeEditedSayWhy() {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const TomlKeyRange range = findTomlKeyRange("notify", text);
        QVERIFY(range.error);
        QVERIFY2(range.error->contains(reason), qPrintable(*range.error));
        QVERIFY(!parseTomlStringArray("notify", text));
        const TomlEdit render = renderTomlKey("notify", kOurs, kMarker, text);
        QCOMPARE(render.error, range.error);
        QVERIFY(render.text.isEmpty());
        QCOMPARE(removeTomlKey("notify", kMarker, text).error, range.error);
    }

    void formattedItemsReadBackUnchanged() {
        const QStringList items = {"plain",
                                   "quote \" inside",
                                   "back\\slash",
                                   "\\\"both\\\"",
                                   "#hash [x]",
                                   "new\nline",
                                   QString("bell") + QChar(7) + QChar(0x7F),
                                   QString::fromUtf8("ünïcode ✓")};
        const QByteArray formatted = formatTomlStringArray(items);
        QVERIFY(!formatted.contains('\n'));
        QCOMPARE(formatTomlStringArray({"a", "b"}), QByteArray("[\"a\", \"b\"]"));
        QCOMPARE(parseTomlStringArray("notify", "notify = " + formatted), std::optional<QStringList>(items));
    }

    void rendersTheAssignment_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("withMarker");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray line = "notify = [\"x\", \"y\"]";
        QTest::newRow("empty text") << QByteArray() << true << kMarker + "\n" + line;
        QTest::newRow("insert before first header")
            << QByteArray("a = 1\nb = 2\n\nc = 3\n[tui]\nd = 4\n") << true
            << "a = 1\nb = 2\n\nc = 3\n" + kMarker + "\n" + line + "\n\n[tui]\nd = 4\n";
        QTest::newRow("append without header")
            << QByteArray("a = 1\n") << true << "a = 1\n\n" + kMarker + "\n" + line;
        QTest::newRow("replace multi-line")
            << QByteArray("a = 1\nnotify = [\n  \"old\",\n]\nb = 2") << false << "a = 1\n" + line + "\nb = 2";
        QTest::newRow("replace drops marker")
            << "a = 1\n" + kMarker + "\nnotify = [\"old\"]\nb = 2" << false << "a = 1\n" + line + "\nb = 2";
        QTest::newRow("replace keeps one marker") << kMarker + "\nnotify = [\"old\"]\n"
                                                  << true << kMarker + "\n" + line + "\n";
        QTest::newRow("table-scoped notify untouched")
            << QByteArray("[tui]\nnotify = [\"t\"]") << true
            << kMarker + "\n" + line + "\n\n[tui]\nnotify = [\"t\"]";
        QTest::newRow("hash in old item keeps next line")
            << QByteArray("notify = [\"#\"]\nmodel = \"o3\"") << false << line + "\nmodel = \"o3\"";
        QTest::newRow("comment after the value stays")
            << QByteArray("notify = ['a'] # mine\n") << true << kMarker + "\n" + line + " # mine\n";
        QTest::newRow("crlf lines") << QByteArray("a = 1\r\n[t]\r\n") << true
                                    << "a = 1\r\n" + kMarker + "\r\n" + line + "\r\n\r\n[t]\r\n";
    }
    void rendersTheAssignment() {
        QFETCH(QByteArray, text);
        QFETCH(bool, withMarker);
        QFETCH(QByteArray, expected);
        const auto marker = withMarker ? std::optional<QByteArray>(kMarker) : std::nullopt;
        const TomlEdit edit = renderTomlKey("notify", {"x", "y"}, marker, text);
        QVERIFY2(!edit.error, qPrintable(edit.error.value_or("")));
        QCOMPARE(edit.text, expected);
    }

    void removesTheAssignment_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("between empty lines")
            << QByteArray("a = 1\n\nnotify = [\"x\"]\n\nb = 2") << QByteArray("a = 1\n\nb = 2");
        QTest::newRow("with marker") << "a = 1\n" + kMarker + "\nnotify = [\n\"x\"\n]\nb = 2"
                                     << QByteArray("a = 1\nb = 2");
        QTest::newRow("absent") << QByteArray("a = 1\n[t]\nnotify = [\"x\"]")
                                << QByteArray("a = 1\n[t]\nnotify = [\"x\"]");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("first line") << QByteArray("notify = [\"x\"]\n\nb = 2") << QByteArray("\nb = 2");
        QTest::newRow("comment after the value")
            << QByteArray("a = 1\nnotify = [] # ours\nb = 2\n") << QByteArray("a = 1\nb = 2\n");
    }
    void removesTheAssignment() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const TomlEdit edit = removeTomlKey("notify", kMarker, text);
        QVERIFY(!edit.error);
        QCOMPARE(edit.text, expected);
    }

    // An edit whose result would not read back as asked for is refused rather than written: here
    // an item that cannot be written as UTF-8 (a lone surrogate, as a JSON backup may hold).
    void editsThatWouldNotReadBackAreRefused() {
        const TomlEdit edit = renderTomlKey("notify", {QString(QChar(0xD800))}, std::nullopt, "a = 1\n");
        QVERIFY(edit.error);
        QVERIFY(edit.text.isEmpty());
    }

    // Writing the app's line into a file and taking it out again gives the file back byte for byte.
    void renderThenRemoveGivesTheFileBack_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("blank line before table")
            << QByteArray("model = \"o3\"\n\n[tui]\nnotifications = true\n");
        QTest::newRow("no blank line before table")
            << QByteArray("model = \"o3\"\n[tui]\nnotifications = true\n");
        QTest::newRow("table on first line") << QByteArray("[tui]\nnotifications = true\n");
        QTest::newRow("no table, final newline") << QByteArray("# my config\nmodel = \"o3\"\n");
        QTest::newRow("no table, no final newline") << QByteArray("model = \"o3\"");
        QTest::newRow("crlf lines") << QByteArray("model = \"o3\"\r\n\r\n[tui]\r\nx = 1\r\n");
        QTest::newRow("crlf, no table") << QByteArray("model = \"o3\"\r\n");
        QTest::newRow("byte order mark only") << QByteArray("\xef\xbb\xbf");
        QTest::newRow("byte order mark and table") << QByteArray("\xef\xbb\xbf[tui]\n");
        QTest::newRow("empty") << QByteArray();
    }
    void renderThenRemoveGivesTheFileBack() {
        QFETCH(QByteArray, text);
        const TomlEdit installed = renderTomlKey("notify", kOurs, kMarker, text);
        QVERIFY2(!installed.error, qPrintable(installed.error.value_or("")));
        QCOMPARE(parseTomlStringArray("notify", installed.text), std::optional<QStringList>(kOurs));
        QCOMPARE(renderTomlKey("notify", kOurs, kMarker, installed.text).text, installed.text);
        const TomlEdit removed = removeTomlKey("notify", kMarker, installed.text);
        QVERIFY(!removed.error);
        QCOMPARE(removed.text, text);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TomlNotifyEditingTest)

} // namespace toml_notify_editing_test

#include "test_toml_notify_editing.moc"
