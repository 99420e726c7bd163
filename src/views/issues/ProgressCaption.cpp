#include "views/issues/ProgressCaption.h"

#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace quorvel {

ProgressCaption::ProgressCaption(const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(28, 6);
    row->addWidget(busy);
    m_label = plainLabel(text, this);
    m_label->setFont(textstyle::font(TextStyle::caption));
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, palette::color(ColorName::secondary));
    m_label->setPalette(p);
    row->addWidget(m_label, 1);
    setAccessibleName(text);
}

void ProgressCaption::setText(const QString& text) {
    m_label->setText(text);
    setAccessibleName(text);
}

QString ProgressCaption::text() const {
    return m_label->text();
}

} // namespace quorvel
