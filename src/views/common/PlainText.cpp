#include "views/common/PlainText.h"

#include "model/DisplayText.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QTextDocument>

namespace quorvel {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(isolatedText(text));
    return label;
}

QString menuText(const QString& text) {
    QString escaped = isolatedLine(text);
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

QString plainToolTip(const QString& text) {
    QStringList lines =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = isolatedLine(line);
    const QString shown = lines.join(QLatin1Char('\n'));
    if (!Qt::mightBeRichText(shown))
        return shown;
    QString html = shown.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + html + QStringLiteral("</p>");
}

QString middleElided(const QString& name, const QFont& font, int width) {
    return QFontMetrics(font).elidedText(isolatedLine(name), Qt::ElideMiddle, width);
}

QAction* addNameAction(QMenu* menu, const QString& name) {
    // About forty average characters: room for any sensible name, far from the screen's edge.
    const int widest = menu->fontMetrics().averageCharWidth() * 40;
    QString shown = middleElided(name, menu->font(), widest);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* action = menu->addAction(shown);
    action->setToolTip(plainToolTip(name));
    menu->setToolTipsVisible(true);
    return action;
}

} // namespace quorvel
