#include "support/TestMain.h"
#include "views/settings/SettingsLabel.h"

#include <QApplication>
#include <QtTest>

#include <functional>

namespace settings_label_test {

using namespace quorvel;

// The settings label answers size questions from measurements shared between labels; every
// answer must still be QLabel's own for the label as it is now.
class SettingsLabelTest : public QObject {
    Q_OBJECT

    // `label` is measured before `change`; the reference QLabel only in its final state (a QLabel
    // keeps some answers from before a change, such as making its text selectable).
    static void compareWithQLabel(const std::function<void(QLabel&)>& setUp,
                                  const std::function<void(QLabel&)>& change = {}) {
        SettingsLabel label;
        QLabel reference;
        setUp(label);
        setUp(reference);
        if (change) {
            (void)label.sizeHint();
            (void)label.heightForWidth(140);
            change(label);
            change(reference);
        }
        QCOMPARE(label.sizeHint(), reference.sizeHint());
        QCOMPARE(label.minimumSizeHint(), reference.minimumSizeHint());
        for (int width : {60, 140, 320, 140, 800})
            QCOMPARE(label.heightForWidth(width), reference.heightForWidth(width));
    }

private slots:
    void answersAsQLabel_data() {
        QTest::addColumn<int>("change"); // what happens to the label after a first measurement
        QTest::newRow("unchanged") << 0;
        QTest::newRow("longer text") << 1;
        QTest::newRow("larger font") << 2;
        QTest::newRow("wrapping turned off") << 3;
        QTest::newRow("indent and margins") << 4;
        QTest::newRow("selectable") << 5;
    }
    void answersAsQLabel() {
        QFETCH(int, change);
        const QString sentence =
            QStringLiteral("Sign in opens your browser for authorization. You can also use a token.");
        for (const auto format : {Qt::PlainText, Qt::RichText}) {
            const QString text =
                format == Qt::RichText ? QStringLiteral("Tip: run <code>git remote</code> now") : sentence;
            const auto setUp = [&](QLabel& label) {
                label.setTextFormat(format);
                label.setText(text);
                label.setWordWrap(true);
            };
            // A first label fills the shared measurements; a second one, measured and then
            // changed, must not get the first one's answers.
            compareWithQLabel(setUp);
            compareWithQLabel(setUp, [&](QLabel& label) {
                switch (change) {
                case 1:
                    label.setText(text + QStringLiteral(" And a good deal more text to wrap."));
                    break;
                case 2: {
                    QFont font = label.font();
                    font.setPointSizeF(font.pointSizeF() * 1.5);
                    label.setFont(font);
                    break;
                }
                case 3:
                    label.setWordWrap(false);
                    break;
                case 4:
                    label.setIndent(12);
                    label.setContentsMargins(3, 4, 5, 6);
                    break;
                case 5:
                    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
                    break;
                default:
                    break;
                }
            });
        }
    }
};

QUORVEL_TEST_MAIN(SettingsLabelTest)

} // namespace settings_label_test

#include "test_settings_label.moc"
