// The setup pages' symbol-and-text lines (the notified events, the ready page's summary) laid out
// wider than they need, as in their leading-aligned lists: the text follows its symbol.
#include "support/TestMain.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"
#include "views/onboarding/OnboardingStepLayout.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace outcome_label_test {

using namespace quorvel;

class OutcomeLabelTest : public QObject {
    Q_OBJECT

private slots:
    void textFollowsItsSymbolInAWideList() {
        QWidget list;
        auto* rows = new QVBoxLayout(&list);
        auto* shortLine =
            new OnboardingOutcomeLabel(QStringLiteral("checkmark.circle"), QStringLiteral("GitHub"),
                                       ColorName::secondary, TextStyle::callout);
        auto* longLine = new OnboardingOutcomeLabel(QStringLiteral("circle"),
                                                    QStringLiteral("Session finished or waiting for input"),
                                                    ColorName::secondary, TextStyle::callout);
        rows->addWidget(shortLine);
        rows->addWidget(longLine);
        list.resize(500, list.sizeHint().height());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        for (OnboardingOutcomeLabel* line : {shortLine, longLine}) {
            const QList<QLabel*> labels = line->findChildren<QLabel*>();
            QCOMPARE(labels.size(), 2);
            QLabel* symbol = labels.at(0)->pixmap().isNull() ? labels.at(1) : labels.at(0);
            QLabel* text = symbol == labels.at(0) ? labels.at(1) : labels.at(0);
            QCOMPARE(text->text(), line->text());
            QVERIFY2(text->x() - symbol->geometry().right() <= 12, qPrintable(line->text()));
        }
        // Both lines start their text at the same place, so the list reads as one column.
        QCOMPARE(shortLine->findChildren<QLabel*>().constLast()->x(),
                 longLine->findChildren<QLabel*>().constLast()->x());
    }
};

QUORVEL_TEST_MAIN(OutcomeLabelTest)

} // namespace outcome_label_test

#include "test_outcome_label.moc"
