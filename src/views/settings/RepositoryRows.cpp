#include "views/settings/RepositoryRows.h"
#include "model/DisplayText.h"

#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/settings/SettingsForm.h"
#include "views/settings/SettingsLabel.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace quorvel {

QString linkMethodText(const QString& linkMethodRaw) {
    if (linkMethodRaw == QLatin1String(kMonitoredRepoLinkMethodDetectedFromLocal))
        return QStringLiteral("From a local folder");
    if (linkMethodRaw == QLatin1String(kMonitoredRepoLinkMethodManual))
        return QStringLiteral("Added by hand");
    return linkMethodRaw;
}

namespace {

QToolButton* makeRemoveButton(const QString& fullName) {
    auto* button = new QToolButton;
    button->setIcon(symbols::tintedIcon(QStringLiteral("trash"), palette::color(ColorName::red)));
    button->setAutoRaise(true);
    button->setToolTip(QStringLiteral("Remove"));
    button->setAccessibleName(QStringLiteral("Remove"));
    button->setAccessibleDescription(fullName);
    return button;
}

} // namespace

AccentStrip::AccentStrip(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFixedWidth(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void AccentStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 2, 2);
    painter.fillPath(path, m_color);
}

namespace {

constexpr int kRowHeight = 54;
constexpr int kStripWidth = 4;
constexpr int kIconSide = 28;
constexpr int kButtonSide = 24;

// Paints a repository row from the view's rows.
class RepoRowDelegate : public QStyledItemDelegate {
public:
    explicit RepoRowDelegate(RepoListView* view)
        : QStyledItemDelegate(view)
        , m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {200, kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const RepoListView::Row& row = m_view->row(index.row());
        const QRect rect = option.rect;
        const QPalette& palette = option.palette;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The accent strip, then the icon, the three lines and the remove button.
        QPainterPath strip;
        strip.addRoundedRect(QRectF(rect.left(), rect.top() + 6, kStripWidth, rect.height() - 12), 2, 2);
        painter->fillPath(strip, row.color);
        const QRect icon = m_view->iconRect(index.row());
        QFont iconFont = textstyle::font(TextStyle::title3, option.font);
        painter->setFont(iconFont);
        painter->setPen(palette::color(ColorName::primary, palette));
        painter->drawText(icon, Qt::AlignCenter, row.icon);

        const QRect remove = m_view->removeRect(index.row());
        const int textLeft = icon.right() + 8;
        const int textWidth = remove.left() - 8 - textLeft;
        int y = rect.top() + 7;
        auto line = [&](const QString& text, TextStyle style, ColorName color) {
            const QFont font = textstyle::font(style, option.font);
            const QFontMetrics metrics(font);
            painter->setFont(font);
            painter->setPen(palette::color(color, palette));
            painter->drawText(QRect(textLeft, y, textWidth, metrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(isolatedLine(text), Qt::ElideMiddle, textWidth));
            y += metrics.height();
        };
        line(row.repo.fullName(), TextStyle::body, ColorName::primary);
        line(row.repo.localPath, TextStyle::caption, ColorName::secondary);
        if (!row.repo.linkMethodRaw.isEmpty())
            line(QStringLiteral("Link method: ") + linkMethodText(row.repo.linkMethodRaw),
                 TextStyle::caption2, ColorName::tertiary);

        const QRect trash = remove.adjusted(4, 4, -4, -4);
        painter->drawPixmap(trash, trashPixmap(trash.size(), palette::color(ColorName::red, palette),
                                               painter->device()->devicePixelRatioF()));
        if (index.row() + 1 < m_view->count()) {
            painter->setPen(palette::color(ColorName::separator, palette));
            painter->drawLine(QPointF(textLeft, rect.bottom() + 0.5),
                              QPointF(rect.right(), rect.bottom() + 0.5));
        }
        painter->restore();
    }

private:
    // The symbol is drawn once per colour and size, not once per row.
    const QPixmap& trashPixmap(const QSize& size, const QColor& color, qreal ratio) const {
        if (m_trash.isNull() || m_trashColor != color || m_trashSize != size || m_trashRatio != ratio) {
            m_trash = symbols::tintedPixmap(QStringLiteral("trash"), size, color, ratio);
            m_trashColor = color;
            m_trashSize = size;
            m_trashRatio = ratio;
        }
        return m_trash;
    }

    RepoListView* m_view;
    mutable QPixmap m_trash;
    mutable QColor m_trashColor;
    mutable QSize m_trashSize;
    mutable qreal m_trashRatio = 0;
};

} // namespace

RepoListView::RepoListView(QList<Row> rows, QWidget* parent)
    : QListView(parent)
    , m_rows(std::move(rows)) {
    setAccessibleName(QStringLiteral("Linked repositories"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* model = new QStandardItemModel(this);
    for (const Row& row : m_rows) {
        auto* item = new QStandardItem(row.repo.fullName());
        item->setEditable(false);
        item->setData(row.repo.fullName(), Qt::AccessibleTextRole);
        QString description = row.repo.localPath;
        if (!row.repo.linkMethodRaw.isEmpty())
            description += QStringLiteral(", link method: ") + linkMethodText(row.repo.linkMethodRaw);
        item->setData(description, Qt::AccessibleDescriptionRole);
        model->appendRow(item);
    }
    setModel(model);
    setItemDelegate(new RepoRowDelegate(this));
    setFixedHeight(sizeHint().height());
}

int RepoListView::indexOf(const QString& localPath) const {
    for (int i = 0; i < count(); ++i)
        if (m_rows[i].repo.localPath == localPath)
            return i;
    return -1;
}

QSize RepoListView::sizeHint() const {
    return {300, kRowHeight * count()};
}

QRect RepoListView::iconRect(int index) const {
    const int top = index * kRowHeight;
    return {kStripWidth + 10, top + (kRowHeight - kIconSide) / 2, kIconSide, kIconSide};
}

QRect RepoListView::removeRect(int index) const {
    const int top = index * kRowHeight;
    return {viewport()->width() - kButtonSide - 2, top + (kRowHeight - kButtonSide) / 2, kButtonSide,
            kButtonSide};
}

void RepoListView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int index = at.y() / kRowHeight;
    if (event->button() == Qt::LeftButton && index >= 0 && index < count()) {
        if (iconRect(index).contains(at)) {
            emit iconClicked(index);
            return;
        }
        if (removeRect(index).contains(at)) {
            emit removeClicked(index);
            return;
        }
    }
    QListView::mouseReleaseEvent(event);
}

bool RepoListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = help->pos().y() / kRowHeight;
        if (index >= 0 && index < count()) {
            if (iconRect(index).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), QStringLiteral("Customize appearance"), viewport());
                return true;
            }
            if (removeRect(index).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), QStringLiteral("Remove"), viewport());
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

WarningRepoRow::WarningRepoRow(const MonitoredRepo& repo, const QString& owner, const QString& name,
                               const QString& webBase, QWidget* parent)
    : QWidget(parent)
    , m_repo(repo)
    , m_owner(new QLineEdit(owner))
    , m_name(new QLineEdit(name))
    , m_link(new QPushButton(QStringLiteral("Link")))
    , m_remove(makeRemoveButton(repo.localPath)) {
    setObjectName(repo.localPath);
    setAccessibleName(repo.localPath);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(new AccentStrip(palette::withOpacity(palette::color(ColorName::yellow), 0.6)));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(10, 0, 0, 0);
    column->setSpacing(8);
    line->addLayout(column, 1);

    auto* top = new QHBoxLayout;
    auto* warning = new QLabel;
    warning->setPixmap(symbols::tintedPixmap(QStringLiteral("exclamationmark.triangle.fill"), {16, 16},
                                             palette::color(ColorName::yellow), devicePixelRatioF()));
    top->addWidget(warning, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(
        styledLabel(QStringLiteral("No GitHub remote detected"), TextStyle::body, ColorName::yellow));
    titles->addWidget(styledLabel(repo.localPath, TextStyle::caption, ColorName::secondary));
    top->addLayout(titles, 1);
    top->addWidget(m_remove);
    column->addLayout(top);

    auto* fields = new QHBoxLayout;
    m_owner->setPlaceholderText(QStringLiteral("owner"));
    m_owner->setAccessibleName(QStringLiteral("owner"));
    m_owner->setMaximumWidth(120);
    m_name->setPlaceholderText(QStringLiteral("repo"));
    m_name->setAccessibleName(QStringLiteral("repo"));
    m_name->setMaximumWidth(120);
    m_link->setAccessibleName(m_link->text());
    fields->addWidget(m_owner);
    fields->addWidget(styledLabel(QStringLiteral("/"), TextStyle::body, ColorName::secondary));
    fields->addWidget(m_name);
    fields->addWidget(m_link);
    fields->addStretch(1);
    column->addLayout(fields);
    m_column = column;

    auto* tip = new SettingsLabel;
    tip->setTextFormat(Qt::RichText);
    tip->setFont(textstyle::font(TextStyle::caption2));
    setTextColor(tip, ColorName::tertiary);
    const QString command = QStringLiteral("git remote add origin %1/owner/repo.git").arg(webBase);
    tip->setText(QStringLiteral("Tip: run <code>%1</code> to add a remote").arg(command.toHtmlEscaped()));
    tip->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tip->setAccessibleName(QStringLiteral("Tip: run %1 to add a remote").arg(command));
    column->addWidget(tip);

    updateLinkButton();
    connect(m_owner, &QLineEdit::textEdited, this, [this](const QString& text) {
        updateLinkButton();
        emit ownerEdited(text);
    });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        updateLinkButton();
        emit nameEdited(text);
    });
    connect(m_link, &QPushButton::clicked, this, &WarningRepoRow::linkClicked);
    connect(m_remove, &QToolButton::clicked, this, &WarningRepoRow::removeClicked);
}

void WarningRepoRow::updateLinkButton() {
    m_link->setEnabled(!m_owner->text().isEmpty() && !m_name->text().isEmpty());
}

void WarningRepoRow::setRefusal(const QString& message) {
    if (!m_refusal) {
        if (message.isEmpty())
            return;
        // Made on the first refusal: most rows never show one.
        m_refusal = errorLabel(QString(), &m_refusalText);
        m_column->insertWidget(m_column->count() - 1, m_refusal);
    }
    m_refusalText->setText(message);
    m_refusal->setAccessibleName(message);
    m_refusal->setVisible(!message.isEmpty());
}

QString WarningRepoRow::refusal() const {
    return !m_refusal || m_refusal->isHidden() ? QString() : m_refusalText->text();
}

} // namespace quorvel
