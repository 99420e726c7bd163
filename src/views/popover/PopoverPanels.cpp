#include "views/popover/PopoverPanels.h"

#include "views/common/EmptyState.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel* panelLabel(const QString& text, TextStyle style, ColorName color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textstyle::font(style));
    label->setWordWrap(true);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, palette::color(color, colors));
    label->setPalette(colors);
    return label;
}

QPushButton* panelButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    return button;
}

} // namespace

PopoverPanel::PopoverPanel(QWidget* parent)
    : QFrame(parent) {
    setAutoFillBackground(false);
}

void PopoverPanel::addButtons(QVBoxLayout* layout, const QString& defaultText) {
    auto* row = new QHBoxLayout;
    auto* cancel = panelButton(QStringLiteral("Cancel"), this);
    m_default = panelButton(defaultText, this);
    m_default->setDefault(true);
    makeProminent(m_default);
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(m_default);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &PopoverPanel::finished);
    connect(m_default, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_default->isEnabled())
            accept();
    });
}

void PopoverPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit finished();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_default &&
        m_default->isEnabled()) {
        event->accept();
        accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void PopoverPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(card, palette().color(QPalette::Window));
    painter.setPen(QPen(palette::color(ColorName::separator, palette()), 1));
    painter.drawPath(card);
}

RenamePanel::RenamePanel(const AgentSession& session,
                         std::function<void(const AgentSession&, const QString&)> onRename, QWidget* parent)
    : PopoverPanel(parent)
    , m_session(session)
    , m_onRename(std::move(onRename)) {
    setObjectName(QStringLiteral("rename-session-panel"));
    setAccessibleName(QStringLiteral("Rename Session"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(
        panelLabel(QStringLiteral("Rename Session"), TextStyle::headline, ColorName::primary, this));
    layout->addWidget(panelLabel(
        QStringLiteral("Enter a custom name for this session. Leave empty to use the auto-generated title."),
        TextStyle::callout, ColorName::secondary, this));
    m_field = new QLineEdit(session.customName.value_or(QString()), this);
    m_field->setPlaceholderText(QStringLiteral("Session name"));
    m_field->setAccessibleName(QStringLiteral("Session name"));
    layout->addWidget(m_field);
    addButtons(layout, QStringLiteral("Rename"));
    setFocusProxy(m_field);
}

void RenamePanel::accept() {
    if (m_onRename)
        m_onRename(m_session, m_field->text());
    emit finished();
}

NewWorktreePanel::NewWorktreePanel(const std::optional<QString>& projectFolder,
                                   std::function<std::optional<QString>(const QString&)> create,
                                   QWidget* parent)
    : PopoverPanel(parent)
    , m_create(std::move(create))
    , m_error(nullptr) {
    setObjectName(QStringLiteral("new-worktree-panel"));
    setAccessibleName(QStringLiteral("New Worktree"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    auto* title = panelLabel(QStringLiteral("New Worktree"), TextStyle::headline, ColorName::primary, this);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    if (projectFolder) {
        auto* folder = panelLabel(*projectFolder, TextStyle::caption, ColorName::secondary, this);
        folder->setAlignment(Qt::AlignHCenter);
        folder->setObjectName(QStringLiteral("worktree-project"));
        layout->addWidget(folder);
    }
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Worktree name (e.g. feature-auth)"));
    m_field->setAccessibleName(QStringLiteral("Worktree name"));
    layout->addWidget(m_field);
    m_error = panelLabel(QString(), TextStyle::caption, ColorName::red, this);
    m_error->setObjectName(QStringLiteral("worktree-error"));
    m_error->hide();
    layout->addWidget(m_error);
    addButtons(layout, QStringLiteral("Create"));
    m_default->setEnabled(false);
    // Any name but an empty one; blanks are passed on as typed.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_default->setEnabled(!text.isEmpty());
        m_error->hide();
    });
    setFocusProxy(m_field);
}

void NewWorktreePanel::accept() {
    if (m_field->text().isEmpty())
        return;
    if (m_create) {
        if (const std::optional<QString> error = m_create(m_field->text())) {
            m_error->setText(*error);
            m_error->show();
            return;
        }
    }
    emit finished();
}

} // namespace quorvel
