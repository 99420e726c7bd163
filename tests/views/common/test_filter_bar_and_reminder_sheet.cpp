// The filter bar and the reminder sheet, driven as a user would.
#include "support/NamedWidgets.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestMain.h"
#include "views/common/FilterBar.h"
#include "views/common/ReminderSheet.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

Q_DECLARE_METATYPE(quorvel::ReminderTarget)

namespace filter_bar_and_reminder_sheet_test {

using namespace quorvel;
using namespace quorvel::test;

bool shown(QWidget* widget) {
    return widget && widget->isVisible();
}

ReminderTarget sessionTarget(std::optional<QString> branch) {
    return ReminderTarget{
        ReminderTarget::Session{QStringLiteral("3f2a9c41"), QStringLiteral("Fix checkout in Firefox"),
                                QStringLiteral("storefront"), branch, QStringLiteral("/code/storefront")}};
}

class FilterBarAndReminderSheetTest : public QObject {
    Q_OBJECT
private slots:
    // Which optional items show is decided by the caller's values alone.
    void optionalItems_data() {
        QTest::addColumn<bool>("withToggleAction");
        QTest::addColumn<qint64>("todayCount");
        QTest::addColumn<bool>("todayActive");
        QTest::addColumn<bool>("hasActiveFilters");
        QTest::addColumn<int>("chips");
        QTest::addColumn<bool>("toggleShown");
        QTest::addColumn<QString>("toggleSymbol");
        QTest::addColumn<bool>("clearShown");
        QTest::newRow("nothing active") << true << qint64(0) << false << false << 0 << false << "" << false;
        QTest::newRow("count hides an active toggle")
            << true << qint64(0) << true << false << 0 << false << "" << false;
        QTest::newRow("toggle off") << true << qint64(3) << false << false << 0 << true << "calendar.circle"
                                    << false;
        QTest::newRow("toggle on") << true << qint64(1) << true << true << 0 << true << "calendar.circle.fill"
                                   << true;
        QTest::newRow("no action, no toggle")
            << false << qint64(5) << true << false << 0 << false << "" << false;
        QTest::newRow("chips without active filters")
            << true << qint64(0) << false << false << 2 << false << "" << false;
        QTest::newRow("active filters without chips")
            << false << qint64(0) << false << true << 0 << false << "" << true;
    }
    void optionalItems() {
        QFETCH(bool, withToggleAction);
        QFETCH(qint64, todayCount);
        QFETCH(bool, todayActive);
        QFETCH(bool, hasActiveFilters);
        QFETCH(int, chips);
        QFETCH(bool, toggleShown);
        QFETCH(QString, toggleSymbol);
        QFETCH(bool, clearShown);
        FilterBar bar;
        if (withToggleAction)
            bar.setOnToggleTodayFilter([] {});
        bar.setTodayFilter(todayActive, todayCount);
        bar.setHasActiveFilters(hasActiveFilters);
        QList<FilterChip> list;
        for (int i = 0; i < chips; ++i)
            list.append({QString::number(i), QStringLiteral("LABEL"), QStringLiteral("bug %1").arg(i), {}});
        bar.setChips(list);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        QVERIFY(shown(named<QToolButton>(&bar, "Add Filter")));
        QVERIFY(shown(named<QLineEdit>(&bar, "Filter")));
        QCOMPARE(named<QLineEdit>(&bar, "Filter")->placeholderText(), QStringLiteral("Filter"));
        const QString toggleName = todayActive ? "Remove Today Filter" : "Show Today's Plan";
        QToolButton* toggle = named<QToolButton>(&bar, toggleName);
        QCOMPARE(shown(toggle), toggleShown);
        if (toggleShown) {
            QCOMPARE(toggle->property("symbol").toString(), toggleSymbol);
            QCOMPARE(toggle->toolTip(), toggleName);
        }
        QCOMPARE(shown(named<QToolButton>(&bar, "Clear All Filters")), clearShown);
        // No chip row (and so no room under the input row) without chips.
        QScrollArea* strip = bar.findChild<QScrollArea*>();
        QCOMPARE(shown(strip), chips > 0);
        if (chips == 0)
            QCOMPARE(bar.height(), bar.sizeHint().height());
    }

    // Presses reach the caller's actions and change nothing by themselves; typing edits the query.
    void pressesGoToTheCaller() {
        QStringList calls;
        FilterBar bar;
        bar.setOnClearAll([&calls] { calls << "clear"; });
        bar.setOnToggleTodayFilter([&calls] { calls << "today"; });
        bar.setTodayFilter(false, 2);
        bar.setHasActiveFilters(true);
        bar.setFilterQuery(QStringLiteral("login"));
        const auto chip = [&calls](const QString& id, const QString& value) {
            return FilterChip{id, QStringLiteral("LABEL"), value, [&calls, id] { calls << "remove " + id; }};
        };
        bar.setChips(
            {chip("a", "bug"), chip("b", "a very long label value that must stay on one single line")});
        QStringList edits;
        connect(&bar, &FilterBar::filterQueryEdited, this, [&edits](const QString& text) { edits << text; });
        bar.resize(260, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        QTest::mouseClick(named<QToolButton>(&bar, "Clear All Filters"), Qt::LeftButton);
        QTest::mouseClick(named<QToolButton>(&bar, "Show Today's Plan"), Qt::LeftButton);
        QToolButton* removeB = named<QToolButton>(
            &bar, "Remove LABEL a very long label value that must stay on one single line");
        QVERIFY(removeB);
        removeB->click();
        QCOMPARE(calls, (QStringList{"clear", "today", "remove b"}));
        QCOMPARE(bar.filterQuery(), QStringLiteral("login"));
        QCOMPARE(bar.findChildren<QLabel*>().size(), 4); // two chips still shown: prefix and value each

        // The long value stays on one line: the strip scrolls sideways instead of wrapping.
        QScrollArea* strip = bar.findChild<QScrollArea*>();
        QVERIFY(strip->widget()->width() > strip->viewport()->width());
        QCOMPARE(strip->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        QLineEdit* field = named<QLineEdit>(&bar, "Filter");
        QVERIFY(!bar.isFocused());
        field->setFocus();
        QTRY_VERIFY(bar.isFocused());
        field->end(false);
        QTest::keyClicks(field, "!");
        QCOMPARE(edits, QStringList{"login!"});
        // Keys the field has no use for are not handled by the bar either.
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(bar.filterQuery(), QStringLiteral("login!"));
        field->clearFocus();
        QTRY_VERIFY(!bar.isFocused());
    }

    // Chips keep their widgets by id, come in the order given, and go when removed from the list.
    void chipsFollowTheList() {
        FilterBar bar;
        const auto chip = [](const QString& id, const QString& value) {
            return FilterChip{id, QStringLiteral("REPO"), value, {}};
        };
        bar.setChips({chip("x", "acme/storefront"), chip("y", "octo/docs")});
        bar.show();
        QWidget* first = named<QWidget>(&bar, "REPO acme/storefront");
        QVERIFY(first);
        bar.setChips({chip("y", "octo/docs"), chip("x", "acme/shop")});
        QCOMPARE(named<QWidget>(&bar, "REPO acme/shop"), first);
        QTRY_VERIFY(named<QWidget>(&bar, "REPO octo/docs")->x() < first->x());
        bar.setChips({chip("y", "octo/docs")});
        QVERIFY(!named<QWidget>(&bar, "REPO acme/shop"));
        bar.setChips({});
        QVERIFY(!shown(bar.findChild<QScrollArea*>()));
    }

    // Tab goes from the bar's clear button to the chips' remove buttons, in the chips' order, even
    // for chips made after the bar; the strip holding them is no stop of its own.
    void tabReachesTheChipsAfterTheBar() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new FilterBar(&window);
        layout->addWidget(bar);
        auto* after = new QPushButton(QStringLiteral("After"), &window);
        layout->addWidget(after);
        const auto chip = [](const QString& id, const QString& value) {
            return FilterChip{id, QStringLiteral("REPO"), value, [] {}};
        };
        bar->setHasActiveFilters(true); // the clear button shows
        bar->setChips({chip("y", "octo/docs")});
        bar->setChips({chip("x", "acme/shop"), chip("y", "octo/docs")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* clear = named<QWidget>(&window, "Clear All Filters");
        QVERIFY(clear && clear->isVisible());
        clear->setFocus(Qt::TabFocusReason);
        QList<QWidget*> reached;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        const QList<QWidget*> expected{named<QWidget>(&window, "Remove REPO acme/shop"),
                                       named<QWidget>(&window, "Remove REPO octo/docs"), after};
        QCOMPARE(reached, expected);
    }

    // A strip a little too narrow for its chips (the dismissed view with a time filter in the
    // sidebar) never rests with a chip cut at its start ("IEW Dismissed"): Tab, the wheel and a
    // new set of chips each leave it where a chip starts, and the chip with the keys in view.
    void noChipIsCutAtTheStripsStart() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new FilterBar(&window);
        layout->addWidget(bar);
        const auto chip = [](const QString& id, const QString& prefix, const QString& value) {
            return FilterChip{id, prefix, value, [] {}};
        };
        bar->setHasActiveFilters(true);
        bar->setChips({chip("dismissed", "VIEW", "Dismissed"), chip("recency", "TIME", "Last month"),
                       chip("status", "STATUS", "Running")});
        window.resize(300, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollArea* strip = bar->chipStrip();
        QTRY_VERIFY(strip->widget()->sizeHint().width() > strip->viewport()->width());
        const auto chips = [&] {
            QList<QWidget*> found;
            for (QToolButton* remove : strip->widget()->findChildren<QToolButton*>())
                found << remove->parentWidget();
            std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
            return found;
        };
        const auto left = [&](QWidget* chip) { return chip->mapTo(strip->viewport(), QPoint()).x(); };
        const auto noneCut = [&] {
            for (QWidget* chip : chips())
                if (left(chip) < 0 && left(chip) + chip->width() > 0)
                    return false;
            return true;
        };
        const auto wholly = [&](QWidget* chip) {
            return left(chip) >= 0 && left(chip) + chip->width() <= strip->viewport()->width();
        };
        QVERIFY(noneCut());

        named<QWidget>(&window, "Clear All Filters")->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            QWidget* focused = QApplication::focusWidget()->parentWidget();
            QCOMPARE(focused, chips().at(i));
            QVERIFY2(wholly(focused), qPrintable(QString::number(left(focused))));
            QVERIFY2(noneCut(), qPrintable(QString::number(strip->horizontalScrollBar()->value())));
        }
        QVERIFY(strip->horizontalScrollBar()->value() > 0);
        // Back with Shift+Tab to the first chip: in view again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(wholly(chips().at(0)));
        QVERIFY(noneCut());

        // The wheel moves a chip a notch; a touchpad's small travel moves nothing yet.
        const auto wheel = [&](QPoint pixels, QPoint angle) {
            QWheelEvent event(QPointF(10, 5), strip->viewport()->mapToGlobal(QPointF(10, 5)), pixels, angle,
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip->viewport(), &event);
        };
        wheel({}, QPoint(0, -120));
        QCOMPARE(left(chips().at(1)), 0);
        wheel(QPoint(0, -10), QPoint(0, -30));
        QCOMPARE(left(chips().at(1)), 0);
        wheel({}, QPoint(0, 120));
        QCOMPARE(left(chips().at(0)), 0);
        wheel({}, QPoint(0, -240));
        QCOMPARE(left(chips().at(2)), 0);
        QVERIFY(noneCut());

        // Another view's chips, while scrolled: still none cut.
        bar->setChips({chip("recency", "TIME", "Last month"), chip("dismissed", "VIEW", "Dismissed")});
        QApplication::processEvents();
        QTRY_VERIFY(noneCut());
        QVERIFY(wholly(chips().at(0)) || wholly(chips().at(1)));
    }

    void reminderSheetShowsTheTarget_data() {
        QTest::addColumn<ReminderTarget>("target");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("session with branch")
            << sessionTarget(QStringLiteral("fix/firefox")) << "storefront · fix/firefox";
        QTest::newRow("session, empty branch") << sessionTarget(QString()) << "storefront";
        QTest::newRow("session, no branch") << sessionTarget(std::nullopt) << "storefront";
        QTest::newRow("issue") << ReminderTarget{ReminderTarget::Issue{"acme/storefront", 42,
                                                                       "Cart total <b>"}}
                               << "acme/storefront #42";
    }
    void reminderSheetShowsTheTarget() {
        QFETCH(ReminderTarget, target);
        QFETCH(QString, subtitle);
        QMainWindow window;
        window.show();
        ReminderSheet sheet(target, {}, QDateTime::currentDateTime().addSecs(3600), {}, &window);
        sheet.present();
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.windowModality(), Qt::WindowModal);
        QStringList texts;
        for (QLabel* label : sheet.findChildren<QLabel*>())
            texts << label->text();
        for (const QString& text : {QStringLiteral("Set Reminder"), QStringLiteral("Remind me about"),
                                    target.title(), subtitle, QStringLiteral("When")})
            QVERIFY2(texts.contains(text), qPrintable(text + " in " + texts.join(" | ")));
        QCOMPARE(named<QLineEdit>(&sheet, "Note")->placeholderText(), QStringLiteral("Add a note\u2026"));
        auto* cancel = named<QPushButton>(&sheet, "Cancel");
        auto* confirm = named<QPushButton>(&sheet, "Set Reminder");
        QVERIFY(cancel && confirm);
        // Side by side at the trailing edge, "Cancel" first.
        QTRY_VERIFY(confirm->geometry().right() > sheet.width() - 40);
        // The free room lies before "Cancel", not between or after the buttons.
        QVERIFY2(cancel->geometry().left() - sheet.layout()->contentsMargins().left() > 40,
                 qPrintable(
                     QStringLiteral("Cancel at %1 in a sheet %2 wide").arg(cancel->x()).arg(sheet.width())));
        QVERIFY(cancel->geometry().right() < confirm->geometry().left());
        QVERIFY(confirm->geometry().left() - cancel->geometry().right() < 24);
    }

    // "When" writes the date and the time as the user's locale does, on its own clock.
    void reminderSheetFollowsTheLocale() {
        const QLocale saved;
        auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        const QDateTime first(QDate(2030, 12, 14), QTime(15, 5));
        for (const auto& [locale, shown] : {std::pair{QLocale(QLocale::English, QLocale::UnitedStates),
                                                      QStringLiteral("Dec 14, 2030, 3:05\u202fPM")},
                                            std::pair{QLocale(QLocale::German, QLocale::Germany),
                                                      QStringLiteral("14. Dez. 2030, 15:05")}}) {
            QLocale::setDefault(locale);
            ReminderSheet sheet(sessionTarget(std::nullopt), {}, first, {}, nullptr);
            auto* when = sheet.findChild<QDateTimeEdit*>();
            QVERIFY(when);
            QCOMPARE(when->dateTime(), first);
            QCOMPARE(locale.toString(first, when->displayFormat()), shown);
        }
    }

    // What "Set Reminder" (or Return) hands over, and that Cancel and Escape hand over nothing.
    void reminderSheetHandsOver_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // 0: click the button
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::newRow("untouched") << "" << 0 << true << std::optional<QString>();
        QTest::newRow("spaces kept") << "   " << int(Qt::Key_Return) << true << std::optional<QString>("   ");
        QTest::newRow("note") << "check the CI run" << 0 << true
                              << std::optional<QString>("check the CI run");
        QTest::newRow("escape") << "never" << int(Qt::Key_Escape) << false << std::optional<QString>();
        QTest::newRow("cancel") << "never" << -1 << false << std::optional<QString>();
    }
    void reminderSheetHandsOver() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, scheduled);
        QFETCH(std::optional<QString>, note);
        QMainWindow window;
        window.show();
        const QDateTime first = QDateTime::currentDateTime().addSecs(3600);
        int calls = 0;
        QDateTime handedDate;
        std::optional<QString> handedNote;
        auto* sheet = new ReminderSheet(
            ReminderTarget{ReminderTarget::Issue{"acme/storefront", 7, "Retry webhooks"}},
            [&](const QDateTime& date, const std::optional<QString>& text) {
                ++calls;
                handedDate = date;
                handedNote = text;
            },
            first, {}, &window);
        QSignalSpy finished(sheet, &QDialog::finished);
        sheet->present();
        QLineEdit* field = named<QLineEdit>(sheet, "Note");
        field->setFocus();
        QTest::keyClicks(field, typed);
        if (key > 0)
            QTest::keyClick(field, Qt::Key(key));
        else if (key == 0)
            QTest::mouseClick(named<QPushButton>(sheet, "Set Reminder"), Qt::LeftButton);
        else
            QTest::mouseClick(named<QPushButton>(sheet, "Cancel"), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(calls, scheduled ? 1 : 0);
        if (scheduled) {
            // The picker shows minutes: the presenter's first moment, to the minute.
            QCOMPARE(handedDate.toSecsSinceEpoch() / 60, first.toSecsSinceEpoch() / 60);
            QCOMPARE(handedNote, note);
        }
        delete sheet;
    }

    // The picker offers no moment before now, but a chosen moment that has passed stays chosen.
    void reminderDateNeverBeforeNow() {
        QMainWindow window;
        window.show();
        ReminderSheet sheet(sessionTarget(std::nullopt), {}, QDateTime::currentDateTime().addSecs(3600), {},
                            &window);
        sheet.present();
        auto* picker = named<QDateTimeEdit>(&sheet, "When");
        QVERIFY(picker->minimumDateTime() <= QDateTime::currentDateTime());
        QVERIFY(picker->minimumDateTime() > QDateTime::currentDateTime().addSecs(-60));
        picker->setDateTime(QDateTime::currentDateTime().addDays(-1));
        QVERIFY(picker->dateTime() >= picker->minimumDateTime());
        QVERIFY(picker->dateTime() > QDateTime::currentDateTime().addSecs(-60));
    }
};

QUORVEL_TEST_MAIN(FilterBarAndReminderSheetTest)

} // namespace filter_bar_and_reminder_sheet_test

#include "test_filter_bar_and_reminder_sheet.moc"
