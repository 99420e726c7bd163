// How the desktop finds Quorvel: `cmake --install` into a temporary prefix puts the program, its
// desktop entry (the "quorvel" link handler), icon and sounds in place; a program started from its
// build folder registers itself as the link handler when none is registered.
#include "app/UrlHandlerRegistration.h"
#include "support/TestMain.h"

#include "support/AwaitTask.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace installation_test {

using namespace quorvel;
using namespace quorvel::test;

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class InstallationTest : public QObject {
    Q_OBJECT

private slots:
    void installsIntoAPrefix() {
        const QString buildDir = QFileInfo(qEnvironmentVariable("QUORVEL_BIN_DIR")).absolutePath();
        if (!QFileInfo::exists(buildDir + "/bin/quorvel"))
            QSKIP("the program is not built in this build folder");
        QTemporaryDir prefix;
        const QString output = runTool("cmake", {"--install", buildDir, "--prefix", prefix.path()});
        QVERIFY2(!output.startsWith("<failed"), qPrintable(output));

        const QFileInfo program(prefix.filePath("bin/quorvel"));
        QVERIFY(program.isFile() && program.isExecutable());
        QFile entry(prefix.filePath("share/applications/com.tavrik.Quorvel.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        QVERIFY(text.contains("MimeType=x-scheme-handler/quorvel;"));
        QVERIFY(text.contains("Exec=quorvel %u"));
        QVERIFY(
            QFileInfo::exists(prefix.filePath("share/icons/hicolor/scalable/apps/com.tavrik.Quorvel.svg")));
        const QDir sources(qEnvironmentVariable("QUORVEL_SOURCE_DIR") + "/resources/sounds", "*.wav");
        const QDir installed(prefix.filePath("share/quorvel/sounds"), "*.wav");
        QVERIFY(sources.count() > 0);
        QCOMPARE(installed.entryList(), sources.entryList());
    }

    void execArgumentQuoting_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("quoted");
        // Built from pieces: the meta-object compiler misreads a raw string ending in a backslash.
        const QString q = QStringLiteral("\"");
        const QString bs = QStringLiteral("\\");
        QTest::newRow("plain") << QString("/opt/q/quorvel") << q + "/opt/q/quorvel" + q;
        QTest::newRow("space") << QString("/home/a b/quorvel") << q + "/home/a b/quorvel" + q;
        QTest::newRow("specials") << "/x/" + q + "p" + q + "$`" + bs + "%"
                                  << q + "/x/" + bs + q + "p" + bs + q + bs + "$" + bs + "`" + bs + bs +
                                         "%%" + q;
    }
    void execArgumentQuoting() {
        QFETCH(QString, path);
        QFETCH(QString, quoted);
        QCOMPARE(UrlHandlerRegistration::quotedExecArgument(path), quoted);
    }

    void registersTheBuildFolderProgramOnce() {
        if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
            QSKIP("xdg-mime (xdg-utils) is not installed");
        // The HOME and XDG folders are this test's own.
        const auto first = awaitTask(UrlHandlerRegistration::ensureRegistered());
        QVERIFY(first.ok());
        QCOMPARE(*first.value,
                 QString("Quorvel registered itself to receive the sign-in from your browser."));
        const QString entryPath = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                  "/applications/com.tavrik.Quorvel.desktop";
        QFile entry(entryPath);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\" %u"));
        QVERIFY(text.contains("MimeType=x-scheme-handler/quorvel;"));
        QCOMPARE(runTool("xdg-mime", {"query", "default", "x-scheme-handler/quorvel"}),
                 QString("com.tavrik.Quorvel.desktop"));

        // Registered now: nothing more to do or say.
        const auto second = awaitTask(UrlHandlerRegistration::ensureRegistered());
        QVERIFY(second.ok());
        QVERIFY(second.value->isEmpty());
    }
};

QUORVEL_TEST_GUILESS_MAIN(InstallationTest)

} // namespace installation_test

#include "test_installation.moc"
