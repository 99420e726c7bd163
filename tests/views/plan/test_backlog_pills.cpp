// The backlog's repository pills when the entries arrive while the row is already on screen, as
// at a start in the plan: every pill must be shown inside the row, not clipped to nothing.
#include "views/common/Pill.h"
#include "views/plan/backlog/BacklogPillsView.h"

#include <QtTest>

using namespace quorvel;

namespace {

// Runs the queued work and deletes the pills a rebuild replaced.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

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
};

QTEST_MAIN(BacklogPillsTest)
#include "test_backlog_pills.moc"
