#include "views/popover/SessionRowDelegate.h"
#include "model/DisplayText.h"

#include "model/RelativeTime.h"
#include "views/common/Palette.h"
#include "views/common/ProjectIconView.h"
#include "views/common/SessionStateMark.h"
#include "views/common/TextStyle.h"
#include "views/popover/PopoverLogic.h"
#include "views/popover/SessionListModel.h"
#include "views/popover/SessionListView.h"
#include "views/popover/SessionRowActions.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

QFont titleFont(const popover::TitleStyle& style) {
    QFont font =
        style.monospaced ? textstyle::monospaced(TextStyle::callout) : textstyle::font(TextStyle::callout);
    font.setItalic(style.italic);
    return font;
}

} // namespace

SessionRowDelegate::SessionRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

int SessionRowDelegate::rowHeight() {
    const int line = std::max(QFontMetrics(textstyle::font(TextStyle::callout)).height(),
                              QFontMetrics(textstyle::monospaced(TextStyle::callout)).height());
    return std::max(line, kButtonHeight) + 2 * kVerticalPadding + kRowSpacing;
}

QRect SessionRowDelegate::cardRect(const QRect& itemRect) {
    return itemRect.adjusted(kSideMargin, 0, -kSideMargin, -kRowSpacing);
}

QRect SessionRowDelegate::contentRect(const QRect& itemRect) {
    return cardRect(itemRect).adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding,
                                       -kVerticalPadding);
}

QSize SessionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {popover::kWidth - 2 * kSideMargin, rowHeight()};
}

void SessionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = qobject_cast<const SessionListModel*>(index.model());
    if (!model)
        return;
    const SessionRow& row = model->row(index.row());
    const QPalette& colors = option.palette;
    const bool hovered = row.session.id == m_hoveredKey;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(cardRect(option.rect)), 6, 6);
    painter->fillPath(
        card, palette::withOpacity(palette::color(ColorName::primary, colors), hovered ? 0.06 : 0.02));
    const auto* list = qobject_cast<const SessionListView*>(option.widget);
    if ((option.state & QStyle::State_HasFocus) && list && list->showsKeyboardFocus()) {
        painter->setPen(QPen(palette::color(ColorName::accent, colors), 1));
        painter->drawPath(card);
    }

    const QRect content = contentRect(option.rect);
    int x = content.left();
    if (row.icon) {
        painter->setPen(palette::color(ColorName::primary, colors));
        x += ProjectIconView::paint(painter, QRect(x, content.top(), content.width(), content.height()),
                                    *row.icon, textstyle::font(TextStyle::caption)) +
             kSpacing;
    }
    constexpr int dot = SessionStateMark::kBadgeDiameter;
    SessionStateMark::paint(painter, QRectF(x, content.center().y() - dot / 2.0 + 0.5, dot, dot),
                            SessionStateMark::Shape::badge, row.session.state, colors);
    x += dot + kSpacing;

    int right = content.right() + 1;
    if (!hovered) {
        const QFont ageFont = textstyle::monospaced(TextStyle::caption);
        const QString age = relativeTimeString(row.session.lastActive);
        const int width = QFontMetrics(ageFont).horizontalAdvance(age);
        painter->setFont(ageFont);
        painter->setPen(palette::color(ColorName::secondary, colors));
        painter->drawText(QRect(right - width, content.top(), width, content.height()),
                          Qt::AlignVCenter | Qt::AlignRight, age);
        right -= width + kSpacing;
    } else {
        right -= SessionRowActions::preferredWidth() + kSpacing;
    }

    const popover::TitleStyle style = popover::sessionTitleStyle(row.generated, row.title);
    const QFont font = titleFont(style);
    painter->setFont(font);
    painter->setPen(palette::color(style.color, colors));
    const QRect titleArea(x, content.top(), std::max(0, right - x), content.height());
    painter->drawText(
        titleArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(isolatedLine(row.title), Qt::ElideRight, titleArea.width()));
    painter->restore();
}

QWidget* SessionRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    const QString id = index.data(SessionListModel::SessionIdRole).toString();
    auto* actions = new SessionRowActions(parent);
    auto* self = const_cast<SessionRowDelegate*>(this);
    connect(actions, &SessionRowActions::resumeClicked, self, [self, id] { emit self->resumeRequested(id); });
    connect(actions, &SessionRowActions::dismissClicked, self,
            [self, id] { emit self->dismissRequested(id); });
    return actions;
}

void SessionRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    const QRect content = contentRect(option.rect);
    const int width = SessionRowActions::preferredWidth();
    editor->setGeometry(content.right() + 1 - width, content.center().y() - kButtonHeight / 2, width,
                        kButtonHeight);
}

} // namespace quorvel
