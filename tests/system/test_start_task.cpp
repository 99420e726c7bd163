#include "support/TestMain.h"
#include "system/AtomicFileWrite.h"
#include "system/StartTask.h"

#include <QCoro/QCoroTimer>
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace start_task_test {

using namespace quorvel;
using namespace std::chrono_literals;

// The lines of the tasks' logging category, kept while a capture lives; other lines pass on.
struct LogCapture {
    LogCapture() {
        current = this;
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous);
        current = nullptr;
        previous = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (current && type == QtWarningMsg && qstrcmp(context.category, "com.tavrik.Quorvel.Tasks") == 0)
            current->warnings.append(message);
        else if (previous)
            previous(type, context, message);
    }

    static inline LogCapture* current = nullptr;
    static inline QtMessageHandler previous = nullptr;
};

enum class Failure { standardLate, standardAtOnce, fileWrite, unknownType, threadPool };

QCoro::Task<int> failing(Failure failure) {
    if (failure != Failure::standardAtOnce)
        co_await QCoro::sleepFor(5ms);
    switch (failure) {
    case Failure::standardLate:
    case Failure::standardAtOnce:
        throw std::runtime_error("disk on fire");
    case Failure::fileWrite:
        throw FileWriteError{FileWriteError::Kind::failed, QStringLiteral("No space left on device")};
    case Failure::unknownType:
        throw 42;
    case Failure::threadPool:
        break;
    }
    co_return 0;
}

QCoro::Task<int> valueLater(int value, bool* ended) {
    co_await QCoro::sleepFor(5ms);
    *ended = true;
    co_return value;
}

QCoro::Task<void> nothingLater(bool* ended) {
    co_await QCoro::sleepFor(5ms);
    *ended = true;
}

} // namespace start_task_test

Q_DECLARE_METATYPE(start_task_test::Failure)

namespace start_task_test {

class StartTaskTest : public QObject {
    Q_OBJECT

private slots:
    // Whatever a task throws, at once or after it suspended, of any type, is logged with the
    // task's name and its context's class, also when the context is gone; nothing reaches the caller.
    void failureIsLoggedWithItsName_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("contextGone");
        QTest::addColumn<QString>("reason");
        QTest::newRow("after suspending") << Failure::standardLate << false << "disk on fire";
        QTest::newRow("before its first suspension") << Failure::standardAtOnce << false << "disk on fire";
        QTest::newRow("a file write error") << Failure::fileWrite << false << "No space left on device";
        QTest::newRow("not a std::exception")
            << Failure::unknownType << false << "an exception of unknown type";
        QTest::newRow("context destroyed first") << Failure::standardLate << true << "disk on fire";
        QTest::newRow("work on a thread pool") << Failure::threadPool << false << "disk on fire";
    }
    void failureIsLoggedWithItsName() {
        QFETCH(Failure, failure);
        QFETCH(bool, contextGone);
        QFETCH(QString, reason);
        LogCapture log;
        auto context = std::make_unique<QTimer>();
        bool continued = false;
        const auto onValue = [&continued](int) { continued = true; };
        if (failure == Failure::threadPool)
            startTask(context.get(), "copy the notes",
                      QtConcurrent::run([]() -> int { throw std::runtime_error("disk on fire"); }), onValue);
        else
            startTask(context.get(), "copy the notes", failing(failure), onValue);
        if (contextGone)
            context.reset();
        QTRY_COMPARE(log.warnings,
                     QStringList{QStringLiteral("Task \"copy the notes\" of QTimer failed: ") + reason});
        QVERIFY(!continued);
    }

    // A continuation that throws is logged as its task's failure.
    void continuationFailureIsLogged() {
        LogCapture log;
        QObject context;
        bool ended = false;
        startTask(&context, "refresh", valueLater(3, &ended), [](int) { throw std::logic_error("bad row"); });
        QTRY_COMPARE(log.warnings,
                     QStringList{QStringLiteral("Task \"refresh\" of QObject failed: bad row")});
    }

    // The continuation gets the result while the context lives, and is never called once it is gone;
    // the task itself still runs to its end.
    void continuationFollowsTheContext() {
        LogCapture log;
        auto context = std::make_unique<QObject>();
        QPointer<QObject> watched(context.get());
        bool valueEnded = false;
        bool voidEnded = false;
        int received = 0;
        bool voidContinued = false;
        startTask(context.get(), "count", valueLater(7, &valueEnded), [&received, watched](int value) {
            QVERIFY(watched);
            received = value;
        });
        startTask(context.get(), "touch", nothingLater(&voidEnded),
                  [&voidContinued] { voidContinued = true; });
        QTRY_VERIFY(valueEnded && voidEnded);
        QCOMPARE(received, 7);
        QVERIFY(voidContinued);

        valueEnded = voidEnded = voidContinued = false;
        received = 0;
        startTask(context.get(), "count", valueLater(8, &valueEnded),
                  [&received](int value) { received = value; });
        startTask(context.get(), "touch", nothingLater(&voidEnded),
                  [&voidContinued] { voidContinued = true; });
        context.reset();
        QTRY_VERIFY(valueEnded && voidEnded);
        QTest::qWait(20);
        QCOMPARE(received, 0);
        QVERIFY(!voidContinued);
        QVERIFY(log.warnings.isEmpty());
    }

    // Work on a thread pool is delivered the same way: to a living context only.
    void poolWorkFollowsTheContext() {
        LogCapture log;
        auto context = std::make_unique<QObject>();
        int received = 0;
        startTask(context.get(), "count", QtConcurrent::run([] { return 5; }),
                  [&received](int value) { received = value; });
        QTRY_COMPARE(received, 5);

        // Work already done when it is handed over still reaches the continuation from the event
        // loop, after the caller has gone on, as a QFutureWatcher delivers it.
        QFuture<int> done = QtConcurrent::run([] { return 7; });
        done.waitForFinished();
        startTask(context.get(), "count", done, [&received](int value) { received = value; });
        QCOMPARE(received, 5);
        QTRY_COMPARE(received, 7);

        QSemaphore release;
        QFuture<int> held = QtConcurrent::run([&release] {
            release.acquire();
            return 6;
        });
        startTask(context.get(), "count", held, [&received](int value) { received = value; });
        context.reset();
        release.release();
        held.waitForFinished();
        QTest::qWait(20);
        QCOMPARE(received, 7);
        QVERIFY(log.warnings.isEmpty());
    }
};

QUORVEL_TEST_GUILESS_MAIN(StartTaskTest)

} // namespace start_task_test

#include "test_start_task.moc"
