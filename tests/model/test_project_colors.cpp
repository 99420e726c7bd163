#include "model/ColorHex.h"
#include "model/Fnv1a.h"
#include "model/ProjectColorResolver.h"
#include "model/ProjectIconCatalog.h"
#include "support/TestMain.h"

#include <QSet>
#include <QtTest>

namespace project_colors_test {

using namespace quorvel;

MonitoredRepo repo(const QString& owner, const QString& name, const QString& colorHex) {
    MonitoredRepo r;
    r.owner = owner;
    r.name = name;
    r.colorHex = colorHex;
    return r;
}

class ProjectColorsTest : public QObject {
    Q_OBJECT

private slots:
    void readsColoursFromHex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rgb"); // empty: no colour
        QTest::newRow("with hash") << "#12AB9F"
                                   << "#12AB9F";
        QTest::newRow("without hash") << "12ab9f"
                                      << "#12AB9F";
        QTest::newRow("blanks and line break") << "  #12aB9f\n"
                                               << "#12AB9F";
        QTest::newRow("black") << "000000"
                               << "#000000";
        QTest::newRow("white") << "#ffffff"
                               << "#FFFFFF";
        QTest::newRow("plus sign") << "+12345"
                                   << "#012345";
        QTest::newRow("minus zero") << "-00000"
                                    << "#000000";
        QTest::newRow("minus non-zero") << "-00001"
                                        << "";
        QTest::newRow("three digits") << "#fff"
                                      << "";
        QTest::newRow("seven digits") << "#1234567"
                                      << "";
        QTest::newRow("not hexadecimal") << "#12345G"
                                         << "";
        QTest::newRow("two hashes") << "##12345"
                                    << "";
        QTest::newRow("hex prefix") << "0x1234"
                                    << "";
        QTest::newRow("inner blank") << "12 345"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void readsColoursFromHex() {
        QFETCH(QString, text);
        QFETCH(QString, rgb);
        const auto color = colorFromHex(text);
        QCOMPARE(color.has_value(), !rgb.isEmpty());
        if (color) {
            QCOMPARE(hexString(*color), rgb);
            QCOMPARE(color->alphaF(), 1.0f);
        }
    }

    void writesColoursAsHex() {
        QCOMPARE(hexString(QColor::fromRgbF(0.5f, 0.0f, 1.0f)), QStringLiteral("#8000FF")); // 127.5 rounds up
        QCOMPARE(hexString(QColor::fromHsv(0, 255, 255)), QStringLiteral("#FF0000"));
        QCOMPARE(hexString(QColor::fromCmykF(0, 0, 0, 1)), QStringLiteral("#000000"));
        QCOMPARE(hexString(QColor()), QStringLiteral("#808080"));
        // Extended-range components are held to the sRGB range, so the text reads back.
        const QColor wide = QColor::fromRgbF(1.4f, -0.2f, 0.5f);
        QCOMPARE(hexString(wide), QStringLiteral("#FF0080"));
        QVERIFY(colorFromHex(hexString(wide)));
    }

    void hashesWithFnv1a() {
        QCOMPARE(fnv1aHash(u""), Q_UINT64_C(0xcbf29ce484222325));
        QCOMPARE(fnv1aHash(u"a"), Q_UINT64_C(0xaf63dc4c8601ec8c));
        QCOMPARE(fnv1aHash(u"foobar"), Q_UINT64_C(0x85944171f73967e8));
        // UTF-8 bytes, not UTF-16 units: "é" is the two bytes C3 A9.
        quint64 expected = Q_UINT64_C(0xcbf29ce484222325);
        for (quint8 byte : {quint8(0xC3), quint8(0xA9)})
            expected = (expected ^ byte) * Q_UINT64_C(0x100000001b3);
        QCOMPARE(fnv1aHash(u"é"), expected);
    }

    void resolvesRepositoryColours() {
        const QList<MonitoredRepo> repos{repo("acme", "tools", "#12345G"), repo("acme", "web", " 336699 "),
                                         repo("acme", "web", "#FF0000"), repo("Owner", "Repo", "#00FF00")};
        // The first repository of that name decides, even when a later one has another colour.
        QCOMPARE(hexString(ProjectColorResolver::color("acme/web", repos)), QStringLiteral("#336699"));
        // A colour that does not read falls back to the derived one.
        QCOMPARE(ProjectColorResolver::color("acme/tools", repos),
                 ProjectColorResolver::derivedColor("acme/tools"));
        // Names match exactly.
        QCOMPARE(ProjectColorResolver::color("owner/repo", repos),
                 ProjectColorResolver::derivedColor("owner/repo"));
        QCOMPARE(hexString(ProjectColorResolver::color("Owner/Repo", repos)), QStringLiteral("#00FF00"));

        const QColor derived = ProjectColorResolver::derivedColor("acme/tools");
        QCOMPARE(derived.hsvHueF(), static_cast<float>((fnv1aHash(u"acme/tools") % 360) / 360.0));
        QVERIFY(qAbs(derived.hsvSaturationF() - 0.6f) < 0.001f);
        QVERIFY(qAbs(derived.valueF() - 0.8f) < 0.001f);
        QCOMPARE(derived.alphaF(), 1.0f);
    }

    void iconCatalogs() {
        for (ProjectIconStyle style : allCases<ProjectIconStyle>()) {
            const QStringList& icons = iconCatalog(style);
            QCOMPARE(icons.size(), 53);
            QCOMPARE(QSet<QString>(icons.cbegin(), icons.cend()).size(), 53);
        }
        QCOMPARE(projectIconSlotCount(), 53);
        QCOMPARE(iconCatalog(ProjectIconStyle::classic).first(), QStringLiteral("🚀"));
        QCOMPARE(iconCatalog(ProjectIconStyle::classic).at(8),
                 QStringLiteral("\U0001F6E0\uFE0F")); // keeps its selector
        QCOMPARE(iconCatalog(ProjectIconStyle::technical).last(), QStringLiteral("📊"));
        QCOMPARE(iconCatalog(ProjectIconStyle::monochrome).last(), QStringLiteral("\u2B20"));

        const QStringList& all = allProjectIcons();
        QCOMPARE(all.size(), 128);
        QCOMPARE(all.mid(0, 53), iconCatalog(ProjectIconStyle::classic));
        QCOMPARE(all.last(), iconCatalog(ProjectIconStyle::monochrome).last());
        QCOMPARE(&pickerIconCatalog(), &all);

        QCOMPARE(projectIconStyleFromStored(QStringLiteral("technical")), ProjectIconStyle::technical);
        QCOMPARE(projectIconStyleFromStored(QStringLiteral("Technical")), ProjectIconStyle::classic);
        QCOMPARE(projectIconStyleFromStored(QVariant()), ProjectIconStyle::classic);
    }
};

QUORVEL_TEST_GUILESS_MAIN(ProjectColorsTest)

} // namespace project_colors_test

#include "test_project_colors.moc"
