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

    // Symbols whose theme stand-ins read as something else are drawn by us: pin their shapes by
    // where a 32-pixel picture is painted and where it is clear (points in 0…1 of the side).
    void symbolShapes_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QList<QPointF>>("painted");
        QTest::addColumn<QList<QPointF>>("clear");
        // An outline ring, hollow in the middle (not a dot).
        QTest::newRow("circle") << "circle" << QList<QPointF>{{0.5, 0.12}, {0.12, 0.5}, {0.88, 0.5}}
                                << QList<QPointF>{{0.5, 0.5}, {0.35, 0.35}, {0.65, 0.65}};
    }

    void symbolShapes() {
        QFETCH(QString, symbol);
        QFETCH(QList<QPointF>, painted);
        QFETCH(QList<QPointF>, clear);
        const QImage image = symbols::tintedPixmap(symbol, QSize(32, 32), Qt::black, 1)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(32, 32));
        // The strongest alpha within a pixel of the point, so the test does not hang on antialiasing.
        const auto alphaNear = [&image](const QPointF& at) {
            int best = 0;
            const QPoint centre(qRound(at.x() * 31), qRound(at.y() * 31));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint p = centre + QPoint(dx, dy);
                    if (image.rect().contains(p))
                        best = std::max(best, qAlpha(image.pixel(p)));
                }
            return best;
        };
        for (const QPointF& at : painted)
            QVERIFY2(alphaNear(at) > 128,
                     qPrintable(QStringLiteral("painted at %1,%2").arg(at.x()).arg(at.y())));
        for (const QPointF& at : clear)
            QVERIFY2(alphaNear(at) < 40,
                     qPrintable(QStringLiteral("clear at %1,%2").arg(at.x()).arg(at.y())));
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
