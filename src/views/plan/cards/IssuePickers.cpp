#include "views/plan/cards/IssuePickers.h"

#include "github/GitHubService.h"
#include "model/DisplayText.h"
#include "views/common/Divider.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/plan/cards/IssueEditSession.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kWidth = 200;

} // namespace

PickerRow::PickerRow(const QString& text, const QString& symbolName, QWidget* parent)
    : QAbstractButton(parent)
    , m_text(isolatedLine(text))
    , m_symbol(symbolName) {
    setCheckable(true);
    setAccessibleName(text);
    // Long label and milestone names are shortened in the middle; the whole name is here.
    setToolTip(plainToolTip(text));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PickerRow::sizeHint() const {
    return {kWidth, fontMetrics().height() + 12};
}

void PickerRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    if (m_hovered || hasFocus())
        painter.fillRect(rect(), palette::withOpacity(palette::color(ColorName::primary, pal), 0.06));
    QRect content = rect().adjusted(12, 6, -12, -6);
    if (!m_symbol.isEmpty()) {
        const int side = fontMetrics().height() - 2;
        painter.drawPixmap(QRect(content.left(), content.center().y() - side / 2, side, side),
                           symbols::tintedPixmap(m_symbol, QSize(side, side),
                                                 palette::color(ColorName::primary, pal),
                                                 devicePixelRatioF()));
        content.setLeft(content.left() + side + 6);
    }
    const int checkSide = fontMetrics().height() - 2;
    painter.setPen(palette::color(ColorName::primary, pal));
    painter.drawText(content.adjusted(0, 0, -(checkSide + 6), 0), Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(m_text, Qt::ElideMiddle, content.width() - checkSide - 6));
    if (isChecked())
        painter.drawPixmap(
            QRect(content.right() - checkSide, content.center().y() - checkSide / 2, checkSide, checkSide),
            symbols::tintedPixmap(QStringLiteral("checkmark"), QSize(checkSide, checkSide),
                                  palette::color(ColorName::blue, pal), devicePixelRatioF()));
}

void PickerRow::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PickerRow::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

IssuePickerPopup::IssuePickerPopup(IssueEditSession* session, GitHubService* github,
                                   const QString& accessibleName, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_session(session)
    , m_github(github) {
    setAccessibleName(accessibleName);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(kWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 6, 0, 6);
    m_layout->setSpacing(0);
    if (session)
        connect(session, &IssueEditSession::workingCopyChanged, this, &IssuePickerPopup::refresh);
    if (github) {
        connect(github, &GitHubService::repoMilestonesChanged, this, &IssuePickerPopup::refresh);
        connect(github, &GitHubService::repoLabelsChanged, this, &IssuePickerPopup::refresh);
    }
}

void IssuePickerPopup::showBelow(QWidget* anchor) {
    refresh();
    adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - width(), anchor->height() + 4));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        if (at.y() + height() > area.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
    }
    move(at);
    show();
}

void IssuePickerPopup::refresh() {
    const QStringList keys = rowKeys();
    if (!m_built || keys != m_builtKeys) {
        clearRows();
        buildRows();
        m_builtKeys = keys;
        m_built = true;
        if (isVisible())
            adjustSize();
    }
    updateMarks();
}

void IssuePickerPopup::clearRows() {
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater(); // a row may be the one whose click led here
        }
        delete item;
    }
}

PickerRow* IssuePickerPopup::addRow(const QString& text, const QString& symbolName) {
    auto* row = new PickerRow(text, symbolName, this);
    m_layout->addWidget(row);
    return row;
}

void IssuePickerPopup::addDivider() {
    auto* divider = new Divider(this);
    divider->setContentsMargins(0, 3, 0, 3);
    m_layout->addWidget(divider);
}

void IssuePickerPopup::addEditRow(const QString& text) {
    PickerRow* row = addRow(text, QStringLiteral("pencil"));
    row->setCheckable(false);
    connect(row, &QAbstractButton::clicked, this, [this] {
        hide();
        emit editRequested();
    });
}

// ---- milestones ----

MilestonePicker::MilestonePicker(IssueEditSession* session, GitHubService* github, QWidget* parent)
    : IssuePickerPopup(session, github, QStringLiteral("Milestones"), parent) {}

namespace {

QList<GitHubIssue::Milestone> milestonesOf(GitHubService* github, IssueEditSession* session) {
    return github && session ? github->repoMilestones().value(session->repoFullName())
                             : QList<GitHubIssue::Milestone>();
}

QList<GitHubIssue::Label> labelsOf(GitHubService* github, IssueEditSession* session) {
    return github && session ? github->repoLabels().value(session->repoFullName())
                             : QList<GitHubIssue::Label>();
}

} // namespace

QStringList MilestonePicker::rowKeys() const {
    QStringList keys;
    for (const GitHubIssue::Milestone& m : milestonesOf(m_github, m_session))
        keys << QString::number(m.id) + QLatin1Char(':') + m.title;
    return keys;
}

void MilestonePicker::buildRows() {
    m_rows.clear();
    const auto pick = [this](std::optional<qint64> number) {
        if (m_session)
            m_session->chooseMilestone(number);
    };
    PickerRow* none = addRow(QStringLiteral("No Milestone"));
    connect(none, &QAbstractButton::clicked, this, [pick] { pick(std::nullopt); });
    m_rows.append({std::nullopt, none});
    addDivider();
    for (const GitHubIssue::Milestone& m : milestonesOf(m_github, m_session)) {
        PickerRow* row = addRow(m.title);
        const qint64 number = m.number;
        connect(row, &QAbstractButton::clicked, this, [pick, number] { pick(number); });
        m_rows.append({number, row});
    }
    addDivider();
    addEditRow(QStringLiteral("Edit Milestones…"));
}

void MilestonePicker::updateMarks() {
    const std::optional<qint64> chosen = m_session ? m_session->milestoneNumber() : std::nullopt;
    for (const auto& [number, row] : std::as_const(m_rows))
        row->setMarked(number == chosen);
}

// ---- labels ----

LabelPicker::LabelPicker(IssueEditSession* session, GitHubService* github, QWidget* parent)
    : IssuePickerPopup(session, github, QStringLiteral("Labels"), parent) {}

QStringList LabelPicker::rowKeys() const {
    QStringList keys;
    for (const GitHubIssue::Label& label : labelsOf(m_github, m_session))
        keys << label.name;
    if (m_session && !m_session->labelNames().isEmpty())
        keys << QStringLiteral("\n clear");
    return keys;
}

void LabelPicker::buildRows() {
    m_rows.clear();
    const QList<GitHubIssue::Label> labels = labelsOf(m_github, m_session);
    if (labels.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No Labels Available"), this);
        none->setTextFormat(Qt::PlainText);
        none->setFont(textstyle::font(TextStyle::callout));
        QPalette pal = none->palette();
        pal.setColor(QPalette::WindowText, palette::color(ColorName::secondary, pal));
        none->setPalette(pal);
        none->setContentsMargins(12, 6, 12, 6);
        m_layout->addWidget(none);
        return;
    }
    for (const GitHubIssue::Label& label : labels) {
        PickerRow* row = addRow(label.name);
        const QString name = label.name;
        connect(row, &QAbstractButton::clicked, this, [this, name] {
            if (m_session)
                m_session->toggleLabel(name);
        });
        m_rows.append({name, row});
    }
    if (m_session && !m_session->labelNames().isEmpty()) {
        addDivider();
        auto* clear = new QPushButton(QStringLiteral("Clear All"), this);
        clear->setAccessibleName(QStringLiteral("Clear All"));
        QPalette pal = clear->palette();
        pal.setColor(QPalette::ButtonText, palette::color(ColorName::red, pal));
        clear->setPalette(pal);
        auto* holder = new QWidget(this);
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(12, 6, 12, 6);
        holderLayout->addWidget(clear);
        holderLayout->addStretch();
        m_layout->addWidget(holder);
        connect(clear, &QPushButton::clicked, this, [this] {
            if (m_session)
                m_session->clearLabels();
        });
    }
    addDivider();
    addEditRow(QStringLiteral("Edit Labels…"));
}

void LabelPicker::updateMarks() {
    const QSet<QString> chosen = m_session ? m_session->labelNames() : QSet<QString>();
    for (const auto& [name, row] : std::as_const(m_rows))
        row->setMarked(chosen.contains(name));
}

} // namespace quorvel
