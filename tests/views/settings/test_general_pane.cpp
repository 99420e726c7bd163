// The General pane: the provider filter following the mode, the tool choosers, launch at login
// as an autostart entry, the git sheets' flags, "Settings.Opened" and "Run Setup Again".
#include "SettingsFixture.h"
#include "support/TestMain.h"

#include "views/settings/GeneralSettingsPane.h"
#include "views/settings/LoginItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

namespace general_pane_test {

using namespace quorvel;
using namespace quorvel::test;

QFileDialog* openChooser(QWidget* pane, const QString& button) {
    auto* choose = named<QPushButton>(pane, button);
    if (!choose)
        return nullptr;
    choose->click();
    // The one on screen (a closed one waits for its deletion).
    for (QFileDialog* dialog : pane->findChildren<QFileDialog*>(QStringLiteral("toolChooser")))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

void writeFile(const QString& path, const QByteArray& text, bool executable) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

QLabel* toolName(QWidget* pane, const QString& chooseButton) {
    // The name sits left of its "Choose…" button in the same line.
    auto* button = named<QPushButton>(pane, chooseButton);
    return button ? button->parentWidget()->findChild<QLabel*>() : nullptr;
}

class GeneralPaneTest : public QObject {
    Q_OBJECT

private slots:
    void providerFilterFollowsTheMode() {
        SettingsFixture fixture;
        fixture.coordinator->settings()->setProviderMode(ProviderMode::both);
        fixture.coordinator->settings()->setProviderFilter(Provider::claude);
        GeneralSettingsPane pane(fixture.coordinator.get(), {}, fixture.analytics.get());
        pane.show();
        auto* providers = named<QComboBox>(&pane, QStringLiteral("Enabled providers"));
        QVERIFY(providers);
        QCOMPARE(providers->currentText(), QStringLiteral("Both"));

        choose(providers, QStringLiteral("Codex"));
        QCOMPARE(fixture.coordinator->settings()->providerMode(), ProviderMode::codex);
        QCOMPARE(fixture.coordinator->settings()->providerFilter(), Provider::codex);
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("providerMode")).toString(),
                 QStringLiteral("codex"));

        choose(providers, QStringLiteral("Both"));
        QCOMPARE(fixture.coordinator->settings()->providerFilter(), Provider::codex);

        // A change made elsewhere moves the picker and the filter alike.
        fixture.coordinator->settings()->setProviderMode(ProviderMode::claude);
        QCOMPARE(providers->currentText(), QStringLiteral("Claude"));
        QCOMPARE(fixture.coordinator->settings()->providerFilter(), Provider::claude);
    }

    void toolChoosersTakeProgramsAndDesktopEntries() {
        SettingsFixture fixture;
        GeneralSettingsPane pane(fixture.coordinator.get(), {}, fixture.analytics.get());
        pane.show();
        auto* resetBuild = named<QPushButton>(&pane, QStringLiteral("Reset build tool"));
        auto* resetGit = named<QPushButton>(&pane, QStringLiteral("Reset git client"));
        QVERIFY(resetBuild && resetGit);
        QCOMPARE(toolName(&pane, QStringLiteral("Choose build tool"))->text(), QStringLiteral("VS Code"));
        QVERIFY(resetBuild->isHidden());
        QVERIFY(resetGit->isHidden());

        const QString entry = fixture.home.filePath(QStringLiteral("apps/my-editor.desktop"));
        writeFile(entry,
                  "[Desktop Entry]\nType=Application\nName=My Editor\nName[de]=Mein Editor\nExec=myedit %F\n",
                  false);
        QFileDialog* dialog = openChooser(&pane, QStringLiteral("Choose build tool"));
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Select"));
        dialog->selectFile(entry);
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(fixture.coordinator->settings()->buildToolPath(), entry);
        QCOMPARE(fixture.coordinator->settings()->buildToolName(), QStringLiteral("My Editor"));
        QCOMPARE(toolName(&pane, QStringLiteral("Choose build tool"))->text(), QStringLiteral("My Editor"));
        QVERIFY(!resetBuild->isHidden());
        resetBuild->click();
        QCOMPARE(fixture.coordinator->settings()->buildToolPath(), QStringLiteral("/usr/bin/code"));
        QCOMPARE(fixture.coordinator->settings()->buildToolName(), QStringLiteral("VS Code"));
        QVERIFY(resetBuild->isHidden());

        // A program is named by its file name without extension; a copy of the default program
        // elsewhere is not the default.
        const QString program = fixture.home.filePath(QStringLiteral("bin/git-cola.py"));
        writeFile(program, "#!/bin/sh\n", true);
        dialog = openChooser(&pane, QStringLiteral("Choose git client"));
        dialog->selectNameFilter(QStringLiteral("Programs (*)"));
        dialog->selectFile(program);
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(fixture.coordinator->settings()->gitToolPath(), program);
        QCOMPARE(fixture.coordinator->settings()->gitToolName(), QStringLiteral("git-cola"));
        QVERIFY(!resetGit->isHidden());

        // A plain file is neither: an alert says so and nothing changes.
        const QString notes = fixture.home.filePath(QStringLiteral("notes.txt"));
        writeFile(notes, "hello", false);
        dialog = openChooser(&pane, QStringLiteral("Choose git client"));
        dialog->selectNameFilter(QStringLiteral("Programs (*)"));
        dialog->selectFile(notes);
        static_cast<QDialog*>(dialog)->accept();
        auto* alert = pane.findChild<QMessageBox*>();
        QVERIFY(alert);
        QVERIFY((alert->text() + alert->informativeText()).contains(notes));
        QCOMPARE(fixture.coordinator->settings()->gitToolPath(), program);
        alert->reject();

        // Cancelled: nothing changes.
        dialog = openChooser(&pane, QStringLiteral("Choose git client"));
        dialog->reject();
        QCOMPARE(fixture.coordinator->settings()->gitToolPath(), program);

        // The tooltip shows the path as written, also one that looks like markup.
        for (const QString& path : {program, QStringLiteral("/opt/<b>tools</b>/gitk")}) {
            fixture.coordinator->settings()->setGitToolPath(path);
            const QString tip = toolName(&pane, QStringLiteral("Choose git client"))->toolTip();
            QTextDocument shown;
            if (Qt::mightBeRichText(tip))
                shown.setHtml(tip);
            else
                shown.setPlainText(tip);
            QCOMPARE(shown.toPlainText().remove(QChar(0x2068)).remove(QChar(0x2069)), path);
        }
    }

    void execArgument_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "/usr/bin/quorvel"
                               << "/usr/bin/quorvel";
        QTest::newRow("blank") << "/opt/My Apps/quorvel"
                               << "\"/opt/My Apps/quorvel\"";
        QTest::newRow("double quote") << "/opt/a\"b/q"
                                      << "\"/opt/a\\\\\"b/q\"";
        QTest::newRow("dollar") << "/opt/x$y/q"
                                << "\"/opt/x\\\\$y/q\"";
        QTest::newRow("backquote") << "/opt/x`y/q"
                                   << "\"/opt/x\\\\`y/q\"";
        QTest::newRow("backslash: four in the file") << "/opt/a\\b"
                                                     << "\"/opt/a\\\\\\\\b\"";
        QTest::newRow("field code sign") << "/opt/50%/q"
                                         << "/opt/50%%/q";
        QTest::newRow("semicolon") << "/opt/a;b"
                                   << "\"/opt/a;b\"";
    }
    void execArgument() {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(LoginItem::execArgument(argument), std::optional(written));
    }

    void launchAtLoginWritesTheAutostartEntry() {
        SettingsFixture fixture;
        const QString autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart");
        const QString entry = autostart + QStringLiteral("/com.tavrik.Quorvel.desktop");
        const QString program = fixture.home.filePath(QStringLiteral("My Apps/quorvel"));
        QCOMPARE(LoginItem::entryPath(), entry);
        {
            GeneralSettingsPane pane(fixture.coordinator.get(), {}, fixture.analytics.get());
            pane.setLaunchProgram(program);
            pane.show();
            auto* launch = named<QCheckBox>(&pane, QStringLiteral("Launch at login"));
            QVERIFY(!launch->isChecked());
            launch->click();
            QVERIFY(launch->isChecked());
            QFile file(entry);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(text.contains(QStringLiteral("\nExec=\"%1\"\n").arg(program)), qPrintable(text));
            QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
            QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
        }
        {
            // A new pane reads the state from the entry.
            GeneralSettingsPane pane(fixture.coordinator.get(), {}, fixture.analytics.get());
            pane.show();
            auto* launch = named<QCheckBox>(&pane, QStringLiteral("Launch at login"));
            QVERIFY(launch->isChecked());
            launch->click();
            QVERIFY(!QFile::exists(entry));
            QVERIFY(!launch->isChecked());
        }
        {
            // An entry the desktop was told to hide counts as off.
            writeFile(entry, "[Desktop Entry]\nType=Application\nExec=quorvel\nHidden=true\n", false);
            GeneralSettingsPane pane(fixture.coordinator.get(), {}, fixture.analytics.get());
            pane.show();
            QVERIFY(!named<QCheckBox>(&pane, QStringLiteral("Launch at login"))->isChecked());
            QFile::remove(entry);
        }
        {
            // The autostart folder cannot be made: the switch goes back to what is in place, no alert.
            QDir(autostart).removeRecursively();
            writeFile(autostart, "not a folder", false);
            GeneralSettingsPane pane(fixture.coordinator.get(), {}, fixture.analytics.get());
            pane.setLaunchProgram(program);
            pane.show();
            auto* launch = named<QCheckBox>(&pane, QStringLiteral("Launch at login"));
            launch->click();
            QVERIFY(!launch->isChecked());
            QVERIFY(!pane.findChild<QMessageBox*>());
        }
    }

    void workflowFlagsAndSetup() {
        SettingsFixture fixture;
        SettingsView window(fixture.environment());
        window.show();
        QCOMPARE(fixture.sentSignals.size(), 1);
        QVERIFY(fixture.sentSignals.first().contains("Settings.Opened"));

        QWidget* pane = window.detail();
        auto* commit = named<QCheckBox>(pane, QStringLiteral("Skip commit message dialog"));
        QVERIFY(commit && !commit->isChecked());
        commit->click();
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("commitAndPush.skipDialog")).toBool(),
                 true);
        // The git sheet writes the merge flag: the switch shows it.
        fixture.coordinator->preferences()->setValue(QStringLiteral("mergeMain.skipDialog"), true);
        QVERIFY(named<QCheckBox>(pane, QStringLiteral("Skip merge confirmation dialog"))->isChecked());

        fixture.coordinator->preferences()->setValue(QStringLiteral("hasCompletedOnboarding"), true);
        named<QPushButton>(pane, QStringLiteral("Run Setup Again"))->click();
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("hasCompletedOnboarding")).toBool(false),
                 false);
        QVERIFY(fixture.storedPreferences().contains(QStringLiteral("hasCompletedOnboarding")));
        QCOMPARE(fixture.openedWindows, QStringList{QStringLiteral("onboarding")});

        // Each return to General is another opening.
        window.setSelectedCategory(SettingsCategory::sessions);
        window.setSelectedCategory(SettingsCategory::general);
        QCOMPARE(fixture.sentSignals.size(), 2);
    }
};

QUORVEL_TEST_MAIN(GeneralPaneTest)

} // namespace general_pane_test

#include "test_general_pane.moc"
