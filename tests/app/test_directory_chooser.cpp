#include "app/DirectoryChooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace quorvel;

namespace {

// Runs `act` on the chooser's dialog once it is up (the chooser itself blocks in exec()).
void whenDialogShows(std::function<void(QFileDialog*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

} // namespace

class DirectoryChooserTest : public QObject {
    Q_OBJECT

private slots:
    void choosingAFolderGivesItsPlainPath() {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("my project/src"));
        const QString chosen = root.filePath("my project");

        QString title;
        QString acceptLabel;
        QFileDialog::Options options;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        whenDialogShows([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            acceptLabel = dialog->labelText(QFileDialog::Accept);
            options = dialog->options();
            mode = dialog->fileMode();
            dialog->setDirectory(root.path());
            dialog->selectFile(QStringLiteral("my project"));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides accept()
        });
        const std::optional<QString> path =
            chooseDirectory(QStringLiteral("Choose a directory to start a new Claude Code session in."));

        QCOMPARE(path, std::optional<QString>(chosen)); // a blank, not "%20"
        QCOMPARE(title, QStringLiteral("Choose a directory to start a new Claude Code session in."));
        QCOMPARE(acceptLabel, QStringLiteral("Open"));
        QCOMPARE(mode, QFileDialog::Directory);
        QVERIFY(options.testFlag(QFileDialog::ShowDirsOnly));
        QVERIFY(options.testFlag(QFileDialog::ReadOnly)); // no new folders
    }

    void cancellingGivesNone() {
        whenDialogShows([](QFileDialog* dialog) { dialog->reject(); });
        QCOMPARE(chooseDirectory(QStringLiteral("Pick")), std::nullopt);
    }
};

QTEST_MAIN(DirectoryChooserTest)
#include "test_directory_chooser.moc"
