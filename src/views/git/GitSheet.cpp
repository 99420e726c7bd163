#include "views/git/GitSheet.h"

#include "git/MergeError.h"
#include "system/Preferences.h"
#include "system/StartTask.h"
#include "views/common/EditorSheetParts.h"
#include "views/common/ErrorDescription.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

GitSheet::GitSheet(QWidget* parent, const QString& heading, Preferences* preferences, const QString& skipKey,
                   const QString& toggleText, const QString& actionText)
    : Sheet(parent, heading) {
    setFixedWidth(420);
    addTitle(heading);

    m_toggle = new QCheckBox(toggleText, this);
    m_toggle->setAccessibleName(toggleText);
    m_toggle->setFont(textstyle::font(TextStyle::callout));
    m_toggle->setChecked(preferences->boolean(skipKey, false));
    QPointer<Preferences> store(preferences);
    connect(m_toggle, &QCheckBox::toggled, this, [store, skipKey](bool on) {
        if (store)
            store->setValue(skipKey, on);
    });
    addWidget(m_toggle);

    m_error = editorparts::errorLine(this);
    m_error->setObjectName(QStringLiteral("gitSheetError"));
    m_error->setAccessibleName(QStringLiteral("Error"));
    addWidget(m_error);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("gitSheetProgress"));
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    m_progress->setTextFormat(Qt::PlainText);
    m_progress->setWordWrap(true);
    m_progress->setFont(textstyle::font(TextStyle::callout));
    QPalette colors = m_progress->palette();
    colors.setColor(QPalette::WindowText, palette::color(ColorName::secondary, palette()));
    m_progress->setPalette(colors);
    m_progress->hide();
    addWidget(m_progress);

    // While a cancellable run goes on, Cancel stops it and the sheet closes once it has stopped;
    // otherwise Cancel dismisses the sheet.
    QPushButton* cancel = addCancelButton();
    disconnect(cancel, &QPushButton::clicked, this, &Sheet::dismiss);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_running && m_cancellation)
            cancelRun();
        else if (!m_running)
            dismiss();
    });
    addDefaultButton(actionText);
}

void GitSheet::setProgress(const QString& text) {
    if (!m_running)
        return;
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

void GitSheet::cancelRun() {
    if (m_cancellation->isCancelled())
        return;
    m_cancellation->cancel();
    m_progress->setText(QStringLiteral("Stopping…"));
    m_progress->show();
    cancelButton()->setEnabled(false);
}

std::optional<QString> GitSheet::errorMessage() const {
    if (m_error->isHidden())
        return std::nullopt;
    return m_error->text();
}

QString GitSheet::describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const MergeError& e) {
        return e.description();
    } catch (...) {
        return errorDescription(std::current_exception());
    }
}

void GitSheet::addField(QWidget* field) {
    contentLayout()->insertWidget(m_fieldInsertIndex++, field);
}

void GitSheet::updateActionEnabled() {
    actionButton()->setEnabled(!m_running && canSubmit());
}

void GitSheet::setRunning(bool running) {
    m_running = running;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_error && child != m_progress)
            child->setEnabled(!running);
    }
    if (running && m_cancellation)
        cancelButton()->setEnabled(true);
    if (!running) {
        m_cancellation.reset();
        m_progress->clear();
        m_progress->hide();
    }
    updateActionEnabled();
}

void GitSheet::run(Operation operation) {
    run(std::move(operation), CancellationHandle());
}

void GitSheet::run(Operation operation, CancellationHandle cancellation) {
    if (m_running || !canSubmit())
        return;
    m_cancellation = std::move(cancellation);
    setRunning(true);
    editorparts::showError(m_error, std::nullopt);
    startTask(this, "run the sheet's git operation", perform(QPointer<GitSheet>(this), std::move(operation)));
}

QCoro::Task<void> GitSheet::perform(QPointer<GitSheet> sheet, Operation operation) {
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    // The sheet may have gone meanwhile (its window closed); the operation still ran to its end.
    if (!sheet)
        co_return;
    if (!failure) {
        // The running flag stays set: the sheet is going away.
        sheet->done(QDialog::Accepted);
        co_return;
    }
    if (sheet->m_cancellation && sheet->m_cancellation->isCancelled()) {
        // Stopped at the user's word: nothing to report.
        sheet->done(QDialog::Rejected);
        co_return;
    }
    if (sheet->handleFailure(failure))
        co_return;
    editorparts::showError(sheet->m_error, describe(failure));
    sheet->setRunning(false);
}

} // namespace quorvel
