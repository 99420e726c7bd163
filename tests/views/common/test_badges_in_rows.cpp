// Label badges as the lists paint them: the text must read on the surface the row really has
// (the view's palette, the row's own tint), whatever the application palette says.
#include "support/TestMain.h"
#include "views/common/Badge.h"
#include "views/common/LabelColor.h"
#include "views/common/Palette.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueRowDelegate.h"
#include "views/plan/cards/PlanRowPainting.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <functional>

namespace badges_in_rows_test {

using namespace quorvel;

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b2b2e));
    p.setColor(QPalette::WindowText, QColor(0xe8e8ea));
    p.setColor(QPalette::Base, QColor(0x1f1f22));
    p.setColor(QPalette::Text, QColor(0xe8e8ea));
    p.setColor(QPalette::Highlight, QColor(0x2f7fdb));
    return p;
}

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xefefef));
    p.setColor(QPalette::WindowText, QColor(Qt::black));
    p.setColor(QPalette::Base, QColor(0xffffff));
    p.setColor(QPalette::Text, QColor(Qt::black));
    p.setColor(QPalette::Highlight, QColor(0x308cc6));
    return p;
}

// The most contrasting pixel of the label's hue against `capsule`: the badge text at its
// strongest. Grey pixels (title, number) and pixels of other hues are left out.
double strongestLabelPixel(const QImage& image, const QColor& label, const QColor& capsule) {
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() < 60 || std::abs(c.hsvHue() - label.hsvHue()) > 20)
                continue;
            best = std::max(best, contrastRatio(c, capsule));
        }
    return best;
}

class BadgesInRowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The application stays light: a painter that asks it instead of the row would make
        // dark labels darker still on the dark rows below.
        QApplication::setPalette(lightPalette());
    }

    void textReadsOnItsCapsule_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("surface");
        const QColor darkBase(0x1f1f22), darkWindow(0x2b2b2e), white(Qt::white);
        const QColor darkSelected = palette::over(palette::withOpacity(QColor(0x2f7fdb), 0.2), darkBase);
        QTest::newRow("bug on a dark list") << "d73a4a" << darkBase;
        QTest::newRow("bug on a dark card") << "d73a4a" << darkWindow;
        QTest::newRow("bug on a dark selected row") << "d73a4a" << darkSelected;
        QTest::newRow("deep purple on a dark list") << "5319e7" << darkBase;
        QTest::newRow("navy on a dark list") << "0b1f4d" << darkBase;
        QTest::newRow("pale cyan on a dark list") << "a2eeef" << darkBase;
        QTest::newRow("yellow on a light list") << "fbca04" << white;
        QTest::newRow("pale cyan on a light list") << "a2eeef" << white;
        QTest::newRow("bug on a light list") << "d73a4a" << white;
    }

    void textReadsOnItsCapsule() {
        QFETCH(QString, label);
        QFETCH(QColor, surface);
        const BadgeSpec badge = labelBadge({std::nullopt, label, label});
        const QColor fill = badgeFillColor(badge, surface);
        const QColor text = badgeTextColor(badge, surface);
        // The capsule is a faint tint of the label over the surface, and the text reads on it
        // (caption-size text gets more than ordinary small text's 4.5:1).
        QVERIFY(contrastRatio(fill, surface) < 1.5);
        QVERIFY2(contrastRatio(text, fill) >= 7, qPrintable(text.name() + " on " + fill.name()));
        QVERIFY2(std::abs(text.toHsl().hslHue() - badge.color.toHsl().hslHue()) <= 3,
                 qPrintable(text.name()));
    }

    // Each list that paints badges, on a dark palette of its own: the badge of a deep label must
    // come out light enough to read on its capsule.
    void listsPaintBadgesForTheirOwnSurface_data() {
        using Paint = std::function<QColor(QPainter&, const QRect&, const GitHubIssue::Label&)>;
        QTest::addColumn<Paint>("paint");
        QTest::newRow("issue list row")
            << Paint([](QPainter& painter, const QRect& rect, const GitHubIssue::Label& label) {
                   IssueListModel model;
                   GitHubIssue issue;
                   issue.id = issue.number = 7;
                   issue.title = QStringLiteral("Crash on start");
                   issue.state = QStringLiteral("open");
                   issue.labels = {label};
                   model.setRows({IssueRow{issue, std::nullopt, false, false}});
                   QStyleOptionViewItem option;
                   option.rect = rect;
                   option.palette = darkPalette();
                   painter.fillRect(rect, option.palette.color(QPalette::Base));
                   IssueRowDelegate().paint(&painter, option, model.index(0));
                   return option.palette.color(QPalette::Base);
               });
        QTest::newRow("plan row metadata")
            << Paint([](QPainter& painter, const QRect& rect, const GitHubIssue::Label& label) {
                   const QPalette pal = darkPalette();
                   painter.fillRect(rect, pal.color(QPalette::Window));
                   planrow::Metadata metadata;
                   metadata.projectName = QStringLiteral("APP");
                   metadata.projectColor = pal.color(QPalette::WindowText);
                   metadata.number = 7;
                   metadata.labels = {label};
                   planrow::paintMetadata(painter, rect, pal, metadata);
                   return pal.color(QPalette::Window);
               });
    }

    void listsPaintBadgesForTheirOwnSurface() {
        using Paint = std::function<QColor(QPainter&, const QRect&, const GitHubIssue::Label&)>;
        QFETCH(Paint, paint);
        const GitHubIssue::Label label{std::nullopt, QStringLiteral("WWWWWWWW"), QStringLiteral("0b1f4d")};
        QImage image(320, 60, QImage::Format_ARGB32);
        QColor surface;
        {
            QPainter painter(&image);
            surface = paint(painter, image.rect(), label);
        }
        const BadgeSpec badge = labelBadge(label);
        const QColor capsule = badgeFillColor(badge, surface);
        // Smoothed thin strokes never reach the pen's full colour; navy text measured against the
        // light application palette stays at about 1.1:1 here.
        const double strongest = strongestLabelPixel(image, badge.color, capsule);
        QVERIFY2(strongest >= 4.5, qPrintable(QString::number(strongest)));
    }
};

QUORVEL_TEST_MAIN(BadgesInRowsTest)

} // namespace badges_in_rows_test

#include "test_badges_in_rows.moc"
