#include "views/plan/cards/InlineIssueEditor.h"

#include "github/GitHubService.h"
#include "model/ProjectColorResolver.h"
#include "views/common/Badge.h"
#include "views/common/EditLabelsSheet.h"
#include "views/common/EditMilestonesSheet.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/IssuePickers.h"
#include "views/plan/cards/PlanCardLogic.h"
#include "views/plan/cards/PlanItemActionButton.h"
#include "views/plan/cards/PlanRowPainting.h"
#include "views/plan/cards/RepoSheetOperations.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quorvel {

// The info line: repository, number, labels, milestone and the sync warning, painted.
IssueInfoLine::IssueInfoLine(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize IssueInfoLine::sizeHint() const {
    return {120, planrow::metadataHeight()};
}

void IssueInfoLine::setMetadata(const planrow::Metadata& metadata, bool warning) {
    m_metadata = metadata;
    m_warning = warning;
    // The warning's help text is the line's while it shows.
    setToolTip(warning ? QStringLiteral("Failed to sync changes to GitHub") : QString());
    QStringList words{metadata.projectName, QLatin1Char('#') + QString::number(metadata.number)};
    for (const GitHubIssue::Label& label : metadata.labels)
        words << label.name;
    if (metadata.milestone)
        words << *metadata.milestone;
    if (warning)
        words << QStringLiteral("Failed to sync changes to GitHub");
    setAccessibleName(words.join(QStringLiteral(" · ")));
    update();
}

void IssueInfoLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int side = QFontMetrics(planrow::captionFont()).height() + 1;
    QRect area = rect();
    if (m_warning)
        area.setRight(area.right() - side - 4);
    // The warning follows the line, where the eye is.
    const int end = planrow::paintMetadata(painter, area, palette(), m_metadata);
    if (!m_warning)
        return;
    // A filled orange triangle with an exclamation mark, drawn: the themes' warning icons are
    // coloured pictures that do not read at caption size.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(end + 0.5, (height() - side) / 2.0 + 0.5, side - 1, side - 1);
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.fillPath(triangle, palette::color(ColorName::orange, palette()));
    painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    const qreal x = box.center().x();
    painter.drawLine(QPointF(x, box.top() + box.height() * 0.38),
                     QPointF(x, box.top() + box.height() * 0.68));
    painter.drawPoint(QPointF(x, box.top() + box.height() * 0.84));
}

QLineEdit* inlineTitleField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(QStringLiteral("Title"));
    field->setPlaceholderText(QStringLiteral("Title"));
    field->setFrame(false);
    QFont bold = planrow::titleFont();
    bold.setBold(true);
    field->setFont(bold);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(pal);
    return field;
}

InlineIssueEditor::InlineIssueEditor(IssueEditSession* session, PlanViewServices services, Options options,
                                     QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_services(std::move(services))
    , m_options(std::move(options)) {
    setAccessibleName(QStringLiteral("Issue editor"));
    setFocusPolicy(Qt::ClickFocus);
    const QList<MonitoredRepo> repos =
        m_services.fetchRepos ? m_services.fetchRepos() : QList<MonitoredRepo>();
    m_repoColor = ProjectColorResolver::color(session ? session->repoFullName() : QString(), repos);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 6, 0, 4);
    stack->setSpacing(10);

    m_notes = new QPlainTextEdit(this);
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    m_notes->setPlaceholderText(QStringLiteral("Add notes..."));
    m_notes->setFont(textstyle::font(TextStyle::callout));
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setTabChangesFocus(true);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        QPalette pal = m_notes->palette();
        pal.setColor(QPalette::Text, palette::color(ColorName::secondary, pal));
        pal.setColor(QPalette::Base, palette::withOpacity(palette::color(ColorName::primary, pal), 0.03));
        m_notes->setPalette(pal);
    }
    m_notes->installEventFilter(this);
    stack->addWidget(m_notes);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_applying && m_session)
            m_session->editBody(m_notes->toPlainText());
    });
    connect(m_notes->document(), &QTextDocument::contentsChanged, this,
            &InlineIssueEditor::updateNotesHeight);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_infoLine = new IssueInfoLine(this);
    row->addWidget(m_infoLine, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    const auto addButton = [&](const QString& label, const QString& symbol, auto handler) {
        auto* button = new PlanItemActionButton(label, symbol, this);
        connect(button, &QAbstractButton::clicked, this, handler);
        buttons->addWidget(button);
        m_buttons.append(button);
        return button;
    };
    if (m_options.onAdd)
        addButton(QStringLiteral("Add to plan"), QStringLiteral("plus.circle"), [this] {
            if (m_options.onAdd)
                m_options.onAdd();
        });
    addButton(QStringLiteral("Open in GitHub"), QStringLiteral("arrow.up.right"), [this] { openInGitHub(); });
    addButton(QStringLiteral("Copy description"), QStringLiteral("doc.on.doc"),
              [this] { copyDescription(); });
    addButton(QStringLiteral("Set milestone"), QStringLiteral("signpost.right"),
              [this] { toggleMilestonePicker(); });
    addButton(QStringLiteral("Set labels"), QStringLiteral("tag"), [this] { toggleLabelPicker(); });
    row->addLayout(buttons);
    stack->addLayout(row);

    GitHubService* github = m_services.github;
    m_milestonePicker = new MilestonePicker(session, github, this);
    m_labelPicker = new LabelPicker(session, github, this);
    connect(m_milestonePicker, &IssuePickerPopup::editRequested, this,
            &InlineIssueEditor::openMilestoneSheet);
    connect(m_labelPicker, &IssuePickerPopup::editRequested, this, &InlineIssueEditor::openLabelSheet);

    if (session) {
        connect(session, &IssueEditSession::workingCopyChanged, this, &InlineIssueEditor::syncFromSession);
        connect(session, &IssueEditSession::issueKnownChanged, this, &InlineIssueEditor::syncFromSession);
        connect(session, &IssueEditSession::syncErrorChanged, this, &InlineIssueEditor::rebuildInfo);
    }
    syncFromSession();
    updateNotesHeight();
}

InlineIssueEditor::~InlineIssueEditor() = default;

PlanItemActionButton* InlineIssueEditor::button(const QString& label) const {
    for (PlanItemActionButton* b : m_buttons)
        if (b->label() == label)
            return b;
    return nullptr;
}

void InlineIssueEditor::followInTabOrder(QWidget* previous) {
    QWidget::setTabOrder(previous, m_notes);
    previous = m_notes;
    for (PlanItemActionButton* b : std::as_const(m_buttons)) {
        QWidget::setTabOrder(previous, b);
        previous = b;
    }
}

bool InlineIssueEditor::isWarningShown() const {
    return m_infoLine->showsWarning();
}
QStringList InlineIssueEditor::shownLabelNames() const {
    return m_shownLabels;
}
std::optional<QString> InlineIssueEditor::shownMilestoneTitle() const {
    return m_shownMilestone;
}

void InlineIssueEditor::syncFromSession() {
    if (!m_session)
        return;
    const bool known = m_session->isIssueKnown();
    // Notes and pickers stay read-only while the issue is in neither cache: nothing of it is known.
    m_notes->setReadOnly(!known);
    if (auto* b = button(QStringLiteral("Set milestone")))
        b->setEnabled(known);
    if (auto* b = button(QStringLiteral("Set labels")))
        b->setEnabled(known);
    if (m_notes->toPlainText() != m_session->body()) {
        m_applying = true;
        m_notes->setPlainText(m_session->body());
        m_notes->moveCursor(QTextCursor::End);
        m_applying = false;
    }
    rebuildInfo();
}

void InlineIssueEditor::rebuildInfo() {
    if (!m_session)
        return;
    planrow::Metadata metadata;
    metadata.projectName = cardProjectDisplayName(m_session->repoFullName());
    metadata.projectColor = m_repoColor;
    metadata.number = m_session->issueNumber();
    const std::optional<GitHubIssue>& issue = m_session->issue();
    if (issue && !issue->labels.isEmpty())
        metadata.labels = issue->labels;
    else if (m_options.labelSnapshots)
        for (const PlanItem::LabelSnapshot& snapshot : *m_options.labelSnapshots)
            metadata.labels.append(GitHubIssue::Label{snapshot.id, snapshot.name, snapshot.color});
    if (issue && issue->milestone)
        metadata.milestone = issue->milestone->title;
    m_shownLabels.clear();
    for (const GitHubIssue::Label& label : std::as_const(metadata.labels))
        m_shownLabels.append(label.name);
    m_shownMilestone = metadata.milestone;
    m_infoLine->setMetadata(metadata, m_session->syncError());
}

void InlineIssueEditor::updateNotesHeight() {
    // Three to ten lines, at least 60 high; longer notes scroll.
    const int lines = std::clamp(int(m_notes->document()->size().height()), 3, 10);
    const int height = std::max(60, lines * m_notes->fontMetrics().lineSpacing() +
                                        2 * int(m_notes->document()->documentMargin()) + 4);
    if (m_notes->height() != height || m_notes->minimumHeight() != height) {
        m_notes->setFixedHeight(height);
        emit heightChanged();
    }
}

void InlineIssueEditor::toggleMilestonePicker() {
    if (m_milestonePicker->isVisible())
        m_milestonePicker->hide();
    else if (auto* b = button(QStringLiteral("Set milestone")))
        m_milestonePicker->showBelow(b);
}

void InlineIssueEditor::toggleLabelPicker() {
    if (m_labelPicker->isVisible())
        m_labelPicker->hide();
    else if (auto* b = button(QStringLiteral("Set labels")))
        m_labelPicker->showBelow(b);
}

void InlineIssueEditor::openMilestoneSheet() {
    if (!m_session || !m_services.github)
        return;
    EditMilestonesSheet::Operations ops =
        planMilestoneOperations(m_services.github, m_session->repoFullName());
    QPointer<IssueEditSession> session(m_session);
    ops.onCreated = [session](const GitHubIssue::Milestone& milestone) {
        if (session)
            session->milestoneCreated(milestone.number);
    };
    auto* sheet = new EditMilestonesSheet(
        window(), m_services.github->repoMilestones().value(m_session->repoFullName()), ops);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->present();
}

void InlineIssueEditor::openLabelSheet() {
    if (!m_session || !m_services.github)
        return;
    EditLabelsSheet::Operations ops = planLabelOperations(m_services.github, m_session->repoFullName());
    QPointer<IssueEditSession> session(m_session);
    ops.onCreated = [session](const GitHubIssue::Label& label) {
        if (session)
            session->labelCreated(label.name);
    };
    ops.onUpdated = [session](const QString& previousName, const GitHubIssue::Label& label) {
        if (session)
            session->labelRenamed(previousName, label.name);
    };
    ops.onDeleted = [session](const QString& name) {
        if (session)
            session->labelDeleted(name);
    };
    auto* sheet =
        new EditLabelsSheet(window(), m_services.github->repoLabels().value(m_session->repoFullName()), ops);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->present();
}

void InlineIssueEditor::copyDescription() {
    if (!m_session)
        return;
    if (const auto text = copyableDescription(m_session->issue()))
        m_services.copyWithToast(*text);
}

void InlineIssueEditor::openInGitHub() {
    if (m_session)
        m_services.openIssue(m_session->repoFullName(), m_session->issueNumber());
}

bool InlineIssueEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_notes && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The first Escape only leaves the notes; the next one closes the editor.
        m_notes->clearFocus();
        if (parentWidget())
            parentWidget()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InlineIssueEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (m_options.onCollapse)
            m_options.onCollapse();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
