#include "model/DisplayText.h"
#include "support/TestMain.h"

#include <QtTest>

namespace display_text_test {

using namespace quorvel;

const QString FSI = QString(QChar(0x2068));
const QString PDI = QString(QChar(0x2069));
const QString LRI = QString(QChar(0x2066));
const QString RLO = QString(QChar(0x202E));
const QString PDF = QString(QChar(0x202C));
const QString LRE = QString(QChar(0x202A));
const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");

class DisplayTextTest : public QObject {
    Q_OBJECT

private slots:
    void directionControlsAreNeutralised_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text unchanged")
            << QStringLiteral("Fix the <b>login</b> & co") << QStringLiteral("Fix the <b>login</b> & co");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("override inside a file name")
            << QStringLiteral("Invoice ") + RLO + QStringLiteral("fdp.exe") + PDF + QStringLiteral(" review")
            << QStringLiteral("Invoice fdp.exe review");
        QTest::newRow("override at the start of a folder")
            << RLO + QStringLiteral("evil") << QStringLiteral("evil");
        QTest::newRow("embedding") << LRE + QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("right-to-left letters are isolated")
            << QStringLiteral("fix ") + hebrew << FSI + QStringLiteral("fix ") + hebrew + PDI;
        QTest::newRow("override inside right-to-left text")
            << hebrew + RLO + QStringLiteral("12") << FSI + hebrew + QStringLiteral("12") + PDI;
        QTest::newRow("paired isolates are kept")
            << QStringLiteral("a ") + LRI + QStringLiteral("b") + PDI
            << FSI + QStringLiteral("a ") + LRI + QStringLiteral("b") + PDI + PDI;
        QTest::newRow("unclosed isolate dropped")
            << QStringLiteral("a ") + LRI + QStringLiteral("b") << QStringLiteral("a b");
        QTest::newRow("stray closing isolate dropped")
            << PDI + QStringLiteral("a") + PDI << QStringLiteral("a");
        QTest::newRow("already isolated stays as it is") << FSI + hebrew + PDI << FSI + hebrew + PDI;
        QTest::newRow("two isolates side by side are wrapped")
            << FSI + hebrew + PDI + QStringLiteral(" ") + FSI + hebrew + PDI
            << FSI + FSI + hebrew + PDI + QStringLiteral(" ") + FSI + hebrew + PDI + PDI;
        QTest::newRow("right-to-left letter outside the basic plane")
            << QStringLiteral("x \U0001E900") << FSI + QStringLiteral("x \U0001E900") + PDI;
    }

    void directionControlsAreNeutralised() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(isolatedText(text), shown);
        QCOMPARE(isolatedText(isolatedText(text)), shown);
    }

    void lineBreaksFoldIntoSpaces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QStringLiteral("one line") << QStringLiteral("one line");
        QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a b");
        QTest::newRow("CR LF is one space") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
        QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a b");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a b c");
        QTest::newRow("next line, tabs kept") << QStringLiteral("a\u0085b\tc") << QStringLiteral("a b\tc");
        QTest::newRow("breaks and an override")
            << QStringLiteral("x\n") + RLO + QStringLiteral("y") << QStringLiteral("x y");
    }

    void lineBreaksFoldIntoSpaces() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(isolatedLine(text), shown);
    }
};

QUORVEL_TEST_GUILESS_MAIN(DisplayTextTest)

} // namespace display_text_test

#include "test_display_text.moc"
