#include "views/common/WorkspaceTabsView.h"
#include "model/DisplayText.h"
#include "views/common/PlainText.h"

#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace quorvel {

namespace {

constexpr int kTabHorizontalPadding = 8;
constexpr int kTabVerticalPadding = 3;
constexpr int kDot = 5;
constexpr int kDotSpacing = 3;

QFont tabFont(bool selected) {
    return textstyle::font(TextStyle::caption2, selected ? QFont::DemiBold : QFont::Normal);
}

} // namespace

WorkspaceTab::WorkspaceTab(const Workspace& workspace, QWidget* parent)
    : QAbstractButton(parent)
    , m_id(workspace.id)
    , m_name(isolatedLine(workspace.name))
    , m_running(workspace.hasRunningSession()) {
    setCheckable(true);
    setAccessibleName(workspace.name);
    setToolTip(plainToolTip(workspace.name));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WorkspaceTab::setSelected(bool selected) {
    if (selected == isChecked())
        return;
    setChecked(selected);
    updateGeometry();
}

QString WorkspaceTab::shownName() const {
    return QFontMetrics(tabFont(isChecked())).elidedText(m_name, Qt::ElideRight, kMaximumNameWidth);
}

QSize WorkspaceTab::sizeHint() const {
    const QFontMetrics metrics(tabFont(isChecked()));
    int width = metrics.horizontalAdvance(shownName()) + 2 * kTabHorizontalPadding;
    if (m_running)
        width += kDot + kDotSpacing;
    return {width, metrics.height() + 2 * kTabVerticalPadding};
}

void WorkspaceTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const bool selected = isChecked();
    const QColor accent = palette::color(ColorName::accent, colors);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected || hasFocus()) {
        QPainterPath capsule;
        capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
        if (selected)
            painter.fillPath(capsule, palette::withOpacity(accent, 0.2));
        if (hasFocus()) {
            painter.setPen(QPen(accent, 1));
            painter.drawPath(capsule);
        }
    }
    int x = kTabHorizontalPadding;
    if (m_running) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::color(ColorName::green, colors));
        painter.drawEllipse(QRectF(x, (height() - kDot) / 2.0, kDot, kDot));
        x += kDot + kDotSpacing;
    }
    painter.setFont(tabFont(selected));
    painter.setPen(selected ? accent : palette::color(ColorName::secondary, colors));
    painter.drawText(QRect(x, 0, width() - x - kTabHorizontalPadding, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownName());
}

WorkspaceTabsView::WorkspaceTabsView(QWidget* parent)
    : QScrollArea(parent)
    , m_strip(new QWidget)
    , m_layout(new QHBoxLayout(m_strip)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Workspaces"));
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
    m_strip->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(m_strip);
}

void WorkspaceTabsView::setWorkspaces(const QList<Workspace>& workspaces) {
    QList<std::tuple<QString, QString, bool>> shown;
    for (const Workspace& w : workspaces)
        shown.append({w.id, w.name, w.hasRunningSession()});
    // Sessions change all the time; the tabs only when what they show does.
    if (shown == m_shown)
        return;
    m_shown = shown;
    qDeleteAll(m_tabs);
    m_tabs.clear();
    for (const Workspace& w : workspaces) {
        auto* tab = new WorkspaceTab(w, m_strip);
        tab->setSelected(w.id == m_selectedID);
        connect(tab, &QAbstractButton::clicked, this, [this, id = w.id] {
            if (id == m_selectedID)
                return;
            setSelectedWorkspaceID(id);
            emit selectedWorkspaceIDChanged(id);
        });
        m_layout->insertWidget(m_layout->count() - 1, tab);
        m_tabs.append(tab);
    }
    updateGeometry();
}

void WorkspaceTabsView::setSelectedWorkspaceID(const QString& id) {
    m_selectedID = id;
    for (WorkspaceTab* tab : m_tabs)
        tab->setSelected(tab->workspaceID() == id);
}

QSize WorkspaceTabsView::sizeHint() const {
    return {m_strip->sizeHint().width(), m_strip->sizeHint().height()};
}

QSize WorkspaceTabsView::minimumSizeHint() const {
    return {0, m_strip->sizeHint().height()};
}

} // namespace quorvel
