#include "views/git/GitSheet.h"

#include "git/MergeError.h"
#include "system/Preferences.h"
#include "views/common/EditorSheetParts.h"
#include "views/common/ErrorDescription.h"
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

    addCancelButton();
    addDefaultButton(actionText);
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
        if (child != m_error)
            child->setEnabled(!running);
    }
    updateActionEnabled();
}

void GitSheet::run(Operation operation) {
    if (m_running || !canSubmit())
        return;
    setRunning(true);
    editorparts::showError(m_error, std::nullopt);
    perform(QPointer<GitSheet>(this), std::move(operation));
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
    if (sheet->handleFailure(failure))
        co_return;
    editorparts::showError(sheet->m_error, describe(failure));
    sheet->setRunning(false);
}

} // namespace quorvel
