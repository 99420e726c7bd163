// Outside text is shown as it is written (direction controls neutralised, markup as text, long
// names shortened in the middle) and every text colour reads well on its surface.
#include "model/DisplayText.h"
#include "support/TestMain.h"
#include "support/TestPalettes.h"
#include "views/common/DirectionControls.h"
#include "views/common/EmptyState.h"
#include "views/common/FilterBar.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/ReadableStyle.h"
#include "views/issues/IssueListModel.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

Q_DECLARE_METATYPE(QPalette)

namespace readable_text_test {

using namespace quorvel;

const QString RLO = QString(QChar(0x202E));
const QString PDF = QString(QChar(0x202C));

// Where the character at `position` of `text` is drawn, left to right.
qreal drawnAt(const QString& text, int position) {
    QTextLayout layout(text, QApplication::font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.cursorToX(position);
}

// What a tooltip shows: Qt reads a string that looks like markup as markup.
// What a tooltip shows: Qt reads a string that looks like markup as markup; the places a long
// word may wrap are invisible.
QString shownByToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().remove(QChar(0x200B));
}

QList<ColorName> textRoles() {
    return {ColorName::primary, ColorName::secondary, ColorName::tertiary, ColorName::accent,
            ColorName::green,   ColorName::orange,    ColorName::red,      ColorName::yellow,
            ColorName::blue,    ColorName::purple,    ColorName::pink,     ColorName::teal,
            ColorName::gray};
}

void addPaletteRows() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << test::lightPalette();
    QTest::newRow("dark") << test::darkPalette();
    QTest::newRow("pale highlight") << test::paleHighlightPalette();
}

class ReadableTextTest : public QObject {
    Q_OBJECT

private slots:
    // The spoofed file name is drawn in the order it is stored once it went through the helper.
    void overridesNoLongerReorderTheDrawing() {
        const QString spoof =
            QStringLiteral("Invoice ") + RLO + QStringLiteral("fdp.exe") + PDF + QStringLiteral(" review");
        // The fault itself: drawn raw, "fdp.exe" comes out reversed ("d" right of the ".").
        const int d = spoof.indexOf(QLatin1Char('d')), dot = spoof.indexOf(QLatin1Char('.'));
        QVERIFY(drawnAt(spoof, d) > drawnAt(spoof, dot));

        QLabel* label = plainLabel(spoof);
        const QString shown = label->text();
        delete label;
        QCOMPARE(shown, QStringLiteral("Invoice fdp.exe review"));
        qreal previous = -1;
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY2(drawnAt(shown, i) > previous, qPrintable(QString::number(i)));
            previous = drawnAt(shown, i);
        }
    }

    // A field keeps the direction controls of the text it edits, and the caption under it shows
    // each of them where it sits, in stored order, until the user deletes them.
    void editableFieldsShowTheirDirectionControls() {
        const QString spoof =
            QStringLiteral("Invoice ") + RLO + QStringLiteral("fdp.exe") + PDF + QStringLiteral(" review");
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* field = new QLineEdit(spoof);
        layout->addWidget(field);
        QLabel* caption = directionControlsCaption(field, &form);
        layout->addWidget(caption);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(caption->isVisible());
        QCOMPARE(caption->text(), QStringLiteral("Direction controls: Invoice [RLO]fdp.exe[PDF] review"));
        QCOMPARE(field->text(), spoof);
        // Typing elsewhere keeps them; deleting them hides the caption.
        field->end(false);
        QTest::keyClicks(field, QStringLiteral(" now"));
        QCOMPARE(field->text(), spoof + QStringLiteral(" now"));
        QVERIFY(caption->text().contains(QStringLiteral("[PDF] review now")));
        field->setText(QStringLiteral("Invoice fdp.exe review"));
        QVERIFY(caption->isHidden());
        QCOMPARE(visibleDirectionControls(QStringLiteral("plain")), QString());
        const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD") + QChar(0x200F);
        QCOMPARE(visibleDirectionControls(hebrew),
                 isolatedLine(QStringLiteral("\u05E9\u05DC\u05D5\u05DD[RLM]")));
    }

    // Screen readers hear issue rows as they are drawn: no direction control acts in their names.
    void accessibleNamesAreIsolated() {
        GitHubIssue issue;
        issue.id = 7;
        issue.number = 7;
        issue.title = QStringLiteral("Invoice ") + RLO + QStringLiteral("fdp.exe") + PDF;
        issue.labels.append({std::nullopt, RLO + QStringLiteral("gub"), QStringLiteral("d73a4a")});
        IssueListModel model;
        model.setRows({IssueRow{issue, std::nullopt, false, true}});
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(), isolatedLine(issue.title));
        QVERIFY(!row.data(Qt::AccessibleTextRole).toString().contains(RLO));
        QVERIFY(!row.data(Qt::AccessibleDescriptionRole).toString().contains(RLO));
        QCOMPARE(row.data(Qt::DisplayRole).toString(), issue.title);
    }

    void toolTipsShowTheirTextExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Fix the login") << QStringLiteral("Fix the login");
        QTest::newRow("quotes and ampersand, not escaped twice")
            << QStringLiteral("Say \"hi\" & <bye>") << QStringLiteral("Say \"hi\" & <bye>");
        QTest::newRow("a branch that looks like markup")
            << QStringLiteral("<h1>main") << QStringLiteral("<h1>main");
        QTest::newRow("an entity stays as typed")
            << QStringLiteral("<b>&quot;</b>") << QStringLiteral("<b>&quot;</b>");
        QTest::newRow("two lines of markup")
            << QStringLiteral("<i>a</i>\n<u>b</u>") << QStringLiteral("<i>a</i>\n<u>b</u>");
        QTest::newRow("override dropped") << RLO + QStringLiteral("evil") << QStringLiteral("evil");
    }

    void toolTipsShowTheirTextExactly() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(shownByToolTip(plainToolTip(text)), shown);
    }

    // A 300-character milestone no longer runs the menu off the screen; its ends stay readable and
    // the whole name is the tooltip.
    void longNamesAreShortenedInTheMiddleOfMenus() {
        QMenu menu;
        const QString head = QStringLiteral("Release & launch ");
        const QString tail = QStringLiteral(" final");
        const QString name = head + QString(282, QLatin1Char('x')) + tail;
        QAction* longOne = addNameAction(&menu, name);
        QAction* shortOne = addNameAction(&menu, QStringLiteral("v1 & v2"));
        QVERIFY(menu.fontMetrics().horizontalAdvance(longOne->text()) <=
                menu.fontMetrics().averageCharWidth() * 42);
        QVERIFY(longOne->text().startsWith(QStringLiteral("Release && launch ")));
        QVERIFY(longOne->text().endsWith(tail));
        QVERIFY(longOne->text().contains(QChar(0x2026)));
        QCOMPARE(shownByToolTip(longOne->toolTip()), name);
        QCOMPARE(shortOne->text(), QStringLiteral("v1 && v2"));
        QVERIFY(menu.toolTipsVisible());
    }

    void everyTextRoleReadsOnEverySurface_data() { addPaletteRows(); }

    void everyTextRoleReadsOnEverySurface() {
        QFETCH(QPalette, palette);
        for (const ColorName role : textRoles()) {
            const QColor text = palette::color(role, palette);
            for (const QColor& surface : palette::textSurfaces(palette)) {
                const double ratio = palette::contrastRatio(palette::over(text, surface), surface);
                QVERIFY2(
                    ratio >= palette::kTextContrast,
                    qPrintable(
                        QStringLiteral("role %1 on %2: %3").arg(int(role)).arg(surface.name()).arg(ratio)));
            }
        }
    }

    // What a theme gives is made readable where it falls short: the fill behind selected rows and
    // hovered menu items keeps its hue and carries its text; placeholders read on the fields; every
    // text role reads on selected, hovered and card fills as on the window.
    void selectionHoverAndPlaceholdersRead_data() { addPaletteRows(); }

    void selectionHoverAndPlaceholdersRead() {
        QFETCH(QPalette, palette);
        const QPalette readable = palette::readable(palette);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor fill = readable.color(group, QPalette::Highlight);
            const double ratio =
                palette::contrastRatio(readable.color(group, QPalette::HighlightedText), fill);
            QVERIFY2(ratio >= palette::kTextContrast, qPrintable(fill.name() + QString::number(ratio)));
            QVERIFY(std::abs(fill.hslHue() - palette.color(group, QPalette::Highlight).hslHue()) <= 6);
            const QColor base = readable.color(group, QPalette::Base);
            const QColor placeholder = palette::over(readable.color(group, QPalette::PlaceholderText), base);
            QVERIFY2(palette::contrastRatio(placeholder, base) >= palette::kTextContrast,
                     qPrintable(placeholder.name()));
        }
        // Colours already readable stay the theme's.
        QCOMPARE(palette::readable(readable), readable);
        QCOMPARE(readable.color(QPalette::Window), palette.color(QPalette::Window));

        const QColor window = palette.color(QPalette::Window);
        const QColor text = palette.color(QPalette::WindowText);
        const QList<QColor> fills{palette::selectedRowFill(palette),
                                  palette::over(palette::withOpacity(text, 0.05), window),
                                  palette::over(palette::withOpacity(text, 0.08), window)};
        for (const ColorName role : textRoles()) {
            const QColor colour = palette::color(role, palette);
            for (const QColor& fill : fills) {
                const double ratio = palette::contrastRatio(palette::over(colour, fill), fill);
                QVERIFY2(ratio >= palette::kTextContrast,
                         qPrintable(
                             QStringLiteral("role %1 on %2: %3").arg(int(role)).arg(fill.name()).arg(ratio)));
            }
        }
    }

    // As the user sees them under the application's style, which makes the theme's palette
    // readable: a selected list row and a hovered menu item, drawn in a fill their text reads on.
    void selectedRowsAndHoveredMenuItemsReadOnScreen() {
        ReadableStyle style(QStringLiteral("Fusion"));
        QPalette theme = style.standardPalette();
        style.polish(theme);
        const QColor text = theme.color(QPalette::HighlightedText);
        QVERIFY(palette::contrastRatio(text, theme.color(QPalette::Highlight)) >= palette::kTextContrast);

        QListWidget list;
        list.setStyle(&style);
        list.setPalette(theme);
        list.addItems({QStringLiteral("General"), QStringLiteral("Sessions")});
        list.resize(200, 100);
        list.setCurrentRow(1);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QRect selected = list.visualItemRect(list.item(1));
        const QImage rows = list.viewport()->grab().toImage();
        const QColor rowFill = rows.pixelColor(selected.right() - 4, selected.center().y());
        QVERIFY2(palette::contrastRatio(text, rowFill) >= palette::kTextContrast, qPrintable(rowFill.name()));

        QMenu menu;
        menu.setStyle(&style);
        menu.setPalette(theme);
        menu.addAction(QStringLiteral("Rename…"));
        QAction* hovered = menu.addAction(QStringLiteral("Dismiss"));
        menu.popup(QPoint(300, 300));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.setActiveAction(hovered);
        const QRect item = menu.actionGeometry(hovered);
        QTRY_VERIFY(palette::contrastRatio(
                        text, menu.grab().toImage().pixelColor(item.right() - 6, item.center().y())) >=
                    palette::kTextContrast);
        menu.close();
    }

    void prominentButtonsKeepTheirTextReadable_data() { addPaletteRows(); }

    // What the user sees of a prominent push and tool button: a fill of the theme's hue whose
    // title reads on it, after the theme changed under them, and a ring when reached by keyboard.
    void prominentButtonsKeepTheirTextReadable() {
        QFETCH(QPalette, palette);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(test::lightPalette());
        QWidget host;
        auto* layout = new QHBoxLayout(&host);
        auto* push = new QPushButton(QStringLiteral("New Session"));
        auto* tool = new QToolButton;
        tool->setText(QStringLiteral("More"));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->setMenu(new QMenu(tool));
        tool->setPopupMode(QToolButton::InstantPopup);
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{push, tool}) {
            makeProminent(button);
            button->setFixedSize(140, 30);
            layout->addWidget(button);
        }
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QApplication::setPalette(palette);
        QTRY_COMPARE(push->palette().color(QPalette::Highlight), palette.color(QPalette::Highlight));
        const QColor text = palette::prominentText(palette);
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{push, tool}) {
            const QImage picture = button->grab().toImage();
            // The fill at the button's left, clear of its title.
            const QColor fill = picture.pixelColor(8, button->height() / 2);
            QVERIFY2(palette::contrastRatio(text, fill) >= palette::kTextContrast,
                     qPrintable(fill.name() + " under " + text.name()));
            QVERIFY2(std::abs(fill.hslHue() - palette.color(QPalette::Highlight).hslHue()) <= 6,
                     qPrintable(fill.name()));
            // The title is drawn in that text colour.
            double strongest = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    strongest = std::max(strongest, palette::contrastRatio(picture.pixelColor(x, y), fill));
            QVERIFY2(strongest >= palette::kTextContrast, qPrintable(QString::number(strongest)));
        }
        // Reached by keyboard, a ring shows inside the fill.
        const QImage resting = push->grab().toImage();
        host.setAttribute(Qt::WA_KeyboardFocusChange);
        push->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(push->hasFocus());
        const QImage focused = push->grab().toImage();
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y)
            changed += focused.pixelColor(3, y) != resting.pixelColor(3, y);
        QApplication::setPalette(before);
        QVERIFY2(changed > focused.height() / 2, qPrintable(QString::number(changed)));
    }

    // A faint colour is made only as strong as needed; one already readable is left alone.
    void readableOnMovesOnlyAsFarAsNeeded() {
        const QColor white(Qt::white);
        QColor faint(Qt::black);
        faint.setAlphaF(0.2f);
        const QColor raised = palette::readableOn(faint, {white});
        QVERIFY(palette::contrastRatio(palette::over(raised, white), white) >= 4.5);
        QVERIFY(palette::contrastRatio(palette::over(raised, white), white) < 4.7);
        QCOMPARE(palette::readableOn(QColor(Qt::black), {white}), QColor(Qt::black));
        const QColor paleYellow(0xff, 0xee, 0x88);
        const QColor darkened = palette::readableOn(paleYellow, {white});
        QVERIFY(palette::contrastRatio(darkened, white) >= 4.5);
        QVERIFY(darkened.lightness() < paleYellow.lightness());
    }

    // Chips never run past the strip: a long one is shortened with its remove button in view, and
    // a chip beyond the edge is reached with the wheel or with Tab.
    void chipsStayWithinTheStrip() {
        QWidget window;
        window.resize(220, 120);
        auto* bar = new FilterBar(&window);
        bar->setGeometry(0, 0, 220, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString longValue = QStringLiteral("a very long milestone name that cannot fit in a sidebar");
        bar->setChips({{QStringLiteral("1"), QStringLiteral("STATE"), QStringLiteral("Waiting"), {}},
                       {QStringLiteral("2"), QStringLiteral("MILESTONE"), longValue, {}}});
        QScrollArea* strip = bar->chipStrip();
        QTRY_VERIFY(strip->isVisible() && strip->viewport()->width() > 100);

        const QList<QToolButton*> removes = strip->widget()->findChildren<QToolButton*>();
        QCOMPARE(removes.size(), 2);
        QWidget* longChip = removes.at(1)->parentWidget();
        QTRY_VERIFY(longChip->sizeHint().width() <= strip->viewport()->width());
        const QLabel* value = nullptr;
        for (const QLabel* label : longChip->findChildren<QLabel*>())
            if (label->text().contains(QChar(0x2026)))
                value = label;
        QVERIFY(value);
        QCOMPARE(shownByToolTip(value->toolTip()), longValue);

        // The second chip starts past the first: scrolling brings its remove button into view.
        const auto removeInView = [&] {
            const QRect button(removes.at(1)->mapTo(strip->viewport(), QPoint()), removes.at(1)->size());
            return strip->viewport()->rect().contains(button);
        };
        QVERIFY(!removeInView());
        QWheelEvent wheel(QPointF(10, 5), strip->viewport()->mapToGlobal(QPointF(10, 5)), QPoint(),
                          QPoint(0, -360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &wheel);
        QVERIFY(strip->horizontalScrollBar()->value() > 0);
        QTRY_VERIFY(removeInView());
        strip->horizontalScrollBar()->setValue(0);
        QVERIFY(!removeInView());
        removes.at(1)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(removeInView());
    }
};

QUORVEL_TEST_MAIN(ReadableTextTest)

} // namespace readable_text_test

#include "test_readable_text.moc"
