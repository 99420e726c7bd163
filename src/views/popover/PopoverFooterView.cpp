#include "views/popover/PopoverFooterView.h"

#include "views/popover/CircleButton.h"

#include <QHBoxLayout>

namespace quorvel {

namespace {

// 28 points of button in 4 points of padding.
constexpr int kCircle = 36;

} // namespace

PopoverFooterView::PopoverFooterView(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* board = new CircleButton(QStringLiteral("macwindow"), QStringLiteral("Board"),
                                   QStringLiteral("Open Quorvel Board"), kCircle, this);
    auto* settings = new CircleButton(QStringLiteral("gear"), QStringLiteral("Settings"),
                                      QStringLiteral("Open settings"), kCircle, this);
    layout->addWidget(board);
    layout->addStretch(1);
    layout->addWidget(settings);
    connect(board, &QAbstractButton::clicked, this, &PopoverFooterView::boardClicked);
    connect(settings, &QAbstractButton::clicked, this, &PopoverFooterView::settingsClicked);
}

} // namespace quorvel
