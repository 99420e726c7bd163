// The settings window: the category search, the sidebar and the detail, panes made anew on each
// choice and filled without running any change handler.
#include "SettingsFixture.h"
#include "support/TestMain.h"

#include "views/common/EmptyState.h"
#include "views/settings/GitHubSettingsPane.h"
#include "views/settings/LoginItem.h"
#include "views/settings/SettingsCategory.h"
#include "views/settings/SettingsForm.h"
#include "views/settings/UsageSettingsPane.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

Q_DECLARE_METATYPE(QList<quorvel::SettingsCategory>)

namespace settings_window_test {

using namespace quorvel;
using namespace quorvel::test;

using C = SettingsCategory;

QStringList titles(const QList<SettingsCategory>& categories) {
    QStringList list;
    for (SettingsCategory category : categories)
        list.append(title(category));
    return list;
}

QStringList listedTitles(QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<SettingsCategory>>("expected");
        QTest::newRow("empty lists all")
            << QString()
            << QList<C>{C::general, C::sessions, C::gitHub,          C::notifications, C::calendar,
                        C::usage,   C::updates,  C::featureRequests, C::experimental};
        QTest::newRow("github") << "github" << QList<C>{C::gitHub};
        QTest::newRow("GitHub") << "GitHub" << QList<C>{C::gitHub};
        QTest::newRow("GITHUB") << "GITHUB" << QList<C>{C::gitHub};
        QTest::newRow("git: keyword and title") << "git" << QList<C>{C::general, C::gitHub};
        QTest::newRow("Git") << "Git" << QList<C>{C::general, C::gitHub};
        QTest::newRow("go: keywords as substrings") << "go" << QList<C>{C::general, C::calendar};
        QTest::newRow("session: title and keyword") << "session" << QList<C>{C::sessions, C::usage};
        QTest::newRow("claude") << "claude" << QList<C>{C::usage};
        QTest::newRow("a blank is kept") << " " << QList<C>{C::general, C::usage, C::featureRequests};
        QTest::newRow("a leading blank is kept") << " git" << QList<C>{};
        QTest::newRow("nothing") << "zzz" << QList<C>{};
        QTest::newRow("diacritics in the text") << "Générál" << QList<C>{C::general};
        QTest::newRow("diacritics and case") << "SÕUND" << QList<C>{C::notifications};
        QTest::newRow("inside a keyword") << "uthent" << QList<C>{C::gitHub};
        QTest::newRow("experimental by workspace") << "works" << QList<C>{C::experimental};
        QTest::newRow("the update feed, and feedback") << "feed" << QList<C>{C::updates, C::featureRequests};
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QList<SettingsCategory>, expected);
        QCOMPARE(titles(filteredSettingsCategories(text)), titles(expected));
    }

    // Typing filters the sidebar; the detail follows only the selection.
    void searchKeepsTheSelectedPane() {
        SettingsFixture fixture;
        SettingsView window(fixture.environment());
        window.show();
        QCOMPARE(window.selectedCategory(), std::optional(C::general));
        QCOMPARE(window.categoryList()->count(), 9);
        QCOMPARE(window.detail()->objectName(), QStringLiteral("General"));

        window.categoryList()->setCurrentRow(8);
        QCOMPARE(window.selectedCategory(), std::optional(C::experimental));
        QCOMPARE(window.detail()->objectName(), QStringLiteral("Experimental"));

        QTest::keyClicks(window.searchField(), QStringLiteral("sound"));
        QCOMPARE(listedTitles(window.categoryList()), QStringList{QStringLiteral("Notifications")});
        QVERIFY(window.categoryList()->selectedItems().isEmpty());
        QCOMPARE(window.detail()->objectName(), QStringLiteral("Experimental"));
        QVERIFY(window.noResults()->isHidden());

        window.searchField()->setText(QStringLiteral("zzz"));
        QCOMPARE(window.categoryList()->count(), 0);
        QVERIFY(window.noResults()->isVisible());
        QCOMPARE(window.noResults()->title(), QStringLiteral("No Results for “zzz”"));
        QCOMPARE(window.detail()->objectName(), QStringLiteral("Experimental"));

        // Back to everything: the selected row is selected again.
        window.searchField()->clear();
        QVERIFY(window.noResults()->isHidden());
        QCOMPARE(window.categoryList()->count(), 9);
        QCOMPARE(window.categoryList()->selectedItems().size(), 1);
        QCOMPARE(window.categoryList()->selectedItems().first()->text(), QStringLiteral("Experimental"));
    }

    // The search's result opens by Return or Down and the list takes the keys; Escape and Ctrl+W
    // close the window.
    void theWindowWorksByKeys() {
        SettingsFixture fixture;
        SettingsView window(fixture.environment());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.searchField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(window.searchField(), QStringLiteral("sound"));
        QCOMPARE(window.detail()->objectName(), QStringLiteral("General"));
        QTest::keyClick(window.searchField(), Qt::Key_Return);
        QCOMPARE(window.selectedCategory(), std::optional(C::notifications));
        QCOMPARE(window.detail()->objectName(), QStringLiteral("Notifications"));
        QCOMPARE(QApplication::focusWidget(), window.categoryList());

        // Down from a search listing several opens the first; nothing found, nothing changes.
        window.searchField()->setFocus(Qt::TabFocusReason);
        window.searchField()->setText(QStringLiteral("g"));
        QVERIFY(window.categoryList()->count() > 1);
        const QString first = window.categoryList()->item(0)->text();
        QTest::keyClick(window.searchField(), Qt::Key_Down);
        QCOMPARE(window.categoryList()->selectedItems().value(0)->text(), first);
        QCOMPARE(QApplication::focusWidget(), window.categoryList());
        window.searchField()->setFocus(Qt::TabFocusReason);
        window.searchField()->setText(QStringLiteral("zzz"));
        QTest::keyClick(window.searchField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.searchField());

        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            window.categoryList()->setFocus(Qt::TabFocusReason);
            QTest::keySequence(QApplication::focusWidget(), keys);
            QVERIFY2(!window.isVisible(), qPrintable(keys.toString()));
        }
    }

    void clearedSelectionAsksForACategory() {
        SettingsFixture fixture;
        SettingsView window(fixture.environment());
        window.show();
        // Ctrl+click on the selected row takes the selection away.
        QListWidget* list = window.categoryList();
        const QRect general = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, general.center());
        QCOMPARE(window.selectedCategory(), std::nullopt);
        auto* face = qobject_cast<EmptyState*>(window.detail());
        QVERIFY(face);
        QCOMPARE(face->title(), QStringLiteral("Select a Category"));
        QCOMPARE(face->description(), QStringLiteral("Choose a settings category from the sidebar."));
        // A click chooses again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QCOMPARE(window.selectedCategory(), std::optional(C::gitHub));
        QCOMPARE(window.detail()->objectName(), QStringLiteral("GitHub"));
    }

    // Each choice makes a new pane: what was typed in the old one is gone.
    void paneIsMadeAnewOnEachChoice() {
        SettingsFixture fixture;
        SettingsView window(fixture.environment());
        window.show();
        window.setSelectedCategory(C::gitHub);
        QPointer<QWidget> first = window.detail();
        auto* token = named<QLineEdit>(first, QStringLiteral("Personal Access Token"));
        QVERIFY(token);
        QTest::keyClicks(token, QStringLiteral("ghp_half"));
        window.setSelectedCategory(C::general);
        window.setSelectedCategory(C::gitHub);
        QVERIFY(window.detail() != first);
        QTRY_VERIFY(!first);
        QCOMPARE(named<QLineEdit>(window.detail(), QStringLiteral("Personal Access Token"))->text(),
                 QString());
    }

    // Showing every pane writes nothing: no change handler runs when a pane is filled.
    void panesWriteNothingWhenShown() {
        SettingsFixture fixture;
        fixture.coordinator->preferences()->setValue(QStringLiteral("snoozeDuration"), 45);
        fixture.coordinator->preferences()->setValue(QStringLiteral("soundForSessionStale"),
                                                     QStringLiteral("nope"));
        fixture.coordinator->preferences()->setValue(QStringLiteral("reminderColorHex"),
                                                     QStringLiteral("#12ab9f"));
        const QJsonObject before = fixture.storedPreferences();
        SettingsView window(fixture.environment());
        window.show();
        for (SettingsCategory category : allSettingsCategories()) {
            window.setSelectedCategory(category);
            QVERIFY(window.detail()->isVisible());
            if (auto* form = qobject_cast<SettingsForm*>(window.detail()))
                QCOMPARE(form->title(), title(category));
        }
        QCoreApplication::processEvents();
        QCOMPARE(fixture.storedPreferences(), before);
        QVERIFY(!QFile::exists(LoginItem::entryPath()));
    }

    // "Claude Usage" shows the usage service's pane, made anew each time too.
    void usageCategoryShowsTheUsagePane() {
        SettingsFixture fixture;
        SettingsView window(fixture.environment());
        window.setSelectedCategory(C::usage);
        QPointer<QWidget> first = window.detail();
        QVERIFY(qobject_cast<UsageSettingsPane*>(first));
        window.setSelectedCategory(C::general);
        window.setSelectedCategory(C::usage);
        QVERIFY(qobject_cast<UsageSettingsPane*>(window.detail()));
        QVERIFY(window.detail() != first);
    }
};

QUORVEL_TEST_MAIN(SettingsWindowTest)

} // namespace settings_window_test

#include "test_settings_window.moc"
