// The board's slots for other areas (the plan screen, the issue pane): what is put in one fills
// it at once, before the placeholder it replaces has been deleted.
#include "BoardFixture.h"
#include "support/TestMain.h"

#include <QLayout>

namespace board_slots_test {

using namespace quorvel;
using namespace quorvel::test;

class BoardSlotsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;

private slots:
    void initTestCase() { installFakeAgent(m_bin); }

    void contentPutInASlotTakesTheWholeSlot() {
        BoardFixture f;
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        board->resize(1200, 800);

        auto* inspector = new QWidget;
        inspector->setObjectName(QStringLiteral("testInspector"));
        board->setInspector(inspector);
        QCoreApplication::processEvents(); // shows the new content; the placeholder's deletion is later
        QWidget* column = board->findChild<QWidget*>(QStringLiteral("inspectorColumn"));
        QVERIFY(column);
        column->layout()->activate();
        QVERIFY(inspector->isVisible());
        QVERIFY2(inspector->height() >= column->height() - 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(inspector->height()).arg(column->height())));

        board->setBoardMode(BoardMode::plan);
        auto* plan = new QWidget;
        board->setPlanView(plan);
        QCoreApplication::processEvents();
        QWidget* page = board->findChild<QWidget*>(QStringLiteral("planPage"));
        QVERIFY(page);
        page->layout()->activate();
        QVERIFY(plan->isVisible());
        const int filterRow = board->findChild<QWidget*>(QStringLiteral("planFilterField"))->height();
        QVERIFY2(plan->height() >= page->height() - filterRow - 24,
                 qPrintable(QStringLiteral("%1 of %2").arg(plan->height()).arg(page->height())));
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("planSlot")) ||
                !page->findChild<QWidget*>(QStringLiteral("planSlot"))->isVisible());
    }
};

QUORVEL_TEST_MAIN(BoardSlotsTest)

} // namespace board_slots_test

#include "test_board_slots.moc"
