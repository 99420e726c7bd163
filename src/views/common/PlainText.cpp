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

namespace plain_text {

// A tooltip line longer than this wraps; Qt wraps a tooltip only when it is markup.
constexpr qsizetype kLongestLine = 80;
// Letters without a space between them that a wrapped tooltip may keep on one line.
constexpr qsizetype kLongestWord = 40;

// `line` with a zero-width space (a place to wrap) in every run of kLongestWord letters without a
// space, so that a 300-letter word wraps too.
QString breakableLine(const QString& line) {
    QString result;
    qsizetype run = 0;
    for (const QChar c : line) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWord) {
            result += QChar(0x200B);
            run = 1;
        }
        result += c;
    }
    return result;
}

} // namespace plain_text

QString plainToolTip(const QString& text) {
    QStringList lines =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    bool wraps = false;
    for (QString& line : lines) {
        line = isolatedLine(line);
        if (line.size() > plain_text::kLongestLine) {
            line = plain_text::breakableLine(line);
            wraps = true;
        }
    }
    const QString shown = lines.join(QLatin1Char('\n'));
    if (!wraps && !Qt::mightBeRichText(shown))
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
