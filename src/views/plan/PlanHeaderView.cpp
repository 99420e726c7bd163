#include "views/plan/PlanHeaderView.h"

#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace quorvel {

PlanHeaderView::PlanHeaderView(std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent)
    , m_now(std::move(now))
    , m_date(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_date->setObjectName(QStringLiteral("planDate"));
    m_date->setFont(textstyle::font(TextStyle::caption));
    QPalette datePalette = m_date->palette();
    datePalette.setColor(QPalette::WindowText, palette::color(ColorName::secondary, palette()));
    m_date->setPalette(datePalette);
    auto* title = new QLabel(QStringLiteral("Today's Focus"), this);
    title->setObjectName(QStringLiteral("planTitle"));
    title->setFont(textstyle::font(TextStyle::largeTitle, QFont::Bold));
    title->setAccessibleName(QStringLiteral("Today's Focus"));
    layout->addWidget(m_date);
    layout->addWidget(title);
    refresh();
}

QString PlanHeaderView::dateTextFor(const QDate& date) {
    return QLocale().toString(date, QLocale::LongFormat).toUpper();
}

void PlanHeaderView::refresh() {
    m_date->setText(dateTextFor(m_now().date()));
    m_date->setAccessibleName(m_date->text());
}

QString PlanHeaderView::dateText() const {
    return m_date->text();
}

} // namespace quorvel
