#include "sessions/TranscriptAnalyzer.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/BlockedReads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <random>

#include <unistd.h>

namespace transcript_analyzer_test {

using namespace quorvel;
namespace TA = quorvel::TranscriptAnalyzer;

QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray user(const QString& text) {
    return line({{"type", "user"}, {"message", QJsonObject{{"role", "user"}, {"content", text}}}});
}

QByteArray assistant(const QString& text) {
    return line({{"type", "assistant"}, {"message", QJsonObject{{"role", "assistant"}, {"content", text}}}});
}

// An assistant entry with tool calls (name, input or null) and an optional text block first.
QByteArray tools(const QList<QPair<QString, QJsonValue>>& calls, const QString& text = {}) {
    QJsonArray blocks;
    if (!text.isEmpty())
        blocks.append(QJsonObject{{"type", "text"}, {"text", text}});
    for (const auto& [name, input] : calls) {
        QJsonObject block{{"type", "tool_use"}, {"name", name}, {"id", "toolu_1"}};
        if (!input.isNull())
            block.insert("input", input);
        blocks.append(block);
    }
    return line(
        {{"type", "assistant"}, {"message", QJsonObject{{"role", "assistant"}, {"content", blocks}}}});
}

QByteArray apiError(const QString& text) {
    QJsonObject entry{{"type", "assistant"}, {"isApiErrorMessage", true}};
    if (!text.isEmpty())
        entry.insert("message", QJsonObject{{"role", "assistant"}, {"content", text}});
    return line(entry);
}

QList<QPair<QString, QJsonValue>> named(const QStringList& names) {
    QList<QPair<QString, QJsonValue>> calls;
    for (const QString& name : names)
        calls.append({name, QJsonObject{{"file_path", "/x"}}});
    return calls;
}

// A line of `size` bytes the agent writes beside the turns (no user or assistant entry).
QByteArray padding(int size) {
    QByteArray entry = line({{"type", "system"}, {"subtype", "informational"}, {"content", ""}});
    entry.insert(entry.indexOf("\"\"") + 1, QByteArray(qMax(0, size - int(entry.size())), 'x'));
    return entry;
}

// A tool's result, which the agent writes as a user entry.
QByteArray toolResult(const QString& output) {
    const QJsonArray blocks{
        QJsonObject{{"type", "tool_result"}, {"tool_use_id", "toolu_1"}, {"content", output}}};
    return line({{"type", "user"}, {"message", QJsonObject{{"role", "user"}, {"content", blocks}}}});
}

// Filler of exactly `length` characters that holds no sentence end and no review keyword.
QString filler(int length) {
    QString text;
    while (text.size() < length)
        text += "lorem ipsum dolor ";
    return text.left(length);
}

class TranscriptAnalyzerTest : public QObject {
    Q_OBJECT

private slots:
    void classifiesTheLastTurn_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<TranscriptOutcome>("outcome");
        QTest::addColumn<QString>("message");

        QTest::newRow("session limit wins over tools")
            << QList<QByteArray>{user("go"), tools(named({"Write"})),
                                 assistant("Oops: Session LIMIT reached here"), tools(named({"Edit"}))}
            << TranscriptOutcome::sessionLimitReached
            << QString("Session limit reached. Please start a new conversation.");
        QTest::newRow("session limit too far back")
            << QList<QByteArray>{user("go"), assistant("session limit reached"), assistant("a"),
                                 assistant("b"), assistant("Back again and done")}
            << TranscriptOutcome::taskCompleted << QString("Back again and done");
        QTest::newRow("api error before the last prompt")
            << QList<QByteArray>{apiError("**Overloaded** (529)"), user("retry"), assistant("fine")}
            << TranscriptOutcome::apiError << QString("Overloaded (529)");
        QTest::newRow("api error without text")
            << QList<QByteArray>{user("x"), apiError({})} << TranscriptOutcome::apiError
            << QString("API error occurred");
        QTest::newRow("question from the tool")
            << QList<QByteArray>{user("x"),
                                 tools({{"AskUserQuestion",
                                         QJsonObject{
                                             {"questions", QJsonArray{QJsonObject{
                                                               {"question", "Use **Postgres** or SQLite?"},
                                                               {"header", "DB"}}}}}}})}
            << TranscriptOutcome::needsInput << QString("Use Postgres or SQLite?");
        QTest::newRow("question from the text")
            << QList<QByteArray>{user("x"),
                                 assistant("I looked around.\nShould I also update the docs?\nOr what "
                                           "would you like next?\nOk?"),
                                 tools({{"AskUserQuestion", QJsonValue()}})}
            << TranscriptOutcome::needsInput << QString("Or what would you like next?");
        QTest::newRow("question with nothing to say")
            << QList<QByteArray>{user("x"), tools({{"AskUserQuestion", QJsonObject{}}})}
            << TranscriptOutcome::needsInput << QString("Claude needs your input to continue");
        QTest::newRow("plan heading")
            << QList<QByteArray>{user("x"),
                                 tools({{"ExitPlanMode",
                                         QJsonObject{{"plan", "\n# Add the login page\n\n1. Form"}}}})}
            << TranscriptOutcome::planReady << QString("Add the login page");
        QTest::newRow("plan of blank lines")
            << QList<QByteArray>{user("x"), tools({{"ExitPlanMode", QJsonObject{{"plan", "  \n\t\n"}}}})}
            << TranscriptOutcome::planReady << QString("");
        QTest::newRow("plan without input")
            << QList<QByteArray>{user("x"), tools({{"ExitPlanMode", QJsonValue()}})}
            << TranscriptOutcome::planReady << QString("Plan is ready for review");
        QTest::newRow("plan earlier, then edits")
            << QList<QByteArray>{user("x"), tools({{"ExitPlanMode", QJsonObject{{"plan", "p"}}}}),
                                 tools(named({"Edit", "Bash"}), "Implemented it")}
            << TranscriptOutcome::taskCompleted << QString::fromUtf8("Implemented it — 1 edited, 1 cmds");
        QTest::newRow("review of 250 characters")
            << QList<QByteArray>{user("x"), tools(named({"Read", "Grep"})),
                                 tools(named({"Read"}),
                                       filler(200) + "\nI finished the Review of the parser. Ok")}
            << TranscriptOutcome::reviewComplete << QString("I finished the Review of the parser");
        QTest::newRow("review too short")
            << QList<QByteArray>{user("x"), tools(named({"Read", "Grep", "Read"}), filler(200))}
            << TranscriptOutcome::taskCompleted << QString(filler(147).trimmed() + QString::fromUtf8("…"));
        QTest::newRow("edit summary")
            << QList<QByteArray>{user("x"), tools(named({"Write", "Edit", "Edit"})),
                                 tools(named({"MultiEdit", "Bash"})), assistant("All done")}
            << TranscriptOutcome::taskCompleted << QString::fromUtf8("All done — 1 new, 3 edited, 1 cmds");
        QTest::newRow("edits without text") << QList<QByteArray>{user("x"), tools(named({"Bash"}))}
                                            << TranscriptOutcome::taskCompleted << QString("1 cmds");
        QTest::newRow("one other tool") << QList<QByteArray>{user("x"), tools(named({"WebFetch"}))}
                                        << TranscriptOutcome::taskCompleted << QString("1 tool used");
        QTest::newRow("two other tools") << QList<QByteArray>{user("x"), tools(named({"WebFetch", "Task"}))}
                                         << TranscriptOutcome::taskCompleted << QString("2 tools used");
        QTest::newRow("nothing said or done")
            << QList<QByteArray>{user("x"), line({{"type", "summary"}})} << TranscriptOutcome::taskCompleted
            << QString("Task completed");
        QTest::newRow("tools before the last prompt don't count")
            << QList<QByteArray>{user("a"), tools({{"ExitPlanMode", QJsonObject{{"plan", "old"}}}}),
                                 user("b"), assistant("Answered the *question*.")}
            << TranscriptOutcome::taskCompleted << QString("Answered the question.");
        QTest::newRow("long last text, long first sentence")
            << QList<QByteArray>{user("x"), assistant("Short. " + QString(160, 'w') + ". " + filler(233))}
            << TranscriptOutcome::taskCompleted << QString(147, 'w') + QString::fromUtf8("…");
    }
    void classifiesTheLastTurn() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(TranscriptOutcome, outcome);
        QFETCH(QString, message);
        test::TempHome home;
        const QString path = home.write("t.jsonl", lines.join('\n') + '\n');
        const auto verdict = TA::analyzeTranscript(path);
        QVERIFY(verdict);
        QCOMPARE(rawValue(verdict->outcome), rawValue(outcome));
        QCOMPARE(verdict->message, message);
    }

    void onlyTheLastFifteenAssistantEntriesCount() {
        QList<QByteArray> lines{user("x"), tools(named({"Write"}))};
        for (int i = 0; i < 15; ++i)
            lines.append(tools(named({"Read"})));
        lines.append(tools(named({"Read"}), filler(230)));
        // The Write is the 17th assistant entry from the end: without it the turn reads as a review.
        const auto verdict =
            TA::classifyTranscript(TA::parseTranscriptLines(QString::fromUtf8(lines.join('\n'))));
        QCOMPARE(rawValue(verdict.outcome), QString("reviewComplete"));
        QCOMPARE(verdict.message, QString("Reviewed 15 files"));
    }

    void nothingToRead_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only lines that are not utf-8")
            << QByteArray("\xff\xfe\n{\"type\":\"user\xc3\x28\"}\n");
        QTest::newRow("no decodable line") << QByteArray("not json\n[1]\n{\"type\": 5}\n");
    }
    void nothingToRead() {
        QFETCH(QByteArray, contents);
        test::TempHome home;
        QVERIFY(!TA::analyzeTranscript(home.write("t.jsonl", contents)));
        QVERIFY(!TA::analyzeTranscript(home.filePath("missing.jsonl")));
    }

    void linesSplitAtEveryNewlineAndBadLinesAreSkipped() {
        test::TempHome home;
        const QByteArray sep2028 = QString(QChar(0x2028)).toUtf8();
        const QByteArray contents = user("x") + "\r\n" + "{broken\r\n" + tools(named({"Edit"})) + sep2028 +
                                    assistant("Fixed the bug") + "\r\n";
        const auto verdict = TA::analyzeTranscript(home.write("t.jsonl", contents));
        QVERIFY(verdict);
        QCOMPARE(verdict->message, QString::fromUtf8("Fixed the bug — 1 edited"));
        QCOMPARE(TA::parseTranscriptLines(QString::fromUtf8(contents)).size(), 3);
    }

    // A line that does not decode anywhere in the file costs only itself; a raw U+2028 inside a
    // value (JSON allows it; the agents write it so) does not break its line.
    void oneBadLineCostsOnlyItself_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        const QByteArray notUtf8 = "{\"type\":\"assistant\",\"message\":{\"content\":\"\xff\"}}";
        const QString separator(QChar(0x2028));
        QVERIFY(user(separator).contains(separator.toUtf8())); // written raw
        QTest::newRow("before the turn") << QByteArray(user("a") + "\n" + notUtf8 + "\n" + user("b") + "\n" +
                                                       assistant("Fixed the bug") + "\n")
                                         << "Fixed the bug";
        QTest::newRow("after the last message")
            << QByteArray(user("b") + "\n" + assistant("Fixed the bug") + "\n" + notUtf8 + "\n{broken\n")
            << "Fixed the bug";
        QTest::newRow("a prompt holding a line separator")
            << QByteArray(user("a") + "\n" + tools(named({"Edit"})) + "\n" + user("b" + separator + "c") +
                          "\n" + assistant("New answer") + "\n")
            << "New answer";
        QTest::newRow("the message holding a line separator")
            << QByteArray(user("b") + "\n" + assistant("Fixed" + separator + "it") + "\n")
            << "Fixed it"; // the message's white space folds, line separators too
    }

    void oneBadLineCostsOnlyItself() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        test::TempHome home;
        const auto verdict = TA::analyzeTranscript(home.write("t.jsonl", contents));
        QVERIFY(verdict);
        QCOMPARE(rawValue(verdict->outcome), QString("taskCompleted"));
        QCOMPARE(verdict->message, message);
    }

    // The file is read from its end back to the last user entry (and searched, not decoded,
    // before it for an API error): the verdict is the one of decoding every line.
    void readingFromTheEndGivesTheVerdictOfTheWholeFile() {
        test::TempHome home;
        std::mt19937 random(3);
        const QByteArray sep2028 = QString(QChar(0x2028)).toUtf8();
        const QList<QByteArray> separators{"\n", "\r\n", "\n\n", sep2028, "\r"};
        const QList<QByteArray> pool{
            user("next step"),
            assistant("Done with it."),
            assistant(filler(260)),
            tools(named({"Read", "Grep"}), filler(240)),
            tools(named({"Edit", "Bash"}), "Changed it"),
            tools({{"ExitPlanMode", QJsonObject{{"plan", "# Plan\nsteps"}}}}),
            tools({{"AskUserQuestion", QJsonObject{{"question", "Which one should I take?"}}}}),
            apiError("Overloaded"),
            assistant("we talked about \"isApiErrorMessage\": true here"),
            line({{"type", "user"}, {"message", QJsonObject{{"role", "assistant"}, {"content", "odd"}}}}),
            "{broken",
            "",
        };
        for (int round = 0; round < 300; ++round) {
            QByteArray contents;
            const int count = int(random() % 40);
            for (int i = 0; i < count; ++i)
                contents += pool.at(random() % pool.size()) + separators.at(random() % separators.size());
            const QString path = home.write(QString("t%1.jsonl").arg(round), contents);
            const auto verdict = TA::analyzeTranscript(path);
            const QList<TranscriptEntry> entries = TA::parseTranscriptLines(QString::fromUtf8(contents));
            if (entries.isEmpty()) {
                QVERIFY2(!verdict, contents.constData());
                continue;
            }
            QVERIFY2(verdict, contents.constData());
            const TranscriptVerdict whole = TA::classifyTranscript(entries);
            QVERIFY2(rawValue(verdict->outcome) == rawValue(whole.outcome) &&
                         verdict->message == whole.message,
                     contents.constData());
        }
    }

    // Files of megabytes, read from the end in blocks of 1 MiB: the lines the verdict needs may
    // cross a block's edge, be longer than a block, or lie far back.
    void longFilesGiveTheVerdictOfTheWholeFile_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("message");
        const int block = 1024 * 1024;
        const QByteArray big = padding(3 * block);

        // The tail after the prompt is 20 bytes short of a block: the block's edge cuts the
        // prompt. Read as two broken halves, the turn would reach back to the Write.
        const QByteArray edit = tools(named({"Edit"})) + '\n';
        const QByteArray answer = '\n' + assistant("Fixed the bug") + '\n';
        const QByteArray tail = edit + padding(block - 20 - int(edit.size() + answer.size())) + answer;
        QVERIFY(tail.size() == block - 20);
        QTest::newRow("the prompt across a block's edge")
            << QByteArray(user("old prompt") + '\n' + tools(named({"Write"})) + '\n' +
                          user("the new prompt, long enough to cross") + '\n' + tail)
            << "taskCompleted" << QString::fromUtf8("Fixed the bug — 1 edited");
        QTest::newRow("the prompt megabytes back")
            << QByteArray(user("old prompt") + '\n' + tools(named({"Write"})) + '\n' + user("go") + '\n' +
                          tools(named({"Edit"})) + '\n' + big + '\n' + assistant("Fixed the bug") + '\n')
            << "taskCompleted" << QString::fromUtf8("Fixed the bug — 1 edited");
        // A turn ended by a tool's result (a user entry) of megabytes: nothing said after it.
        QTest::newRow("a tool result longer than a block after the last answer")
            << QByteArray(user("go") + '\n' + tools(named({"Edit"})) + '\n' + assistant("Fixed the bug") +
                          '\n' + toolResult(QString(3 * block, 'r')) + '\n')
            << "taskCompleted"
            << "Task completed";
        QTest::newRow("an API error megabytes before the prompt")
            << QByteArray(apiError("Overloaded") + '\n' + big + '\n' + user("go") + '\n' + big + '\n' +
                          assistant("Fixed the bug") + '\n')
            << "apiError"
            << "Overloaded";
        QTest::newRow("an unfinished last line longer than a block")
            << QByteArray(user("go") + '\n' + assistant("Fixed the bug") + '\n' +
                          toolResult(QString(3 * block, 'r')).chopped(block))
            << "taskCompleted"
            << "Fixed the bug";
        QTest::newRow("the last line without its line feed")
            << QByteArray(user("go") + '\n' + big + '\n' + assistant("Fixed the bug")) << "taskCompleted"
            << "Fixed the bug";
        QTest::newRow("one line of megabytes without a line feed")
            << toolResult(QString(3 * block, 'r')) << "taskCompleted"
            << "Task completed";
    }
    void longFilesGiveTheVerdictOfTheWholeFile() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        test::TempHome home;
        const auto verdict = TA::analyzeTranscript(home.write("t.jsonl", contents));
        QVERIFY(verdict);
        QCOMPARE(rawValue(verdict->outcome), outcome);
        QCOMPARE(verdict->message, message);
        const TranscriptVerdict whole =
            TA::classifyTranscript(TA::parseTranscriptLines(QString::fromUtf8(contents)));
        QCOMPARE(rawValue(whole.outcome), outcome);
        QCOMPARE(whole.message, message);
    }

    // What is left of a file cut short while it is read is not the transcript asked about: no
    // verdict, rather than one made of the part read before the cut.
    void aFileCutShortWhileReadGivesNoVerdict() {
        test::TempHome home;
        const QByteArray contents = user("go") + '\n' + tools(named({"Edit"})) + '\n' +
                                    padding(2 * 1024 * 1024) + '\n' + assistant("Fixed the bug") + '\n';
        const QString path = home.write("t.jsonl", contents);
        const auto whole = TA::analyzeTranscript(path);
        QVERIFY(whole);
        QCOMPARE(whole->message, QString::fromUtf8("Fixed the bug — 1 edited"));

        const QByteArray encoded = QFile::encodeName(path);
        int calls = 0;
        bool cut = false;
        // The file is cut to a few bytes at its third call: open, the last block, then the next.
        BlockedReads::setCallHookForTesting([&](const QByteArray& called) {
            if (called != encoded || ++calls != 3)
                return;
            QVERIFY(::truncate(encoded.constData(), 10) == 0);
            cut = true;
        });
        const auto verdict = TA::analyzeTranscript(path);
        BlockedReads::setCallHookForTesting({});
        QVERIFY(cut);
        QCOMPARE(verdict, std::nullopt);
    }

    void messagesAreCappedInCharacters() {
        QCOMPARE(TA::capped(QString(150, 'a')), QString(150, 'a'));
        QCOMPARE(TA::capped(QString(151, 'a')), QString(149, 'a') + QString::fromUtf8("…"));
        // Characters as the user sees them: a family emoji is one character of many code units.
        const QString family = QString::fromUtf8("👨‍👩‍👧");
        QString emojis;
        for (int i = 0; i < 151; ++i)
            emojis += family;
        QString expected;
        for (int i = 0; i < 149; ++i)
            expected += family;
        QCOMPARE(TA::capped(emojis), expected + QString::fromUtf8("…"));
        QString fits;
        for (int i = 0; i < 150; ++i)
            fits += family;
        QCOMPARE(TA::capped(fits), fits);
    }

    void stripsMarkdown_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fence") << "Before\n```cpp\nint x;\n```\nafter"
                               << "Before after";
        QTest::newRow("inline code goes with its text") << "Run `make test` now"
                                                        << "Run now";
        QTest::newRow("headings") << "## Title\n#no"
                                  << "Title #no";
        QTest::newRow("emphasis") << "a **bold** and *it* and ***both***"
                                  << "a bold and it and both";
        QTest::newRow("links keep their text") << "see [the docs](https://x.y/z) here"
                                               << "see the docs here";
        QTest::newRow("quotes and bullets") << "> quoted\n- one\n* two\n+ three"
                                            << "quoted one two three";
        QTest::newRow("white space") << "  a \t\n\n b  "
                                     << "a b";
    }
    void stripsMarkdown() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TA::stripMarkdown(text), expected);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TranscriptAnalyzerTest)

} // namespace transcript_analyzer_test

#include "test_transcript_analyzer.moc"
