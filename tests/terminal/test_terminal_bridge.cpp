#include "support/FakeTerminalView.h"
#include "support/TestMain.h"

#include "model/SessionKey.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "terminal/EmbeddedTerminalView.h"
#include "terminal/SessionDetailView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace terminal_bridge_test {

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

// A shown window holding one host, and a manager over fake views.
struct Board {
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(QStringLiteral("prefs.json"))};
    QList<QPointer<FakeTerminalView>> views;
    EmbeddedTerminalManager manager{&preferences, [this] {
                                        auto* view = new FakeTerminalView;
                                        views.append(view);
                                        return view;
                                    }};
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    QWidget window;
    QLineEdit* elsewhere = new QLineEdit(&window);
    EmbeddedTerminalView* host = new EmbeddedTerminalView(&window);

    Board() {
        manager.setClock([this] { return now = now.addSecs(1); });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(elsewhere);
        layout->addWidget(host, 1);
        window.resize(600, 400);
        window.show();
    }
    void present(const QString& key, const QUuid& presentation) {
        host->setInputs(key, presentation,
                        TerminalLaunchSpec{"/p", TerminalLaunchMode::resume(key), false, Provider::claude},
                        &manager);
    }
    FakeTerminalView* shown() const { return qobject_cast<FakeTerminalView*>(host->terminal()); }
    QList<QLabel*> overlayLabels() const {
        QList<QLabel*> labels;
        for (QWidget* overlay :
             host->findChildren<QWidget*>("terminalLoadingOverlay", Qt::FindDirectChildrenOnly))
            labels += overlay->findChildren<QLabel*>();
        return labels;
    }
    int overlayCount() const {
        return host->findChildren<QWidget*>("terminalLoadingOverlay", Qt::FindDirectChildrenOnly).size();
    }
    bool focused(QWidget* widget) const { return window.focusWidget() == widget; }
};

class TerminalBridgeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.Terminal.debug=false"));
    }

    void emptyKeyEmptiesTheHost() {
        Board board;
        new QLabel(QStringLiteral("old"), board.host);
        board.present(QString(), QUuid::createUuid());
        QVERIFY(board.host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty() ||
                board.host->findChildren<QLabel*>().first()->parent() == nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(board.host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
        QVERIFY(board.views.isEmpty());
    }

    // A terminal just made is shown at once, filling the host, with the focus and no cover.
    void newTerminalIsShownAtOnce() {
        Board board;
        board.elsewhere->setFocus();
        board.present("claude:a", QUuid::createUuid());
        FakeTerminalView* terminal = board.shown();
        QVERIFY(terminal);
        QCOMPARE(terminal->parentWidget(), board.host);
        QVERIFY(terminal->isVisible());
        QCOMPARE(terminal->geometry(), board.host->rect());
        QCOMPARE(board.overlayCount(), 0);
        QCOMPARE(terminal->gpuAttempts, 1);
        QTRY_VERIFY(board.focused(terminal));
        QVERIFY(!board.host->isStabilizing());

        board.window.resize(700, 500);
        QTRY_COMPARE(terminal->geometry(), board.host->rect());
    }

    // Coming back to a cached terminal under the same presentation: shown at once, focused.
    void cachedTerminalUnderTheSamePresentation() {
        Board board;
        const QUuid presentation = QUuid::createUuid();
        board.present("claude:a", presentation);
        FakeTerminalView* first = board.shown();
        board.present("claude:b", presentation);
        QVERIFY(first->parentWidget() == nullptr); // let go of, not deleted
        board.elsewhere->setFocus();
        board.present("claude:a", presentation);
        QCOMPARE(board.shown(), first);
        QCOMPARE(first->parentWidget(), board.host);
        QVERIFY(first->isVisible());
        QCOMPARE(board.overlayCount(), 0);
        QCOMPARE(first->starts.size(), 1);
        QTRY_VERIFY(board.focused(first));
    }

    // A renewed presentation covers the cached terminal until three samples agree.
    void renewedPresentationRevealsOnceSettled() {
        Board board;
        board.present("claude:a", QUuid::createUuid());
        FakeTerminalView* terminal = board.shown();
        board.elsewhere->setFocus();

        QElapsedTimer clock;
        clock.start();
        board.present("claude:a", QUuid::createUuid());
        QVERIFY(!terminal->isVisible());
        QVERIFY(board.host->isStabilizing());
        QCOMPARE(board.overlayCount(), 1);
        QCOMPARE(board.overlayLabels().size(), 1);
        QCOMPARE(board.overlayLabels().first()->text(), QStringLiteral("Restoring session…"));
        // Output still moving the viewport for a while delays the reveal.
        terminal->offset = 1;
        QTimer::singleShot(70, [terminal] { terminal->offset = 2; });

        QTRY_VERIFY_WITH_TIMEOUT(terminal->isVisible(), 3000);
        QVERIFY(clock.elapsed() >= 140);
        QCOMPARE(board.overlayCount(), 0);
        QVERIFY(!board.host->isStabilizing());
        QVERIFY(terminal->scrollToBottomCount > 0);
        QTRY_VERIFY(board.focused(terminal));

        // Updates with that presentation change nothing more.
        board.present("claude:a", board.host->presentationID());
        QVERIFY(terminal->isVisible());
        QCOMPARE(board.overlayCount(), 0);
    }

    void viewportThatNeverSettlesIsRevealedAfterAllSamples() {
        Board board;
        board.host->setTiming({1ms, 2ms, 100, 5ms, 10});
        board.present("claude:a", QUuid::createUuid());
        FakeTerminalView* terminal = board.shown();
        terminal->moving = true;
        terminal->offsetReads = 0;
        board.present("claude:a", QUuid::createUuid());
        QVERIFY(!terminal->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(terminal->isVisible(), 5000);
        QCOMPARE(terminal->offsetReads, 101); // the first look and 100 samples
        QCOMPARE(board.overlayCount(), 0);
    }

    // A newer presentation while a reveal runs: the older task's cancel path leaves the newer
    // cover and the stabilising state alone.
    void newerPresentationWinsOverTheOlderReveal() {
        Board board;
        board.host->setTiming({1ms, 10ms, 100, 5ms, 10});
        board.present("claude:a", QUuid::createUuid());
        FakeTerminalView* terminal = board.shown();
        terminal->moving = true;
        board.present("claude:a", QUuid::createUuid());
        QTest::qWait(30);
        board.present("claude:a", QUuid::createUuid());
        QTest::qWait(50); // the older task has seen its cancellation by now
        QCOMPARE(board.overlayCount(), 1);
        QVERIFY(board.host->isStabilizing());
        QVERIFY(!terminal->isVisible());
        terminal->moving = false;
        QTRY_VERIFY_WITH_TIMEOUT(terminal->isVisible(), 3000);
        QCOMPARE(board.overlayCount(), 0);
        QVERIFY(!board.host->isStabilizing());
    }

    // Switching to another session during a reveal: the old task gives up, the new terminal
    // is presented by its own update.
    void switchingSessionsDuringAReveal() {
        Board board;
        board.host->setTiming({1ms, 10ms, 100, 5ms, 10});
        const QUuid first = QUuid::createUuid();
        board.present("claude:a", first);
        FakeTerminalView* a = board.shown();
        a->moving = true;
        const QUuid second = QUuid::createUuid();
        board.present("claude:a", second);
        QCOMPARE(board.overlayCount(), 1);
        board.present("claude:b", QUuid::createUuid()); // the board presents the new selection anew
        FakeTerminalView* b = board.shown();
        QVERIFY(b != a);
        QVERIFY(b->isVisible());
        QCOMPARE(board.overlayCount(), 0);
        QVERIFY(a->parentWidget() == nullptr);
        QTRY_VERIFY(!board.host->isStabilizing());
        QVERIFY(EmbeddedTerminalView::isTerminalHidden(a));
        QTRY_VERIFY(board.focused(b));
    }

    // A renewed presentation that reaches the host while it still shows the leaving session, and
    // the coming session under that same presentation: the coming terminal is shown at once and
    // the leaving one's reveal, when it ends, leaves it alone.
    void aRevealForTheLeavingTerminalNeverHidesTheComingOne() {
        Board board;
        board.host->setTiming({1ms, 10ms, 100, 5ms, 10});
        const QUuid first = QUuid::createUuid();
        board.present("claude:a", first);
        FakeTerminalView* a = board.shown();
        board.present("claude:b", first);
        FakeTerminalView* b = board.shown();
        b->moving = true;
        const QUuid renewed = QUuid::createUuid();
        board.present("claude:b", renewed);
        QVERIFY(board.host->isStabilizing());
        board.present("claude:a", renewed);
        QCOMPARE(board.shown(), a);
        QVERIFY(a->isVisible());
        QCOMPARE(board.overlayCount(), 0);
        QVERIFY(!board.host->isStabilizing());
        QTest::qWait(60); // the leaving reveal has run its last steps
        QVERIFY(a->isVisible());
        QCOMPARE(board.overlayCount(), 0);
        QVERIFY(!board.host->isStabilizing());

        // Back to the other one, presented anew: covered, then revealed.
        b->moving = false;
        board.present("claude:b", QUuid::createUuid());
        QVERIFY(!b->isVisible());
        QTRY_VERIFY(b->isVisible());
        QCOMPARE(board.views.size(), 2);
    }

    // Only a change is an update, and an ended agent stays on screen, ended, until its session is
    // chosen again: equal inputs, a changed launch spec and a new presentation (a selection
    // restored) start nothing; a new presentation once the key is released does.
    void anEndedAgentStaysEndedUntilChosenAgain() {
        Board board;
        const QUuid presentation = QUuid::createUuid();
        board.present("claude:a", presentation);
        FakeTerminalView* a = board.shown();
        a->end(0);
        QTRY_VERIFY(!board.manager.isCached(a));
        board.present("claude:a", presentation);
        board.host->setInputs(
            "claude:a", presentation,
            TerminalLaunchSpec{"/p", TerminalLaunchMode::resume("claude:a"), true, Provider::claude},
            &board.manager);
        QCOMPARE(board.views.size(), 1);
        QCOMPARE(board.shown(), a);
        QVERIFY(a->isVisible());

        // Shown elsewhere meanwhile, then here again: still the ended one.
        board.present("claude:b", QUuid::createUuid());
        board.present("claude:a", QUuid::createUuid());
        QCOMPARE(board.views.size(), 2);
        QCOMPARE(board.shown(), a);
        QTRY_VERIFY(a->isVisible());

        board.manager.releaseEndedTerminal("claude:a");
        board.present("claude:a", QUuid::createUuid());
        QCOMPARE(board.views.size(), 3);
        QCOMPARE(board.shown(), board.views.last().data());
        QCOMPARE(board.views.last()->starts.size(), 1);
    }

    void clickFocusesTheTerminal() {
        Board board;
        board.present("claude:a", QUuid::createUuid());
        FakeTerminalView* terminal = board.shown();
        QTRY_VERIFY(board.focused(terminal));
        board.elsewhere->setFocus();
        QVERIFY(board.focused(board.elsewhere));
        QTest::mouseClick(terminal->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(board.focused(terminal));

        // Once it has moved to another host, a click in the old one does nothing there.
        EmbeddedTerminalView other;
        other.setInputs("claude:a", QUuid::createUuid(), board.host->launchSpec(), &board.manager);
        QCOMPARE(terminal->parentWidget(), &other);
        board.elsewhere->setFocus();
        QTest::mouseClick(terminal->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(board.focused(board.elsewhere));
    }

    // A host that goes away never takes a cached terminal with it; an ended one it shows goes once
    // it is released and the host shows another.
    void hostDestructionKeepsCachedTerminals() {
        Board board;
        board.present("claude:a", QUuid::createUuid());
        QPointer<FakeTerminalView> terminal = board.shown();
        delete board.host;
        QVERIFY(terminal);
        QVERIFY(terminal->parentWidget() == nullptr);
        QVERIFY(board.manager.isCached(terminal));

        EmbeddedTerminalView next;
        next.setInputs("claude:a", QUuid::createUuid(), TerminalLaunchSpec{}, &board.manager);
        QCOMPARE(next.terminal(), terminal.data());
        QCOMPARE(terminal->starts.size(), 1);

        terminal->end(0);
        QTRY_VERIFY(!board.manager.isCached(terminal));
        QCOMPARE(terminal->parentWidget(), &next);      // the ended session stays on screen
        board.manager.releaseEndedTerminal("claude:a"); // chosen again
        next.setInputs("claude:a", QUuid::createUuid(), TerminalLaunchSpec{}, &board.manager);
        QVERIFY(next.terminal() != terminal.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!terminal); // and is deleted once its host shows the new one
    }

    // An evicted terminal keeps its last screen in its host until its session is shown anew.
    void evictedTerminalStaysUntilTheNextUpdate() {
        Board board;
        const QUuid presentation = QUuid::createUuid();
        board.present("claude:a", presentation);
        QPointer<FakeTerminalView> evicted = board.shown();
        for (int i = 0; i < 8; ++i)
            board.manager.terminalView(TerminalLaunchSpec{}, QStringLiteral("other%1").arg(i));
        QVERIFY(!board.manager.isCached(evicted));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(evicted);
        QCOMPARE(evicted->parentWidget(), board.host);
        QCOMPARE(evicted->terminateCount, 1);

        board.present("claude:a", presentation);
        QCOMPARE(board.shown(), evicted.data());
        board.present("claude:a", QUuid::createUuid());
        QVERIFY(board.shown() != evicted.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!evicted);
    }

    void sessionDetailViewResumesTheSession() {
        Board board;
        SessionDetailView detail;
        AgentSession session;
        session.id = QStringLiteral("019a-77");
        session.projectPath = QStringLiteral("/work/app");
        session.provider = Provider::codex;
        detail.setManager(&board.manager);
        detail.setSkipPermissions(true);
        detail.setPresentationID(QUuid::createUuid());
        detail.setSession(session);
        QCOMPARE(detail.terminalHost()->terminalKey(), QStringLiteral("codex:019a-77"));
        const TerminalLaunchSpec expected{"/work/app", TerminalLaunchMode::resume("019a-77"), true,
                                          Provider::codex};
        QCOMPARE(detail.terminalHost()->launchSpec(), expected);
        QVERIFY(board.manager.terminals().contains("codex:019a-77"));
        auto* view = qobject_cast<FakeTerminalView*>(detail.terminalHost()->terminal());
        QCOMPARE(view->starts.first().arguments.last(), terminalCommandLine(expected));

        // Its agent ends; later versions of the session's record start nothing.
        view->end(0);
        QTRY_VERIFY(!board.manager.terminals().contains("codex:019a-77"));
        session.customName = QStringLiteral("Renamed");
        session.lastActive = QDateTime::currentDateTimeUtc();
        session.state = SessionState::completed;
        detail.setSession(session);
        detail.present(session, detail.terminalHost()->presentationID(), true);
        QCOMPARE(board.views.size(), 1);
        QCOMPARE(detail.terminalHost()->terminal(), view);
    }
};

QUORVEL_TEST_MAIN(TerminalBridgeTest)

} // namespace terminal_bridge_test

#include "test_terminal_bridge.moc"
