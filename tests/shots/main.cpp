// Renders every registered scene offscreen to DIR/<name>-light.png and DIR/<name>-dark.png over
// the fixture data (tests/support/ViewFixture), so the whole interface can be looked at without
// clicking through it. The data is dated relative to the fixture's clock, so ages read the same
// every run. Scenes register themselves in tests/shots/<area>_scenes.cpp (see README.md).
//
//   quorvel-shots DIR [--only TEXT]... [--part K/N] [--list] [--check]
//
// --only keeps the scenes whose name contains TEXT; --part K/N keeps every Nth of those from the
// Kth on (0-based), so the suite can render the scenes in several processes at once; --check fails
// when a picture is blank, the light and dark pictures of a scene are the same, or a control that
// takes the focus has no accessible name.
#include "ShotRegistry.h"

#include "support/TestPalettes.h"
#include "support/ViewFixture.h"
#include "views/common/Motion.h"
#include "views/common/Palette.h"
#include "views/common/ReadableStyle.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>

using namespace quorvel;

namespace shots_main {

void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (timer.elapsed() < ms);
}

// The window with its sheet or alert drawn over it, as the desktop would show them.
QImage photograph(const shots::Shot& shot) {
    QImage image = shot.window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!shot.overlay || !shot.overlay->isVisible())
        return image;
    const QPixmap top = shot.overlay->grab();
    if ((shot.overlay->windowFlags() & Qt::Popup) == Qt::Popup) {
        // A popover sits where it opened, over its window, nothing dimmed.
        const QPoint at = shot.overlay->pos() - shot.window->mapToGlobal(QPoint(0, 0));
        QPainter painter(&image);
        for (int i = 1; i <= 6; ++i)
            painter.fillRect(QRect(at, top.size()).adjusted(-i, -i + 3, i, i + 3), QColor(0, 0, 0, 9));
        painter.drawPixmap(at, top);
        return image;
    }
    const bool alert = qobject_cast<QMessageBox*>(shot.overlay) != nullptr;
    const QPoint at((image.width() - top.width()) / 2, alert ? (image.height() - top.height()) / 3 : 0);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 46));
    for (int i = 1; i <= 8; ++i)
        painter.fillRect(QRect(at, top.size()).adjusted(-i, -i + 3, i, i + 3), QColor(0, 0, 0, 10));
    painter.drawPixmap(at, top);
    painter.setPen(shot.window->palette().color(QPalette::Mid));
    painter.drawRect(QRect(at, top.size()).adjusted(0, 0, -1, -1));
    return image;
}

bool isBlank(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace shots_main

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    makeApplicationReadable();
    // Pictures show where a change ends, never halfway through its animation.
    motion::setTransitionsEnabled(false);

    QStringList arguments = app.arguments().mid(1);
    QStringList only;
    for (qsizetype at = arguments.indexOf(QStringLiteral("--only")); at >= 0 && at + 1 < arguments.size();
         at = arguments.indexOf(QStringLiteral("--only"))) {
        only.append(arguments.at(at + 1));
        arguments.remove(at, 2);
    }
    int part = 0;
    int parts = 1;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--part"));
        at >= 0 && at + 1 < arguments.size()) {
        const QStringList numbers = arguments.at(at + 1).split(QLatin1Char('/'));
        bool partOk = false;
        bool partsOk = false;
        if (numbers.size() == 2) {
            part = numbers.at(0).toInt(&partOk);
            parts = numbers.at(1).toInt(&partsOk);
        }
        if (!partOk || !partsOk || parts < 1 || part < 0 || part >= parts) {
            std::fprintf(stderr, "quorvel-shots: --part wants K/N with 0 <= K < N\n");
            return 2;
        }
        arguments.remove(at, 2);
    }
    const bool list = arguments.removeAll(QStringLiteral("--list")) > 0;
    const bool check = arguments.removeAll(QStringLiteral("--check")) > 0;
    std::vector<shots::Scene> scenes;
    int matched = 0;
    for (const shots::Scene& scene : shots::registeredScenes()) {
        bool wanted = only.isEmpty();
        for (const QString& text : only)
            wanted = wanted || scene.name.contains(text);
        if (wanted && matched++ % parts == part)
            scenes.push_back(scene);
    }
    if (list) {
        for (const shots::Scene& scene : scenes)
            std::printf("%s\n", qPrintable(scene.name));
        return 0;
    }
    // An unknown option is a mistake, not a folder to write into.
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: quorvel-shots DIR [--only TEXT]... [--part K/N] [--list] [--check]\n");
        return 2;
    }
    const QString dir = QDir(arguments.first()).absolutePath();
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "quorvel-shots: cannot make %s\n", qPrintable(dir));
        return 1;
    }

    test::ViewFixture fixture;
    if (!fixture.start())
        return 1;

    int failures = 0;
    for (const shots::Scene& scene : scenes) {
        QImage pictures[2];
        for (const bool dark : {false, true}) {
            // As the application's style makes a theme's palette readable.
            QApplication::setPalette(palette::readable(dark ? test::darkPalette() : test::lightPalette()));
            shots::ShotContext context{fixture, fixture.coordinator(), dark};
            shots::Shot shot = scene.make(context);
            if (!shot.window) {
                std::fprintf(stderr, "quorvel-shots: %s made no window\n", qPrintable(scene.name));
                ++failures;
                break;
            }
            QPointer<QWidget> window(shot.window);
            shot.window->resize(shot.size);
            shot.window->show();
            shots_main::settle(shot.settleMs);
            const QImage image = shots_main::photograph(shot);
            if (check && !dark) {
                // Every control a keyboard or screen reader reaches needs a name it can read out.
                QList<QWidget*> widgets = shot.window->findChildren<QWidget*>();
                if (shot.overlay)
                    widgets += shot.overlay->findChildren<QWidget*>();
                for (QWidget* widget : std::as_const(widgets)) {
                    // Scroll areas, and the editor inside a spin or combo box, are read out
                    // through what holds them.
                    const QWidget* holder = widget->parentWidget();
                    if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus ||
                        widget->inherits("QAbstractScrollArea") || widget->inherits("QScrollBar") ||
                        (holder && (holder->inherits("QAbstractSpinBox") || holder->inherits("QComboBox"))))
                        continue;
                    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
                    if (accessible && accessible->text(QAccessible::Name).trimmed().isEmpty()) {
                        std::fprintf(stderr, "quorvel-shots: %s: a %s without an accessible name\n",
                                     qPrintable(scene.name), widget->metaObject()->className());
                        ++failures;
                    }
                }
            }
            const QString file = dir + QLatin1Char('/') + scene.name +
                                 (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
            if (!image.save(file)) {
                std::fprintf(stderr, "quorvel-shots: cannot write %s\n", qPrintable(file));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(file));
            }
            if (check && shots_main::isBlank(image)) {
                std::fprintf(stderr, "quorvel-shots: %s is blank\n", qPrintable(file));
                ++failures;
            }
            pictures[dark ? 1 : 0] = image;
            delete window.data();
            shots_main::settle(0);
        }
        if (check && pictures[0] == pictures[1]) {
            std::fprintf(stderr, "quorvel-shots: %s looks the same light and dark\n", qPrintable(scene.name));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
