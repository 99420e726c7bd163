#include "app/DirectoryChooser.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace directory_chooser_test {

using namespace quorvel;

class DirectoryChooserTest : public QObject {
    Q_OBJECT

private slots:
    void choosingAFolderGivesItsPlainPathWithoutBlocking() {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("my project/src"));
        QWidget window;
        window.show();

        std::optional<QString> answer;
        QPointer<QFileDialog> dialog =
            openDirectoryChooser(QStringLiteral("Choose a directory to start a new Claude Code session in."),
                                 &window, [&](const QString& path) { answer = path; });
        // The call came back at once, with the dialog up over the window.
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!answer);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->windowTitle(),
                 QStringLiteral("Choose a directory to start a new Claude Code session in."));
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Open"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->options().testFlag(QFileDialog::ShowDirsOnly));
        QVERIFY(dialog->options().testFlag(QFileDialog::ReadOnly)); // no new folders

        dialog->setDirectory(root.path());
        dialog->selectFile(QStringLiteral("my project"));
        static_cast<QDialog*>(dialog.data())->accept();                        // QFileDialog hides accept()
        QCOMPARE(answer, std::optional<QString>(root.filePath("my project"))); // a blank, not "%20"
        QTRY_VERIFY(!dialog);                                                  // it deletes itself
    }

    void cancellingChoosesNothing() {
        bool called = false;
        QPointer<QFileDialog> dialog =
            openDirectoryChooser(QStringLiteral("Pick"), nullptr, [&](const QString&) { called = true; });
        dialog->reject();
        QTRY_VERIFY(!dialog);
        QVERIFY(!called);
    }
};

QUORVEL_TEST_MAIN(DirectoryChooserTest)

} // namespace directory_chooser_test

#include "test_directory_chooser.moc"
