#include "support/XvfbRerun.h"

#include "support/TestMain.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace quorvel::test {

XvfbRerun rerunUnderXvfb(const QObject& test, const QString& function, int timeoutMs) {
    XvfbRerun run;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        return run;
    run.available = true;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    const TestCommand command = thisTest({function});
    child.start(xvfb, QStringList{QStringLiteral("-a"), command.program} + command.arguments);
    const bool finished = child.waitForFinished(timeoutMs);
    run.output = child.readAllStandardOutput() + child.readAllStandardError();
    const QByteArray passLine = QStringLiteral("PASS   : %1::%2()")
                                    .arg(QLatin1String(test.metaObject()->className()), function)
                                    .toUtf8();
    run.passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.output.contains(passLine);
    return run;
}

} // namespace quorvel::test
