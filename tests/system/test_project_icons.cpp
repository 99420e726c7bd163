#include "model/Fnv1a.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/ProjectIcons.h"

#include <QSignalSpy>
#include <QtTest>

namespace project_icons_test {

using namespace quorvel;

QVariantMap storedSlots(const Preferences& prefs) {
    return prefs.map(kProjectIconAutoSlotsKey);
}

QString hashedIcon(const QString& key, ProjectIconStyle style) {
    return iconCatalog(style).at(static_cast<qsizetype>(fnv1aHash(key) % 53));
}

class ProjectIconsTest : public QObject {
    Q_OBJECT

private slots:
    void directoryKeys_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "/a/b"
                               << "a/b";
        QTest::newRow("trailing slash") << "/a/b/"
                                        << "a/b";
        QTest::newRow("dot") << "/a/./b"
                             << "a/b";
        QTest::newRow("dot-dot") << "/a/x/../b"
                                 << "a/b";
        QTest::newRow("doubled slashes") << "//a//b//"
                                         << "a/b";
        QTest::newRow("blank and accents") << "/Users/zoë/My App"
                                           << "Users/zoë/My App";
        QTest::newRow("root") << "/"
                              << "";
    }

    void directoryKeys() {
        QFETCH(QString, path);
        QTEST(projectIconDirectoryKey(path), "key");
    }

    void slotsGoToNewcomersInKeyOrder() {
        test::TempHome home;
        Preferences prefs;
        reconcileProjectIcons({"/p/c", "/p/a", "/p/b/", "/p/./a", "/"}, prefs);
        QCOMPARE(storedSlots(prefs), (QVariantMap{{"p/a", 0}, {"p/b", 1}, {"p/c", 2}}));
        QCOMPARE(projectIcon("/p/c", ProjectIconStyle::technical, prefs),
                 iconCatalog(ProjectIconStyle::technical).at(2));

        // p/a leaves while p/0 arrives: the newcomer takes the freed slot 0, the others keep theirs.
        reconcileProjectIcons({"/p/c", "/p/b", "/p/0"}, prefs);
        QCOMPARE(storedSlots(prefs), (QVariantMap{{"p/0", 0}, {"p/b", 1}, {"p/c", 2}}));
        // A directory without a slot gets its icon from the hash of its key.
        QCOMPARE(projectIcon("/p/a/", ProjectIconStyle::classic, prefs),
                 hashedIcon("p/a", ProjectIconStyle::classic));

        // Nothing to change: neither key is written.
        QSignalSpy writes(&prefs, &Preferences::valueChanged);
        reconcileProjectIcons({"/p/b", "/p/0", "/p/c"}, prefs);
        QCOMPARE(writes.count(), 0);
    }

    void slotsWrapAroundTheCatalog() {
        test::TempHome home;
        Preferences prefs;
        QStringList paths;
        for (int i = 0; i < 54; ++i)
            paths << QStringLiteral("/w/%1").arg(i, 2, 10, QLatin1Char('0'));
        reconcileProjectIcons(paths, prefs);
        QCOMPARE(storedSlots(prefs).value("w/53").toInt(), 53);
        QCOMPARE(projectIcon("/w/53", ProjectIconStyle::monochrome, prefs),
                 iconCatalog(ProjectIconStyle::monochrome).first());
        // Slots keep the icons of the directories on screen apart.
        QSet<QString> icons;
        for (const QString& path : paths.first(53))
            icons.insert(projectIcon(path, ProjectIconStyle::classic, prefs));
        QCOMPARE(icons.size(), 53);
    }

    void unreadableSlotsAreIgnoredAndReplaced() {
        test::TempHome home;
        Preferences prefs;
        prefs.setValue(
            kProjectIconAutoSlotsKey,
            QVariantMap{{"p/a", -1}, {"p/b", QStringLiteral("3")}, {"p/c", 1.5}, {"p/d", 4}, {"p/e", true}});
        QCOMPARE(projectIcon("/p/a", ProjectIconStyle::classic, prefs),
                 hashedIcon("p/a", ProjectIconStyle::classic));
        QCOMPARE(projectIcon("/p/b", ProjectIconStyle::classic, prefs),
                 hashedIcon("p/b", ProjectIconStyle::classic));
        QCOMPARE(projectIcon("/p/d", ProjectIconStyle::classic, prefs),
                 iconCatalog(ProjectIconStyle::classic).at(4));

        reconcileProjectIcons({"/p/a", "/p/b", "/p/d"}, prefs);
        QCOMPARE(storedSlots(prefs), (QVariantMap{{"p/a", 0}, {"p/b", 1}, {"p/d", 4}}));
    }

    void chosenIconsWinAndAreTrimmed() {
        test::TempHome home;
        Preferences prefs;
        reconcileProjectIcons({"/p/a"}, prefs);
        setProjectIconOverride(QStringLiteral("  🦊 \n"), "/p/a/", prefs);
        QCOMPARE(prefs.map(kProjectIconOverridesKey), (QVariantMap{{"p/a", QStringLiteral("🦊")}}));
        for (ProjectIconStyle style : allCases<ProjectIconStyle>())
            QCOMPARE(projectIcon("/p/./a", style, prefs), QStringLiteral("🦊"));

        setProjectIconOverride(QStringLiteral(" \t "), "/p/a", prefs);
        QVERIFY(prefs.map(kProjectIconOverridesKey).isEmpty());
        QCOMPARE(projectIcon("/p/a", ProjectIconStyle::classic, prefs),
                 iconCatalog(ProjectIconStyle::classic).first());

        setProjectIconOverride(QStringLiteral("🦊"), "/p/a", prefs);
        setProjectIconOverride(std::nullopt, "/p/a", prefs);
        QVERIFY(prefs.map(kProjectIconOverridesKey).isEmpty());
    }

    void chosenIconsSurviveLeavingTheList() {
        test::TempHome home;
        Preferences prefs;
        prefs.setValue(kProjectIconOverridesKey,
                       QVariantMap{{"p/a", QStringLiteral("🦊")}, {"p/b", QString()}, {"p/c", 7}});
        // The project list is narrowed (or briefly empty): slots are freed, the chosen icon stays.
        reconcileProjectIcons({}, prefs);
        QCOMPARE(prefs.map(kProjectIconOverridesKey), (QVariantMap{{"p/a", QStringLiteral("🦊")}}));
        reconcileProjectIcons({"/p/a"}, prefs);
        QCOMPARE(projectIcon("/p/a", ProjectIconStyle::technical, prefs), QStringLiteral("🦊"));
    }

    void storedStyleAndVisibility() {
        test::TempHome home;
        Preferences prefs;
        reconcileProjectIcons({"/p/a", "/p/b"}, prefs);
        QCOMPARE(projectIcon("/p/b", prefs), iconCatalog(ProjectIconStyle::classic).at(1));
        prefs.setValue(kProjectIconStyleKey, QStringLiteral("monochrome"));
        QCOMPARE(projectIcon("/p/b", prefs), iconCatalog(ProjectIconStyle::monochrome).at(1));
        prefs.setValue(kProjectIconStyleKey, QStringLiteral("neon"));
        QCOMPARE(projectIcon("/p/b", prefs), iconCatalog(ProjectIconStyle::classic).at(1));
        prefs.setValue(kProjectIconStyleKey, QStringLiteral("technical"));
        prefs.sync();
        // The user's own preferences file, read through a fresh handle.
        QCOMPARE(projectIcon("/p/b"), iconCatalog(ProjectIconStyle::technical).at(1));

        QVERIFY(projectIconsVisible(prefs));
        prefs.setValue(kProjectIconsVisibleKey, false);
        QVERIFY(!projectIconsVisible(prefs));
        prefs.setValue(kProjectIconsVisibleKey, true);
        QVERIFY(projectIconsVisible(prefs));
    }
};

QUORVEL_TEST_GUILESS_MAIN(ProjectIconsTest)

} // namespace project_icons_test

#include "test_project_icons.moc"
