#include "sessions/TomlNotifyEditing.h"

#include <QtTest>

using namespace quorvel;

namespace {
const QString kMarker = QString::fromLatin1(kCodexMarkerComment);
const QStringList kOurs = {"/usr/bin/python3", "/home/u/.vestrel/ingest_hook_event.py", "codex",
                           "--vestrel-codex-notify"};
} // namespace

class TomlNotifyEditingTest : public QObject {
    Q_OBJECT

private slots:
    void findsOnlyTheTopLevelAssignment_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("first"); // -1: none
        QTest::addColumn<int>("last");
        QTest::newRow("one line") << "model = \"o3\"\nnotify = [\"a\"]\n[tui]\n" << 1 << 1;
        QTest::newRow("multi-line array") << "notify = [\n  \"a\",\n  \"b\"\n]\nmodel = \"o3\"\n" << 0 << 3;
        QTest::newRow("only inside a table") << "model = \"o3\"\n[tui]\nnotify = [\"a\"]\n" << -1 << -1;
        QTest::newRow("first line a header") << "[tui]\nnotify = [\"a\"]\n" << -1 << -1;
        QTest::newRow("commented out") << "# notify = [\"a\"]\n" << -1 << -1;
        QTest::newRow("longer key") << "notify_extra = [\"a\"]\nnotifyx= 1\n" << -1 << -1;
        QTest::newRow("blanks before =") << "notify\t  = [\"a\"]\n" << 0 << 0;
        // A "#" or a bracket inside an item must not open the array for the lines after it.
        QTest::newRow("hash inside item") << "notify = [\"/home/c#dev/x\", \"]\"]\nmodel = \"o3\"\n"
                                          << 0 << 0;
        QTest::newRow("bracket in literal") << "notify = ['[x', \"y\"]\nmodel = \"o3\"\n" << 0 << 0;
        QTest::newRow("comment after open") << "notify = [ # the hook\n  \"a\" ]\nmodel = 1\n" << 0 << 1;
        QTest::newRow("unclosed stops at table") << "notify = [\n\"a\",\n[tui]\nx = 1\n" << 0 << 1;
    }
    void findsOnlyTheTopLevelAssignment() {
        QFETCH(QString, text);
        QFETCH(int, first);
        QFETCH(int, last);
        const auto range = findTomlKeyRange("notify", text.split('\n'));
        if (first < 0) {
            QVERIFY(!range);
        } else {
            QVERIFY(range);
            QCOMPARE(*range, (TomlLineRange{first, last}));
        }
    }

    void readsItemsOfBothStringForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("readable");
        QTest::newRow("basic") << "notify = [\"a\", \"b c\"]" << QStringList{"a", "b c"} << true;
        QTest::newRow("empty array") << "notify = []" << QStringList{} << true;
        QTest::newRow("literal strings")
            << "notify = ['notify-send', 'C:\\x']" << QStringList{"notify-send", "C:\\x"} << true;
        QTest::newRow("escapes") << "notify = [\"a\\\"b\", \"c\\\\d\", \"e\\tf\", \"\\u00e9\"]"
                                 << QStringList{"a\"b", "c\\d", "e\tf", QString::fromUtf8("é")} << true;
        QTest::newRow("comment with quotes inside array")
            << "notify = [\n  \"a\", # \"not an item\"\n  \"b\",\n]" << QStringList{"a", "b"} << true;
        QTest::newRow("not an array") << "notify = \"x\"" << QStringList{"x"} << false;
        QTest::newRow("number item") << "notify = [\"a\", 1]" << QStringList{"a"} << false;
        QTest::newRow("multi-line string") << "notify = [\"\"\"a\"\"\"]" << QStringList{"", "a", ""} << false;
        QTest::newRow("text after array") << "notify = [\"a\"] x" << QStringList{"a"} << false;
    }
    void readsItemsOfBothStringForms() {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QFETCH(bool, readable);
        const auto parsed = parseTomlStringArray("notify", text);
        QVERIFY(parsed);
        QCOMPARE(*parsed, items);
        QCOMPARE(isReadableTomlStringArray("notify", text), readable);
    }

    void noAssignmentReadsAsNone() {
        QVERIFY(!parseTomlStringArray("notify", "model = \"o3\"\n"));
        QVERIFY(!parseTomlStringArray("notify", ""));
        QVERIFY(!isReadableTomlStringArray("notify", "model = 1"));
    }

    void formattedItemsReadBackUnchanged() {
        const QStringList items = {"plain",
                                   "quote \" inside",
                                   "back\\slash",
                                   "\\\"both\\\"",
                                   "#hash [x]",
                                   "new\nline",
                                   QString("bell") + QChar(7),
                                   QString::fromUtf8("ünïcode ✓")};
        const QString formatted = formatTomlStringArray(items);
        QVERIFY(!formatted.contains('\n'));
        QCOMPARE(formatTomlStringArray({"a", "b"}), QString("[\"a\", \"b\"]"));
        const QString text = "notify = " + formatted;
        QCOMPARE(parseTomlStringArray("notify", text).value(), items);
        QVERIFY(isReadableTomlStringArray("notify", text));
    }

    void rendersTheAssignment_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withMarker");
        QTest::addColumn<QString>("expected");
        const QString line = "notify = [\"x\", \"y\"]";
        QTest::newRow("empty text") << "" << true << kMarker + "\n" + line;
        QTest::newRow("insert before first header")
            << "a = 1\nb = 2\n\nc = 3\n[tui]\nd = 4\n"
            << true << "a = 1\nb = 2\n\nc = 3\n" + kMarker + "\n" + line + "\n\n[tui]\nd = 4\n";
        QTest::newRow("append without header") << "a = 1\n" << true << "a = 1\n\n" + kMarker + "\n" + line;
        QTest::newRow("replace multi-line")
            << "a = 1\nnotify = [\n  \"old\",\n]\nb = 2" << false << "a = 1\n" + line + "\nb = 2";
        QTest::newRow("replace drops marker")
            << "a = 1\n" + kMarker + "\nnotify = [\"old\"]\nb = 2" << false << "a = 1\n" + line + "\nb = 2";
        QTest::newRow("replace keeps one marker") << kMarker + "\nnotify = [\"old\"]\n"
                                                  << true << kMarker + "\n" + line + "\n";
        QTest::newRow("table-scoped notify untouched")
            << "[tui]\nnotify = [\"t\"]" << true << kMarker + "\n" + line + "\n\n[tui]\nnotify = [\"t\"]";
        QTest::newRow("hash in old item keeps next line")
            << "notify = [\"#\"]\nmodel = \"o3\"" << false << line + "\nmodel = \"o3\"";
    }
    void rendersTheAssignment() {
        QFETCH(QString, text);
        QFETCH(bool, withMarker);
        QFETCH(QString, expected);
        const auto marker = withMarker ? std::optional<QString>(kMarker) : std::nullopt;
        QCOMPARE(renderTomlKey("notify", {"x", "y"}, marker, text), expected);
    }

    void removesTheAssignment_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("between empty lines") << "a = 1\n\nnotify = [\"x\"]\n\nb = 2"
                                             << "a = 1\n\nb = 2";
        QTest::newRow("with marker") << "a = 1\n" + kMarker + "\nnotify = [\n\"x\"\n]\nb = 2"
                                     << "a = 1\nb = 2";
        QTest::newRow("absent") << "a = 1\n[t]\nnotify = [\"x\"]"
                                << "a = 1\n[t]\nnotify = [\"x\"]";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("first line") << "notify = [\"x\"]\n\nb = 2"
                                    << "\nb = 2";
    }
    void removesTheAssignment() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(removeTomlKey("notify", kMarker, text), expected);
    }

    // Writing the app's line into a file and taking it out again gives the file back byte for byte.
    void renderThenRemoveGivesTheFileBack_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("blank line before table") << "model = \"o3\"\n\n[tui]\nnotifications = true\n";
        QTest::newRow("no blank line before table") << "model = \"o3\"\n[tui]\nnotifications = true\n";
        QTest::newRow("table on first line") << "[tui]\nnotifications = true\n";
        QTest::newRow("no table, final newline") << "# my config\nmodel = \"o3\"\n";
        QTest::newRow("no table, no final newline") << "model = \"o3\"";
        QTest::newRow("crlf lines") << "model = \"o3\"\r\n\r\n[tui]\r\nx = 1\r\n";
        QTest::newRow("empty") << "";
    }
    void renderThenRemoveGivesTheFileBack() {
        QFETCH(QString, text);
        const QString installed = renderTomlKey("notify", kOurs, kMarker, text);
        QCOMPARE(parseTomlStringArray("notify", installed).value(), kOurs);
        const QString twice = renderTomlKey("notify", kOurs, kMarker, installed);
        QCOMPARE(twice, installed);
        QCOMPARE(removeTomlKey("notify", kMarker, installed), text);
    }
};

QTEST_GUILESS_MAIN(TomlNotifyEditingTest)
#include "test_toml_notify_editing.moc"
