#include "views/git/GitSheets.h"
#include "model/DisplayText.h"

#include "git/MergeError.h"
#include "views/common/EditorSheetParts.h"
#include "views/common/FocusFrame.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"
#include "views/git/GitWorkflowActions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The frame around a field draws its ground: the field itself paints none.
void transparentField(QWidget* field) {
    field->setStyleSheet(QStringLiteral("background: transparent;"));
}

} // namespace

// ---- commit and push ----

CommitAndPushSheet::CommitAndPushSheet(QWidget* parent, Preferences* preferences,
                                       const QString& defaultMessage, CommitOperation onCommitAndPush)
    : GitSheet(parent, QStringLiteral("Commit & Push"), preferences, QLatin1String(kCommitSkipKey),
               QStringLiteral("Always commit directly"), QStringLiteral("Commit & Push"))
    , m_message(new QLineEdit(this))
    , m_operation(std::move(onCommitAndPush)) {
    m_message->setText(defaultMessage);
    m_message->setCursorPosition(0);
    addField(editorparts::framedField(m_message, QStringLiteral("Commit message"), this));
    transparentField(m_message);
    static_cast<FocusFrame*>(m_message->parentWidget())->watchFocusOf(m_message);
    connect(m_message, &QLineEdit::textChanged, this, &CommitAndPushSheet::updateActionEnabled);
    connect(actionButton(), &QPushButton::clicked, this, &CommitAndPushSheet::submit);
    updateActionEnabled();
}

bool CommitAndPushSheet::canSubmit() const {
    return !m_message->text().trimmed().isEmpty();
}

void CommitAndPushSheet::submit() {
    const QString message = m_message->text().trimmed();
    CommitOperation operation = m_operation;
    auto cancellation = std::make_shared<ProcessCancellation>();
    QPointer<CommitAndPushSheet> self(this);
    const std::function<void(const QString&)> onStep = [self](const QString& step) {
        if (self)
            self->setProgress(step);
    };
    run([operation, message, onStep, cancellation] { return operation(message, onStep, cancellation); },
        cancellation);
}

void CommitAndPushSheet::showEvent(QShowEvent* event) {
    GitSheet::showEvent(event);
    m_message->setFocus();
}

// ---- pull request ----

CreatePRSheet::CreatePRSheet(QWidget* parent, Preferences* preferences, const QString& defaultTitle,
                             const QString& defaultBody, CreateOperation onCreatePR)
    : GitSheet(parent, QStringLiteral("Create Pull Request"), preferences, QLatin1String(kCreatePRSkipKey),
               QStringLiteral("Always create directly"), QStringLiteral("Create PR"))
    , m_title(new QLineEdit(this))
    , m_body(new QPlainTextEdit(this))
    , m_operation(std::move(onCreatePR)) {
    m_title->setText(defaultTitle);
    addField(editorparts::framedField(m_title, QStringLiteral("Title"), this));
    transparentField(m_title);
    static_cast<FocusFrame*>(m_title->parentWidget())->watchFocusOf(m_title);

    auto* block = new QWidget(this);
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(4);
    blockLayout->addWidget(editorparts::caption(QStringLiteral("Description"), block));
    auto* frame = new FocusFrame(8, block);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(8, 8, 8, 8);
    m_body->setParent(frame);
    m_body->setPlainText(defaultBody);
    m_body->setAccessibleName(QStringLiteral("Description"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->viewport()->setAutoFillBackground(false);
    m_body->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_body->setTabChangesFocus(true);
    m_body->setMinimumHeight(120);
    m_body->setMaximumHeight(240);
    frameLayout->addWidget(m_body);
    frame->watchFocusOf(m_body);
    blockLayout->addWidget(frame);
    addField(block);

    connect(m_title, &QLineEdit::textChanged, this, &CreatePRSheet::updateActionEnabled);
    connect(actionButton(), &QPushButton::clicked, this, &CreatePRSheet::submit);
    updateActionEnabled();
}

bool CreatePRSheet::canSubmit() const {
    return !m_title->text().trimmed().isEmpty();
}

void CreatePRSheet::submit() {
    const QString title = m_title->text().trimmed();
    const QString body = m_body->toPlainText();
    CreateOperation operation = m_operation;
    run([operation, title, body] { return operation(title, body); });
}

void CreatePRSheet::showEvent(QShowEvent* event) {
    GitSheet::showEvent(event);
    m_title->setFocus();
}

// ---- merge the default branch ----

MergeMainSheet::MergeMainSheet(QWidget* parent, Preferences* preferences, const QString& defaultBranch,
                               Operation onMerge, std::function<void()> onConflict)
    : GitSheet(parent, QStringLiteral("Merge ") + defaultBranch, preferences, QLatin1String(kMergeSkipKey),
               QStringLiteral("Always merge directly"), QStringLiteral("Merge"))
    , m_explanation(new QLabel(this))
    , m_operation(std::move(onMerge))
    , m_onConflict(std::move(onConflict)) {
    // The branch is outside text: escaped inside the one bold run.
    m_explanation->setTextFormat(Qt::RichText);
    m_explanation->setText(QStringLiteral("Fetch the latest changes from origin and merge <b>") +
                           isolatedLine(defaultBranch).toHtmlEscaped() +
                           QStringLiteral("</b> into your current branch."));
    m_explanation->setAccessibleName(QStringLiteral("Fetch the latest changes from origin and merge ") +
                                     defaultBranch + QStringLiteral(" into your current branch."));
    m_explanation->setWordWrap(true);
    m_explanation->setTextInteractionFlags(Qt::NoTextInteraction);
    m_explanation->setFont(textstyle::font(TextStyle::callout));
    QPalette colors = m_explanation->palette();
    colors.setColor(QPalette::WindowText, palette::color(ColorName::secondary, palette()));
    m_explanation->setPalette(colors);
    // Wrapped text in a fixed-width sheet: its height is set for the width it gets, as the
    // dialog's layout would otherwise give it one line.
    QFont bold = m_explanation->font();
    bold.setBold(true);
    const int textWidth = 420 - 2 * 20;
    m_explanation->setMinimumHeight(
        QFontMetrics(bold)
            .boundingRect(QRect(0, 0, textWidth, 0), Qt::TextWordWrap, m_explanation->accessibleName())
            .height() +
        2);
    addField(m_explanation);
    connect(actionButton(), &QPushButton::clicked, this, &MergeMainSheet::submit);
    updateActionEnabled();
}

void MergeMainSheet::submit() {
    run(m_operation);
}

bool MergeMainSheet::handleFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const MergeError& merge) {
        if (merge.kind() != MergeError::Kind::mergeConflict)
            return false;
    } catch (...) {
        return false;
    }
    // The sheet goes first; the conflict is told once it has.
    std::function<void()> onConflict = m_onConflict;
    done(QDialog::Rejected);
    if (onConflict)
        onConflict();
    return true;
}

} // namespace quorvel
