#include "support/TestMain.h"
#include "system/DebugLine.h"
#include "system/Logging.h"

#include <QLoggingCategory>
#include <QtTest>

namespace debug_lines_test {

using namespace quorvel;

struct Logged {
    QtMsgType type;
    QByteArray category;
    QString message;
};

QList<Logged>& logged() {
    static QList<Logged> list;
    return list;
}

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    logged().append({type, QByteArray(context.category ? context.category : ""), message});
}

// Trace lines are debug messages of a category per tag: silent unless the logging rules turn
// them on, while warnings always show.
class DebugLinesTest : public QObject {
    Q_OBJECT

    QtMessageHandler m_previous = nullptr;

private slots:
    void init() {
        logged().clear();
        QLoggingCategory::setFilterRules(QString());
        m_previous = qInstallMessageHandler(recordMessage);
    }
    void cleanup() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

    void offUnlessTurnedOn() {
        QStringList observed;
        const auto previous = setDebugLineObserver([&](const QString& line) { observed << line; });
        printDebugLine(QStringLiteral("[Links] fetchRepos: found 2 repos"));
        qCDebug(lcTerminal) << "Terminal Creation begin";
        qCInfo(lcGitHubAuth) << "startWebOAuth called";
        qCWarning(lcTerminal) << "a warning";
        QCOMPARE(logged().size(), 1);
        QCOMPARE(logged().first().type, QtWarningMsg);

        logged().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.Links.debug=true\n"
                                                        "com.tavrik.Quorvel.Debug.debug=true"));
        printDebugLine(QStringLiteral("[Links] fetchRepos: found 2 repos"));
        printDebugLine(QString::fromUtf8("🔵 [ResolveLinks] not this one"));
        printDebugLine(QStringLiteral("no tag\nsecond line"));
        setDebugLineObserver(previous);
        QCOMPARE(logged().size(), 2);
        QCOMPARE(logged().at(0).category, QByteArray("com.tavrik.Quorvel.Links"));
        QCOMPARE(logged().at(0).message, QStringLiteral("[Links] fetchRepos: found 2 repos"));
        QCOMPARE(logged().at(1).category, QByteArray("com.tavrik.Quorvel.Debug"));
        QCOMPARE(logged().at(1).message, QStringLiteral("no tag\\nsecond line")); // still one line
        // The observer sees every line, logged or not.
        QCOMPARE(observed.size(), 4);
    }

    void everyTaggedLineHasItsCategory() {
        QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*.debug=true"));
        printDebugLine(QString::fromUtf8("🔵 [ResolveLinks] matched"));
        printDebugLine(QString::fromUtf8("📅 [CalendarService] loaded"));
        printDebugLine(QStringLiteral("[Terminal] GPU init failed for key=k: no"));
        qCDebug(lcSessionMonitor) << "Monitor Refresh begin";
        QCOMPARE(logged().size(), 4);
        QCOMPARE(logged().at(0).category, QByteArray("com.tavrik.Quorvel.ResolveLinks"));
        QCOMPARE(logged().at(1).category, QByteArray("com.tavrik.Quorvel.CalendarService"));
        QCOMPARE(logged().at(2).category, QByteArray("com.tavrik.Quorvel.Terminal"));
        QCOMPARE(logged().at(3).category, QByteArray("com.tavrik.Quorvel.SessionMonitor"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(DebugLinesTest)

} // namespace debug_lines_test

#include "test_debug_lines.moc"
