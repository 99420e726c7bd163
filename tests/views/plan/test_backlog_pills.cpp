// The backlog's repository pills: entries that arrive while the row is already on screen (as at a
// start in the plan) are shown inside the row, and a row too wide to show scrolls with the wheel.
#include "support/TestMain.h"
#include "views/common/Pill.h"
#include "views/plan/backlog/BacklogPillsView.h"

#include <QScrollBar>
#include <QtTest>

namespace backlog_pills_test {

using namespace quorvel;

// Runs the queued work and deletes the pills a rebuild replaced.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BacklogPillsTest : public QObject {
    Q_OBJECT

private slots:
    void pillsArrivingWhileShownAreLaidOutInTheRow() {
        BacklogPillsView view;
        view.resize(600, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QList<BacklogPillEntry> entries{{"acme/payments-api", "PAYMENTS-API", 3},
                                              {"acme/storefront", "STOREFRONT", 5}};
        view.setEntries(entries, std::nullopt);
        settle();

        const QList<PillButton*> pills = view.findChildren<PillButton*>();
        QCOMPARE(pills.size(), 3);
        QWidget* row = view.widget();
        for (PillButton* pill : pills) {
            QVERIFY2(pill->isVisible(), qPrintable(pill->title()));
            QVERIFY2(pill->width() > 0, qPrintable(pill->title()));
            QVERIFY2(row->rect().contains(pill->geometry()), qPrintable(pill->title()));
        }

        // A later change of the counts rebuilds them the same way.
        view.setEntries({{"acme/storefront", "STOREFRONT", 4}}, QStringLiteral("acme/storefront"));
        settle();
        QCOMPARE(view.findChildren<PillButton*>().size(), 2);
        for (PillButton* pill : view.findChildren<PillButton*>()) {
            QVERIFY(pill->isVisible());
            QVERIFY(row->rect().contains(pill->geometry()));
        }
    }

    void aWheelScrollsARowTooWideToShow() {
        BacklogPillsView view;
        QList<BacklogPillEntry> entries;
        for (int i = 0; i < 12; ++i)
            entries.append(
                {QStringLiteral("acme/repository-%1").arg(i), QStringLiteral("REPOSITORY-%1").arg(i), i + 1});
        view.setEntries(entries, std::nullopt);
        view.resize(300, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle();
        QScrollBar* bar = view.horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        // An ordinary mouse wheel turns down: the row moves on to the pills past the right edge,
        // and back when it turns up.
        const QPointF at(view.viewport()->rect().center());
        QWheelEvent down(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &down);
        QVERIFY(down.isAccepted());
        const int moved = bar->value();
        QVERIFY(moved > 0);
        QWheelEvent up(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &up);
        QCOMPARE(bar->value(), 0);

        // A row that fits leaves the wheel to the plan around it.
        view.setEntries({{"acme/widget", "WIDGET", 1}}, std::nullopt);
        settle();
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        QWheelEvent fits(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &fits);
        QVERIFY(!fits.isAccepted());
    }
};

QUORVEL_TEST_MAIN(BacklogPillsTest)

} // namespace backlog_pills_test

#include "test_backlog_pills.moc"
