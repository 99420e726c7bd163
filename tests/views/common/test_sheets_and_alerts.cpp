// The shared faces of the views: the empty state, sheets and alerts, driven as a user would.
#include "support/TestMain.h"
#include "system/Preferences.h"
#include "system/ShellError.h"
#include "views/common/Alert.h"
#include "views/common/DestructiveMenuItem.h"
#include "views/common/EmptyState.h"
#include "views/common/PlainText.h"
#include "views/common/ProminentStyle.h"
#include "views/common/Sheet.h"
#include "views/git/GitSheets.h"
#include "views/issues/PaintedControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdlib>

namespace sheets_and_alerts_test {

using namespace quorvel;

QPushButton* buttonNamed(QWidget* root, const QString& name) {
    for (QPushButton* button : root->findChildren<QPushButton*>())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}

QStringList visibleTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

QCoro::Task<void> refusePush(QString refusal) {
    throw ShellError::nonZeroExit(1, refusal);
    co_return;
}

class SheetsAndAlertsTest : public QObject {
    Q_OBJECT
private slots:
    void menuTextKeepsAmpersands_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("none") << "Open Directory..."
                              << "Open Directory...";
        QTest::newRow("one") << "Fix A&B"
                             << "Fix A&&B";
        QTest::newRow("already double") << "R&&D"
                                        << "R&&&&D";
        QTest::newRow("trailing") << "feature&"
                                  << "feature&&";
    }
    void menuTextKeepsAmpersands() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(menuText(text), escaped);
        // The escaped text marks no mnemonic.
        QVERIFY(QKeySequence::mnemonic(escaped).isEmpty());
    }

    void emptyStateShowsItsPartsAndActs() {
        QMainWindow window;
        auto* empty =
            new EmptyState(QStringLiteral("folder.badge.plus"), QStringLiteral("No Projects"),
                           QStringLiteral("Open a directory to start your first Claude Code session."));
        window.setCentralWidget(empty);
        int opened = 0;
        QPushButton* open = empty->addAction(QStringLiteral("Open Directory..."), QStringLiteral("folder"));
        connect(open, &QPushButton::clicked, this, [&opened] { ++opened; });
        QPushButton* other =
            empty->addAction(QStringLiteral("Docs & Help"), {}, EmptyState::ButtonStyle::bordered);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(empty->accessibleName(), QStringLiteral("No Projects"));
        QCOMPARE(empty->accessibleDescription(),
                 QStringLiteral("Open a directory to start your first Claude Code session."));
        const QStringList texts = visibleTexts(empty);
        QVERIFY(texts.contains(QStringLiteral("No Projects")));
        QVERIFY(texts.contains(QStringLiteral("Open a directory to start your first Claude Code session.")));

        QCOMPARE(buttonNamed(empty, QStringLiteral("Open Directory...")), open);
        QVERIFY(!open->icon().isNull());
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(opened, 1);
        // A "&" in an action's text is shown, not taken as a mnemonic.
        QCOMPARE(buttonNamed(empty, QStringLiteral("Docs & Help")), other);
        QCOMPARE(other->text(), QStringLiteral("Docs && Help"));
        // Buttons in the order added, both under the description.
        QVERIFY(open->geometry().right() < other->geometry().left());
        QVERIFY(open->mapTo(empty, QPoint()).y() >
                empty->findChildren<QLabel*>().last()->mapTo(empty, QPoint()).y());

        // Outside text is never markup; an empty description takes no room.
        empty->setTitle(QStringLiteral("No results for <b>x</b>"));
        empty->setDescription(QString());
        QVERIFY(visibleTexts(empty).contains(QStringLiteral("No results for <b>x</b>")));
        for (QLabel* label : empty->findChildren<QLabel*>())
            QVERIFY(label->textFormat() == Qt::PlainText || label->text().isEmpty());
        QCOMPARE(visibleTexts(empty).size(), 1);
    }

    // Escape presses Cancel (running what it does), Return presses the default button only while
    // it is enabled, also from a text field; the sheet never blocks the caller.
    void sheetKeys() {
        QMainWindow window;
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* sheet = new Sheet(&window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->addTitle(QStringLiteral("New <Worktree>"));
        auto* field = new QLineEdit;
        field->setAccessibleName(QStringLiteral("Worktree name"));
        sheet->addWidget(field);
        QStringList events;
        QPushButton* cancel = sheet->addCancelButton();
        connect(cancel, &QPushButton::clicked, this, [&events] { events << "cancel"; });
        QPushButton* create = sheet->addDefaultButton(QStringLiteral("Create"));
        connect(create, &QPushButton::clicked, this, [&events] { events << "create"; });
        create->setEnabled(false);
        connect(field, &QLineEdit::textChanged, create,
                [create](const QString& t) { create->setEnabled(!t.isEmpty()); });
        connect(sheet, &QDialog::finished, this, [&events] { events << "finished"; });
        QPointer<Sheet> guard(sheet);

        sheet->present();
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->accessibleName(), QStringLiteral("New <Worktree>"));
        QVERIFY(visibleTexts(sheet).contains(QStringLiteral("New <Worktree>")));
        QCOMPARE(buttonNamed(sheet, QStringLiteral("Cancel")), cancel);
        QVERIFY(cancel->geometry().left() < create->geometry().left());

        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(events.isEmpty());
        QVERIFY(sheet->isVisible());

        QTest::keyClicks(field, QStringLiteral("feature-auth"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(events, QStringList{"create"});
        QVERIFY(sheet->isVisible()); // the default button does not close the sheet by itself

        // Return with the focus on Cancel still means the default button.
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(events, (QStringList{"create", "create"}));

        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(events, (QStringList{"create", "create", "finished", "cancel"}));
        QVERIFY(!sheet->isVisible());
        QTRY_VERIFY(guard.isNull());
    }

    // A confirm button that cannot act must not look like one that can: with nothing to confirm
    // its fill is not the accent, in light and dark.
    void disabledConfirmButtonsLookDisabled_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("painted");
        QTest::newRow("sheet button, light") << false << false;
        QTest::newRow("sheet button, dark") << true << false;
        QTest::newRow("quick-add button, light") << false << true;
        QTest::newRow("quick-add button, dark") << true << true;
    }
    void disabledConfirmButtonsLookDisabled() {
        QFETCH(bool, dark);
        QFETCH(bool, painted);
        const QPalette before = QApplication::palette();
        QPalette colors = before;
        colors.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(246, 246, 246));
        colors.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        colors.setColor(QPalette::Button, dark ? QColor(50, 50, 50) : QColor(240, 240, 240));
        colors.setColor(QPalette::ButtonText, dark ? Qt::white : Qt::black);
        colors.setColor(QPalette::Highlight, QColor(10, 110, 230));
        colors.setColor(QPalette::HighlightedText, Qt::white);
        colors.setColor(QPalette::Disabled, QPalette::ButtonText,
                        dark ? QColor(120, 120, 120) : QColor(150, 150, 150));
        QApplication::setPalette(colors);

        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        const auto make = [&](bool enabled) -> QPushButton* {
            QPushButton* button = painted ? new ProminentButton(QStringLiteral("plus"), QStringLiteral("Add"))
                                          : new QPushButton(QStringLiteral("Save"));
            if (!painted)
                makeProminent(button);
            button->setEnabled(enabled);
            button->setFixedSize(120, 30);
            layout->addWidget(button);
            return button;
        };
        QPushButton* enabled = make(true);
        QPushButton* disabled = make(false);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The fill at the button's left, clear of its text and symbol.
        const auto fill = [](QPushButton* button) {
            return button->grab().toImage().pixelColor(8, button->height() / 2);
        };
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        const QColor accentFill = fill(enabled);
        const QColor disabledFill = fill(disabled);
        QApplication::setPalette(before);
        // The enabled one wears the accent (a blue), the disabled one a grey far from it.
        QVERIFY2(accentFill.blue() > accentFill.red() + 60, qPrintable(accentFill.name()));
        QVERIFY2(distance(disabledFill, accentFill) > 120,
                 qPrintable(disabledFill.name() + " vs " + accentFill.name()));
        QVERIFY2(std::abs(disabledFill.red() - disabledFill.blue()) < 40, qPrintable(disabledFill.name()));
    }

    // A long error under a fixed-width sheet (git's refusal of a push) gets the height its lines
    // need, and squeezes neither the message field above it nor itself, also at the sheet's
    // smallest size.
    // A prominent button's title keeps clear of its fill's edges, a long one too (onboarding's
    // "Enable Notifications"); a short one keeps the style's least width.
    void prominentTitlesKeepClearOfTheEdges() {
        QWidget host;
        auto* layout = new QHBoxLayout(&host);
        auto* longTitle = new QPushButton(QStringLiteral("Enable Notifications"));
        auto* shortTitle = new QPushButton(QStringLiteral("OK"));
        auto* plain = new QPushButton(QStringLiteral("OK"));
        makeProminent(longTitle);
        makeProminent(shortTitle);
        for (QPushButton* button : {longTitle, shortTitle, plain})
            layout->addWidget(button, 0, Qt::AlignLeft);
        layout->addStretch(1);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(longTitle->width(), longTitle->sizeHint().width());
        QCOMPARE(shortTitle->width(), plain->width());
        const QImage picture = longTitle->grab().toImage();
        const QColor fill = picture.pixelColor(picture.width() / 2, 2);
        int first = -1, last = -1;
        // The title's ink: far from the fill, clear of the rounded corners.
        for (int x = 4; x < picture.width() - 4; ++x)
            for (int y = 4; y < picture.height() - 4; ++y) {
                if (std::abs(picture.pixelColor(x, y).lightness() - fill.lightness()) > 60) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        QVERIFY(first > 0);
        QVERIFY2(first >= 9 && picture.width() - 1 - last >= 9,
                 qPrintable(
                     QStringLiteral("title from %1 to %2 of %3").arg(first).arg(last).arg(picture.width())));
    }

    void aLongErrorLineGetsTheHeightItNeeds() {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
        QMainWindow window;
        window.resize(900, 700);
        window.show();
        QString refusal;
        for (int i = 0; i < 7; ++i)
            refusal +=
                QStringLiteral("remote: error: GH006: Protected branch update failed for refs/heads/main, "
                               "at least one approving review is required (%1)\n")
                    .arg(i);
        auto* sheet = new CommitAndPushSheet(&window, &preferences, QStringLiteral("Fix the login page"),
                                             [refusal](QString, std::function<void(const QString&)>,
                                                       CancellationHandle) { return refusePush(refusal); });
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QWidget* field = sheet->messageField()->parentWidget(); // its frame
        const int fieldHeight = field->height();
        auto* error = sheet->findChild<QLabel*>(QStringLiteral("gitSheetError"));
        QVERIFY(error);
        sheet->actionButton()->click();
        QTRY_VERIFY(sheet->errorMessage());
        const auto laidOutWell = [&] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return error->isVisible() && error->height() >= error->heightForWidth(error->width()) &&
                   field->height() == fieldHeight &&
                   error->geometry().top() >= sheet->skipToggle()->geometry().bottom() &&
                   error->geometry().bottom() < sheet->actionButton()->geometry().top();
        };
        const auto describe = [&] {
            return QStringLiteral("error %1 high (needs %2), field %3 (was %4), sheet %5")
                .arg(error->height())
                .arg(error->heightForWidth(error->width()))
                .arg(field->height())
                .arg(fieldHeight)
                .arg(sheet->height());
        };
        QTRY_VERIFY2(laidOutWell(), qPrintable(describe()));
        sheet->resize(sheet->width(), 40);
        QTRY_VERIFY2(laidOutWell(), qPrintable(describe()));
        sheet->close();
    }

    // A destructive menu entry is drawn in red; the others are not.
    void destructiveMenuEntriesAreRed() {
        QMenu menu;
        menu.addAction(QStringLiteral("Keep Everything"));
        markDestructive(&menu, menu.addAction(QStringLiteral("Clear Everything")));
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage picture = menu.grab().toImage();
        const auto redPixels = [&](QAction* action) {
            const QRect area = menu.actionGeometry(action);
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    count += c.red() > 150 && c.green() < 110 && c.blue() < 110;
                }
            return count;
        };
        QCOMPARE(redPixels(menu.actions().at(0)), 0);
        QVERIFY(redPixels(menu.actions().at(1)) > 10);
        menu.close();
    }

    void sheetWithoutCancelButtonStillClosesOnEscape() {
        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Sheet sheet(&window, QStringLiteral("Info"));
        sheet.addMessage(QStringLiteral("a & b <i>c</i>"));
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.present();
        QVERIFY(visibleTexts(&sheet).contains(QStringLiteral("a & b <i>c</i>")));
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!sheet.isVisible());
    }

    // The alert shows title and message literally, its buttons in order with the destructive one
    // marked, runs the pressed button's action and then onClosed, once.
    void alertButtonsAndActions() {
        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList events;
        AlertSpec spec;
        spec.title = QStringLiteral("Merge <Conflict>");
        spec.message = QStringLiteral("Conflicts were found when merging <b>main</b> & more.");
        spec.buttons = {
            {QStringLiteral("Open in Fork & Co"), AlertButton::Role::normal, [&events] { events << "open"; },
             false},
            {QStringLiteral("Delete"), AlertButton::Role::destructive, [&events] { events << "delete"; }},
            {QStringLiteral("Dismiss"), AlertButton::Role::cancel, [&events] { events << "dismiss"; }},
        };
        spec.onClosed = [&events] { events << "closed"; };
        QPointer<QMessageBox> box = showAlert(&window, spec);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->accessibleName(), spec.title);
        const QStringList texts = visibleTexts(box);
        QVERIFY(texts.contains(spec.title));
        QVERIFY(texts.contains(spec.message));

        QPushButton* open = buttonNamed(box, QStringLiteral("Open in Fork & Co"));
        QPushButton* destroy = buttonNamed(box, QStringLiteral("Delete"));
        QVERIFY(open && destroy && buttonNamed(box, QStringLiteral("Dismiss")));
        QCOMPARE(open->text(), QStringLiteral("Open in Fork && Co"));
        QVERIFY(!open->isEnabled());
        QCOMPARE(box->buttonRole(destroy), QMessageBox::DestructiveRole);
        QVERIFY(destroy->palette().color(QPalette::ButtonText) != box->palette().color(QPalette::ButtonText));

        // No default button was asked for: Return presses nothing.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(events.isEmpty());
        QTest::mouseClick(destroy, Qt::LeftButton);
        QCOMPARE(events, (QStringList{"delete", "closed"}));
        QTRY_VERIFY(box.isNull());
    }

    void alertKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("escape presses cancel")
            << int(Qt::Key_Escape) << true << QStringList{"cancel", "closed"};
        QTest::newRow("return presses default") << int(Qt::Key_Return) << true << QStringList{"ok", "closed"};
        QTest::newRow("lone button answers escape")
            << int(Qt::Key_Escape) << false << QStringList{"ok", "closed"};
        QTest::newRow("lone button answers return")
            << int(Qt::Key_Return) << false << QStringList{"ok", "closed"};
    }
    void alertKeys() {
        QFETCH(int, key);
        QFETCH(bool, withCancel);
        QFETCH(QStringList, events);
        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList seen;
        AlertSpec spec;
        spec.title = QStringLiteral("Run Failed");
        spec.buttons.append(
            {QStringLiteral("OK"), AlertButton::Role::normal, [&seen] { seen << "ok"; }, true, withCancel});
        if (withCancel)
            spec.buttons.append(
                {QStringLiteral("Cancel"), AlertButton::Role::cancel, [&seen] { seen << "cancel"; }});
        spec.onClosed = [&seen] { seen << "closed"; };
        QPointer<QMessageBox> box = showAlert(&window, spec);
        // Without a message the alert shows the title alone.
        QCOMPARE(visibleTexts(box), QStringList{"Run Failed"});
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(seen, events);
        QTRY_VERIFY(box.isNull());
    }
};

QUORVEL_TEST_MAIN(SheetsAndAlertsTest)

} // namespace sheets_and_alerts_test

#include "test_sheets_and_alerts.moc"
