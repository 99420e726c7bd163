// The shared look: every symbol name resolves to an icon offscreen, and the one text matcher.
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextMatch.h"

#include <QApplication>
#include <QtTest>

using namespace quorvel;

class LookTest : public QObject {
    Q_OBJECT
private slots:
    void everySymbolResolves() {
        const QStringList names = symbols::knownNames();
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            const QIcon icon = symbols::icon(name);
            QVERIFY2(!icon.isNull() && !icon.pixmap(16, 16).isNull(), qPrintable(name));
        }
        QVERIFY(symbols::icon(QStringLiteral("no.such.symbol")).isNull());
    }

    void textMatching_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty query") << "anything"
                                     << "" << true;
        QTest::newRow("blank query") << "anything"
                                     << "   " << true;
        QTest::newRow("case") << "Fix Login"
                              << "fix login" << true;
        QTest::newRow("trimmed query") << "Fix login"
                                       << "  login " << true;
        QTest::newRow("accent in text") << "Ångström units"
                                        << "angstrom" << true;
        QTest::newRow("accent in query") << "cafe menu"
                                         << "CAFÉ" << true;
        QTest::newRow("composed vs decomposed") << QString::fromUtf8("Cafe\xcc\x81") << "café" << true;
        QTest::newRow("absent") << "Fix login"
                                << "logout" << false;
        QTest::newRow("inner spaces kept") << "fixlogin"
                                           << "fix login" << false;
    }
    void textMatching() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QCOMPARE(matchesQuery(text, query), matches);
    }

    void darkPalettesGetLighterAccents() {
        QPalette light;
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        QVERIFY(!palette::isDark(light));
        QVERIFY(palette::isDark(dark));
        QVERIFY(palette::color(ColorName::green, dark).lightness() >
                palette::color(ColorName::green, light).lightness());
        QVERIFY(palette::color(ColorName::secondary, light).alphaF() < 1.0);
    }
};

QTEST_MAIN(LookTest)
#include "test_look.moc"
