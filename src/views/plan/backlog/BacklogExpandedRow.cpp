#include "views/plan/backlog/BacklogExpandedRow.h"

#include "views/common/Palette.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/PlanRowPainting.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

AddCircleButton::AddCircleButton(const QString& issueTitle, QWidget* parent)
    : QAbstractButton(parent) {
    setAccessibleName(QStringLiteral("Add ") + issueTitle + QStringLiteral(" to plan"));
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void AddCircleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    planrow::paintAddCircle(painter, rect(), palette(), m_hovered || hasFocus());
}

void AddCircleButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AddCircleButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

BacklogExpandedRow::BacklogExpandedRow(IssueEditSession* session, const BacklogEntry& entry,
                                       PlanViewServices services, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_actions(std::move(actions)) {
    using namespace planrow;
    setAccessibleName(entry.issue.title);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kHorizontal, kExpandedVertical + kExpandedMargin, kHorizontal,
                              kExpandedVertical + kExpandedMargin + kRowGap);
    stack->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(kLeadingGap);
    m_addCircle = new AddCircleButton(entry.issue.title, this);
    connect(m_addCircle, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onAdd)
            m_actions.onAdd();
    });
    top->addWidget(m_addCircle, 0, Qt::AlignTop);
    m_title = inlineTitleField(this);
    m_title->installEventFilter(this);
    top->addWidget(m_title, 1);
    stack->addLayout(top);

    InlineIssueEditor::Options options;
    options.onAdd = [this] {
        if (m_actions.onAdd)
            m_actions.onAdd();
    };
    options.onCollapse = [this] {
        if (m_actions.onCollapse)
            m_actions.onCollapse();
    };
    m_editor = new InlineIssueEditor(session, std::move(services), options, this);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(kLeadingSide, 0, 0, 0);
    indented->addWidget(m_editor);
    stack->addLayout(indented);
    connect(m_editor, &InlineIssueEditor::heightChanged, this, &BacklogExpandedRow::heightChanged);

    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_session)
            m_session->editTitle(text);
    });
    if (session)
        connect(session, &IssueEditSession::workingCopyChanged, this, &BacklogExpandedRow::syncTitle);
    syncTitle();
}

void BacklogExpandedRow::syncTitle() {
    if (m_session && m_title->text() != m_session->title())
        m_title->setText(m_session->title());
}

bool BacklogExpandedRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_title && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_title->clearFocus();
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BacklogExpandedRow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit fieldsLeft();
}

void BacklogExpandedRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (m_actions.onCollapse)
            m_actions.onCollapse();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
