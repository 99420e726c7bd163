// The start-work sheet over a real window and the real preferences file: what it shows, what it
// stores and when, and what it hands to its presenter.
#include "model/StartWorkChoice.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/Preferences.h"
#include "views/common/StartWorkSheet.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace start_work_sheet_test {

using namespace quorvel;
using namespace quorvel::test;

class StartWorkSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<Preferences> m_defaults;
    std::unique_ptr<QMainWindow> m_window;
    QList<StartWorkChoice> m_started;

    StartWorkSheet* open(qint64 number = 1234,
                         const QString& title = QStringLiteral("Crash when <b>saving</b> & quitting")) {
        GitHubIssue issue;
        issue.number = number;
        issue.title = title;
        auto* sheet = new StartWorkSheet(
            issue, *m_defaults, [this](StartWorkChoice c) { m_started.append(c); }, m_window.get());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->present();
        return sheet;
    }

    // The preferences file as it is on disk.
    QJsonObject stored() {
        m_defaults->sync();
        QFile file(Preferences::defaultFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static QPushButton* button(QWidget* sheet, const QString& name) {
        for (QPushButton* b : sheet->findChildren<QPushButton*>())
            if (b->accessibleName() == name)
                return b;
        return nullptr;
    }

private slots:
    void init() {
        m_home = std::make_unique<TempHome>();
        m_defaults = std::make_unique<Preferences>();
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(600, 400);
        m_window->show();
        m_started.clear();
    }

    void cleanup() {
        m_window.reset();
        m_defaults.reset();
        m_home.reset();
    }

    void showsTheIssueAndStartsIsolatedWhateverWasSaved() {
        m_defaults->setValue(QLatin1String(kStartWorkDefaultChoiceKey), QStringLiteral("session"));
        StartWorkSheet* sheet = open();
        QStringList texts;
        for (QLabel* label : sheet->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Start Session for #1234")));
        QVERIFY(texts.contains(QStringLiteral("Crash when <b>saving</b> & quitting")));
        for (QLabel* label : sheet->findChildren<QLabel*>())
            if (label->text().contains(QLatin1String("<b>")))
                QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(sheet->option(StartWorkChoice::working)->isChecked());
        QCOMPARE(sheet->choice(), StartWorkChoice::working);
        QVERIFY(!sheet->rememberToggle()->isChecked());
        QCOMPARE(sheet->width(), 420);
    }

    void rememberingIsStoredAtOnceAndCancelKeepsIt() {
        StartWorkSheet* sheet = open();
        QPointer<StartWorkSheet> alive(sheet);
        sheet->rememberToggle()->click();
        QCOMPARE(stored().value(QLatin1String(kStartWorkSkipDialogKey)).toBool(), true);
        button(sheet, QStringLiteral("Cancel"))->click();
        QTRY_VERIFY(!alive);
        QVERIFY(m_started.isEmpty());
        QCOMPARE(stored().value(QLatin1String(kStartWorkSkipDialogKey)).toBool(), true);
        QVERIFY(!stored().contains(QLatin1String(kStartWorkDefaultChoiceKey)));
        // The next sheet shows the stored flag.
        QVERIFY(open()->rememberToggle()->isChecked());
    }

    void startSavesTheChoiceAndHandsItOver() {
        StartWorkSheet* sheet = open();
        QPointer<StartWorkSheet> alive(sheet);
        sheet->rememberToggle()->click();
        sheet->rememberToggle()->click();
        sheet->option(StartWorkChoice::session)->click();
        button(sheet, QStringLiteral("Start"))->click();
        QTRY_VERIFY(!alive);
        QCOMPARE(m_started, QList<StartWorkChoice>{StartWorkChoice::session});
        QCOMPARE(stored().value(QLatin1String(kStartWorkDefaultChoiceKey)).toString(),
                 QStringLiteral("session"));
        QCOMPARE(stored().value(QLatin1String(kStartWorkSkipDialogKey)).toBool(true), false);
    }

    void returnStartsAndEscapeCancels() {
        StartWorkSheet* sheet = open(7);
        QPointer<StartWorkSheet> alive(sheet);
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_VERIFY(!alive);
        QCOMPARE(m_started, QList<StartWorkChoice>{StartWorkChoice::working});
        QCOMPARE(stored().value(QLatin1String(kStartWorkDefaultChoiceKey)).toString(),
                 QStringLiteral("working"));

        sheet = open(8);
        alive = sheet;
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
        QCOMPARE(m_started.size(), 1);
    }
};

QUORVEL_TEST_MAIN(StartWorkSheetTest)

} // namespace start_work_sheet_test

#include "test_start_work_sheet.moc"
