#include "views/settings/RepositoryRows.h"

#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/settings/SettingsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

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

RepoRow::RepoRow(const MonitoredRepo& repo, const QString& icon, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_repo(repo)
    , m_strip(new AccentStrip(color))
    , m_iconButton(new QToolButton)
    , m_remove(makeRemoveButton(repo.fullName())) {
    setObjectName(repo.localPath);
    setAccessibleName(repo.fullName());
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(m_strip);
    auto* content = new QHBoxLayout;
    content->setContentsMargins(10, 0, 0, 0);
    line->addLayout(content, 1);

    m_iconButton->setText(icon);
    m_iconButton->setFont(textstyle::font(TextStyle::title3));
    m_iconButton->setAutoRaise(true);
    m_iconButton->setToolTip(QStringLiteral("Customize appearance"));
    m_iconButton->setAccessibleName(QStringLiteral("Customize appearance"));
    m_iconButton->setAccessibleDescription(repo.fullName());
    content->addWidget(m_iconButton);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(styledLabel(repo.fullName()));
    column->addWidget(styledLabel(repo.localPath, TextStyle::caption, ColorName::secondary));
    if (!repo.linkMethodRaw.isEmpty())
        column->addWidget(styledLabel(QStringLiteral("Link method: ") + repo.linkMethodRaw,
                                      TextStyle::caption2, ColorName::tertiary));
    content->addLayout(column, 1);
    content->addWidget(m_remove);
    connect(m_iconButton, &QToolButton::clicked, this, &RepoRow::iconClicked);
    connect(m_remove, &QToolButton::clicked, this, &RepoRow::removeClicked);
}

WarningRepoRow::WarningRepoRow(const MonitoredRepo& repo, const QString& owner, const QString& name,
                               const QString& webBase, QWidget* parent)
    : QWidget(parent)
    , m_repo(repo)
    , m_owner(new QLineEdit(owner))
    , m_name(new QLineEdit(name))
    , m_link(new QPushButton(QStringLiteral("Link")))
    , m_remove(makeRemoveButton(repo.localPath)) {
    m_refusal = errorLabel(QString(), &m_refusalText);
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
    m_refusal->setVisible(false);
    column->addWidget(m_refusal);

    auto* tip = new QLabel;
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
    m_refusalText->setText(message);
    m_refusal->setAccessibleName(message);
    m_refusal->setVisible(!message.isEmpty());
}

QString WarningRepoRow::refusal() const {
    return m_refusal->isHidden() ? QString() : m_refusalText->text();
}

} // namespace quorvel
