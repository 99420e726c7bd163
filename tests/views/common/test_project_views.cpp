// The project views other areas reuse: pills, pull-request labels, workspace tabs and the icon
// picker, driven as a user would, with the chosen icon stored in the real preferences file.
#include "model/ProjectIconCatalog.h"
#include "support/NamedWidgets.h"
#include "support/TestMain.h"
#include "system/Preferences.h"
#include "system/ProjectIcons.h"
#include "views/common/PRStatusLabel.h"
#include "views/common/Palette.h"
#include "views/common/Pill.h"
#include "views/common/ProjectIconPicker.h"
#include "views/common/WorkspaceTabsView.h"

#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<quorvel::PRStatus>)

namespace project_views_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList visibleLabels(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

Workspace workspace(const QString& id, std::optional<SessionState> sessionState = std::nullopt) {
    Workspace w;
    w.id = id;
    w.name = id;
    w.path = QStringLiteral("/work/app/") + id;
    w.isMain = id == QLatin1String("main");
    if (sessionState) {
        AgentSession session;
        session.id = id + QStringLiteral("-s");
        session.state = *sessionState;
        w.sessions.append(session);
    }
    return w;
}

class ProjectViewsTest : public QObject {
    Q_OBJECT
private slots:
    void aPillReportsClicksAndLeavesTheSelectionToItsOwner() {
        PillButton pill(QStringLiteral("🚀 R&D 3"));
        pill.show();
        QCOMPARE(pill.accessibleName(), QStringLiteral("🚀 R&D 3"));
        QSignalSpy clicked(&pill, &QAbstractButton::clicked);
        QTest::mouseClick(&pill, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!pill.isSelected());
        const int plainWidth = pill.sizeHint().width();
        pill.setSelected(true);
        QVERIFY(pill.isSelected());
        QVERIFY(pill.sizeHint().width() > plainWidth); // bold when selected
        QTest::mouseClick(&pill, Qt::LeftButton);
        QVERIFY(pill.isSelected());
        // A "&" in a folder name is text, not a keyboard mnemonic.
        QVERIFY(pill.shortcut().isEmpty());
    }

    void pullRequestStatusColours_data() {
        QTest::addColumn<std::optional<PRStatus>>("status");
        QTest::addColumn<int>("color");
        QTest::newRow("open") << std::optional(PRStatus::open) << int(ColorName::green);
        QTest::newRow("draft") << std::optional(PRStatus::draft) << int(ColorName::secondary);
        QTest::newRow("closed") << std::optional(PRStatus::closed) << int(ColorName::red);
        QTest::newRow("merged") << std::optional(PRStatus::merged) << int(ColorName::purple);
        QTest::newRow("none") << std::optional<PRStatus>() << int(ColorName::secondary);
    }
    void pullRequestStatusColours() {
        QFETCH(std::optional<PRStatus>, status);
        QFETCH(int, color);
        QCOMPARE(int(prStatusColor(status)), color);
        QWidget parent;
        auto* label = new PRStatusLabel(QStringLiteral("#42 <b>x</b>"), status, &parent);
        QCOMPARE(label->textColor(), palette::color(ColorName(color), parent.palette()));
        QVERIFY(label->font().bold());
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void aStatusLabelFollowsThePalette() {
        QWidget parent;
        auto* label = new PRStatusLabel(QStringLiteral("#1 draft"), PRStatus::draft, &parent);
        QPalette dark = parent.palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        parent.setPalette(dark);
        // Secondary of the new text colour, not of the previous label colour.
        QCOMPARE(label->textColor(), palette::color(ColorName::secondary, dark));
        label->setLabel(QStringLiteral("#1 merged"), PRStatus::merged);
        QCOMPARE(label->textColor(), palette::color(ColorName::purple, dark));
    }

    void workspaceTabs() {
        WorkspaceTabsView tabs;
        QSignalSpy chosen(&tabs, &WorkspaceTabsView::selectedWorkspaceIDChanged);
        tabs.setSelectedWorkspaceID(QStringLiteral("main"));
        const QString longName(60, QLatin1Char('w'));
        tabs.setWorkspaces({workspace(QStringLiteral("main"), SessionState::running),
                            workspace(QStringLiteral("feature-auth"), SessionState::idle),
                            workspace(longName)});
        tabs.resize(400, 40);
        tabs.show();
        const QList<WorkspaceTab*> shown = tabs.tabs();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0)->name(), QStringLiteral("main"));
        QVERIFY(shown.at(0)->isSelected());
        QVERIFY(shown.at(0)->showsRunningDot());
        QVERIFY(!shown.at(1)->showsRunningDot()); // idle sessions only
        QVERIFY(!shown.at(2)->showsRunningDot());
        QVERIFY(shown.at(2)->shownName().endsWith(QStringLiteral("…")));
        QVERIFY(shown.at(2)->shownName().size() < longName.size());

        QTest::mouseClick(shown.at(1), Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("feature-auth"));
        QVERIFY(shown.at(1)->isSelected() && !shown.at(0)->isSelected());
        QTest::mouseClick(shown.at(1), Qt::LeftButton); // the chosen one again: no change
        QCOMPARE(chosen.size(), 1);
        tabs.setSelectedWorkspaceID(QStringLiteral("main")); // from outside: not reported
        QCOMPARE(chosen.size(), 1);
        QVERIFY(shown.at(0)->isSelected());

        // New session values that show the same keep the same tabs.
        tabs.setWorkspaces({workspace(QStringLiteral("main"), SessionState::running),
                            workspace(QStringLiteral("feature-auth"), SessionState::waitingForInput),
                            workspace(longName)});
        QCOMPARE(tabs.tabs(), shown);
    }

    void thePickerWithoutColourOffersTheCatalog() {
        std::vector<std::optional<QString>> picks;
        const QStringList& catalog = pickerIconCatalog();
        ProjectIconPickerView picker(QStringLiteral("/work/app"), catalog.at(5),
                                     [&](const std::optional<QString>& icon) { picks.push_back(icon); });
        picker.show();
        QCOMPARE(picker.title(), QStringLiteral("Choose Icon"));
        const QStringList texts = visibleLabels(&picker);
        QCOMPARE(texts, QStringList{"Choose Icon"}); // no "Color" row and no "Icon" heading
        QVERIFY(!named(&picker, QStringLiteral("Color")));

        QCOMPARE(catalog.size(), 128);
        QCOMPARE(QSet<QString>(catalog.begin(), catalog.end()).size(), 128);
        const QList<ProjectIconCell*> cells = picker.cells();
        QCOMPARE(cells.size(), catalog.size());
        for (qsizetype i = 0; i < cells.size(); ++i) {
            QCOMPARE(cells.at(i)->icon(), catalog.at(i));
            QCOMPARE(cells.at(i)->isCurrent(), i == 5);
        }
        // Eight to a row; the grid scrolls within 260.
        QCOMPARE(cells.at(8)->y(),
                 cells.at(0)->y() + ProjectIconCell::kSide + ProjectIconPickerView::kSpacing);
        QCOMPARE(cells.at(7)->y(), cells.at(0)->y());
        auto* grid = picker.findChild<QWidget*>(QStringLiteral("project-icon-grid"));
        QVERIFY(grid && grid->height() <= ProjectIconPickerView::kMaximumGridHeight);

        QTest::mouseClick(cells.at(20), Qt::LeftButton);
        QTest::mouseClick(named<QPushButton>(&picker, QStringLiteral("Reset to Default")), Qt::LeftButton);
        QCOMPARE(picks.size(), size_t(2));
        QCOMPARE(picks.at(0), std::optional(catalog.at(20)));
        QCOMPARE(picks.at(1), std::optional<QString>());
        // The highlight moves only when the caller passes the new icon in.
        QVERIFY(cells.at(5)->isCurrent());
        picker.setCurrentIcon(QStringLiteral("not an icon of the catalog"));
        for (ProjectIconCell* cell : cells)
            QVERIFY(!cell->isCurrent());
    }

    void aChosenIconIsStoredForTheProject() {
        QTemporaryDir dir;
        Preferences defaults(dir.filePath(QStringLiteral("prefs.json")));
        const QString path = QStringLiteral("/work/app");
        const QString automatic = projectIcon(path, defaults);
        ProjectIconPickerView picker(path, automatic, [&](const std::optional<QString>& icon) {
            setProjectIconOverride(icon, path, defaults);
        });
        picker.show();
        ProjectIconCell* other = nullptr;
        for (ProjectIconCell* cell : picker.cells())
            if (cell->icon() != automatic) {
                other = cell;
                break;
            }
        QVERIFY(other);
        QTest::mouseClick(other, Qt::LeftButton);
        defaults.sync();
        Preferences reread(dir.filePath(QStringLiteral("prefs.json")));
        QCOMPARE(projectIcon(path, reread), other->icon());
        QTest::mouseClick(named<QPushButton>(&picker, QStringLiteral("Reset to Default")), Qt::LeftButton);
        QCOMPARE(projectIcon(path, defaults), automatic);
    }

    void thePickerWithColour() {
        QColor stored(QStringLiteral("#336699"));
        int resets = 0;
        ProjectIconPickerView picker(
            QStringLiteral("/work/app"), QString(), [](const std::optional<QString>&) {},
            ProjectIconPickerView::ColorBinding{stored, [&](const QColor& c) { stored = c; }}, false,
            [&] { ++resets; });
        picker.show();
        QCOMPARE(visibleLabels(&picker), (QStringList{"Project Appearance", "Color", "Icon"}));
        QVERIFY(!named<QPushButton>(&picker, QStringLiteral("Reset"))->isVisibleTo(&picker));
        picker.setHasCustomColor(true);
        auto* reset = named<QPushButton>(&picker, QStringLiteral("Reset"));
        QVERIFY(reset->isVisibleTo(&picker));
        QTest::mouseClick(reset, Qt::LeftButton);
        QCOMPARE(resets, 1);

        QTest::mouseClick(named(&picker, QStringLiteral("Color")), Qt::LeftButton);
        auto* dialog = picker.findChild<QColorDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->testOption(QColorDialog::ShowAlphaChannel));
        QCOMPARE(dialog->currentColor(), QColor(QStringLiteral("#336699")));
        dialog->setCurrentColor(QColor(QStringLiteral("#cc3300")));
        dialog->accept();
        QCOMPARE(stored, QColor(QStringLiteral("#cc3300")));
    }
};

QUORVEL_TEST_MAIN(ProjectViewsTest)

} // namespace project_views_test

#include "test_project_views.moc"
