#include "views/popover/SessionRowActions.h"

#include "views/common/EmptyState.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/popover/SessionRowDelegate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace quorvel {

namespace {

QPushButton* resumeButton(QWidget* parent) {
    auto* button =
        new QPushButton(symbols::icon(QStringLiteral("play.fill")), QStringLiteral("Resume"), parent);
    button->setAccessibleName(QStringLiteral("Resume"));
    button->setToolTip(QStringLiteral("Resume session"));
    button->setFont(textstyle::font(TextStyle::caption, QFont::DemiBold));
    button->setIconSize(QSize(10, 10));
    button->setFixedHeight(SessionRowDelegate::kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    makeProminent(button);
    return button;
}

QToolButton* dismissButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbols::tintedIcon(QStringLiteral("xmark"),
                                        palette::color(ColorName::secondary, parent->palette())));
    button->setAccessibleName(QStringLiteral("Dismiss"));
    button->setToolTip(QStringLiteral("Dismiss session"));
    button->setIconSize(QSize(10, 10));
    button->setFixedSize(SessionRowDelegate::kButtonHeight + 4, SessionRowDelegate::kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

SessionRowActions::SessionRowActions(QWidget* parent)
    : QWidget(parent)
    , m_resume(resumeButton(this))
    , m_dismiss(dismissButton(this)) {
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_resume);
    layout->addWidget(m_dismiss);
    connect(m_resume, &QPushButton::clicked, this, &SessionRowActions::resumeClicked);
    connect(m_dismiss, &QToolButton::clicked, this, &SessionRowActions::dismissClicked);
}

int SessionRowActions::preferredWidth() {
    static const int width = [] {
        SessionRowActions probe;
        return probe.sizeHint().width();
    }();
    return width;
}

} // namespace quorvel
