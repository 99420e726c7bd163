#include "views/common/ProjectIconView.h"

#include <QPainter>

namespace quorvel {

ProjectIconView::ProjectIconView(const QString& icon, const QFont& font, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setIcon(icon);
}

void ProjectIconView::setIcon(const QString& icon) {
    setText(icon);
    setAccessibleName(icon);
}

int ProjectIconView::width(const QString& icon, const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(icon);
}

int ProjectIconView::paint(QPainter* painter, const QRect& area, const QString& icon, const QFont& font) {
    const int w = width(icon, font);
    painter->save();
    painter->setFont(font);
    painter->drawText(QRect(area.left(), area.top(), w, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      icon);
    painter->restore();
    return w;
}

} // namespace quorvel
