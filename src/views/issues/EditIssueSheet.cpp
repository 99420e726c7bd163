#include "views/issues/EditIssueSheet.h"
#include "views/common/ChecklistMenu.h"
#include "views/common/LabelColor.h"

#include "github/GitHubError.h"
#include "system/Preferences.h"
#include "system/StartTask.h"
#include "views/common/Badge.h"
#include "views/common/DirectionControls.h"
#include "views/common/FlowLayout.h"
#include "views/common/FocusFrame.h"
#include "views/common/MenuArrowStyle.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/issues/MilestoneMenu.h"
#include "views/issues/PaintedControls.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(textstyle::font(TextStyle::subheadline));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::color(ColorName::secondary));
    label->setPalette(p);
    return label;
}

// A menu's title reads grey while nothing is chosen ("None").
void showChosen(QToolButton* button, bool chosen) {
    QPalette colors = button->palette();
    colors.setColor(QPalette::Active, QPalette::ButtonText,
                    palette::color(chosen ? ColorName::primary : ColorName::secondary, colors));
    colors.setColor(QPalette::Inactive, QPalette::ButtonText,
                    colors.color(QPalette::Active, QPalette::ButtonText));
    button->setPalette(colors);
}

QToolButton* menuButton(const QString& accessibleName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAccessibleName(accessibleName);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMenu(new QMenu(button));
    drawMenuArrowAtEnd(button);
    return button;
}

} // namespace

EditIssueSheet::EditIssueSheet(QWidget* parent, Inputs inputs, Preferences* preferences)
    : Sheet(parent, inputs.issue ? QStringLiteral("Edit Issue") : QStringLiteral("New Issue"))
    , m_inputs(std::move(inputs))
    , m_preferences(preferences) {
    setFixedWidth(420);
    if (m_inputs.issue) {
        m_draft = draftFromIssue(*m_inputs.issue);
        const QString repo; // edit mode: the presenter's lists, whatever the name
        if (m_inputs.labelsForRepo)
            m_labels.labels = m_inputs.labelsForRepo(repo);
        if (m_inputs.milestonesForRepo)
            m_milestones = m_inputs.milestonesForRepo(repo);
        m_labels.selected = m_draft.labelNames;
    }
    addTitle(m_inputs.issue ? QStringLiteral("Edit Issue #") + QString::number(m_inputs.issue->number)
                            : QStringLiteral("New Issue"));

    m_form = new QWidget(this);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(16);
    if (!m_inputs.issue) {
        auto* section = new QVBoxLayout;
        section->setSpacing(4);
        section->addWidget(sectionTitle(QStringLiteral("Project"), m_form));
        m_projectPicker = new QComboBox(m_form);
        m_projectPicker->setAccessibleName(QStringLiteral("Project"));
        m_projectPicker->addItem(QStringLiteral("Select project…"));
        for (const auto& [display, full] : m_inputs.availableRepos)
            m_projectPicker->addItem(display, full);
        connect(m_projectPicker, &QComboBox::activated, this, [this](int index) {
            const QVariant data = m_projectPicker->itemData(index);
            setSelectedRepoFullName(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
        });
        section->addWidget(m_projectPicker);
        form->addLayout(section);
    }
    m_title = new QLineEdit(m_draft.title, m_form);
    m_title->setPlaceholderText(QStringLiteral("Title"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.title = text;
        refresh();
    });
    form->addWidget(FocusFrame::around(m_title, 6, m_form));
    form->addWidget(directionControlsCaption(m_title, m_form));

    auto* description = new QVBoxLayout;
    description->setSpacing(4);
    description->addWidget(sectionTitle(QStringLiteral("Description"), m_form));
    m_body = new QPlainTextEdit(m_form);
    m_body->setPlainText(m_draft.body);
    m_body->setAccessibleName(QStringLiteral("Description"));
    // Tab moves on to the next control, so the keyboard is never held in the field.
    m_body->setTabChangesFocus(true);
    m_body->setMinimumHeight(120);
    m_body->setMaximumHeight(240);
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        m_draft.body = m_body->toPlainText();
        refresh();
    });
    description->addWidget(FocusFrame::around(m_body, 2, m_form));
    form->addLayout(description);

    auto* milestoneSection = new QVBoxLayout;
    milestoneSection->setSpacing(4);
    milestoneSection->addWidget(sectionTitle(QStringLiteral("Milestone"), m_form));
    m_milestoneButton = menuButton(QStringLiteral("Milestone"), m_form);
    m_milestoneButton->setIcon(secondaryIcon(QStringLiteral("flag")));
    milestoneSection->addWidget(m_milestoneButton);
    form->addLayout(milestoneSection);

    auto* labelsSection = new QVBoxLayout;
    labelsSection->setSpacing(4);
    labelsSection->addWidget(sectionTitle(QStringLiteral("Labels"), m_form));
    m_labelsButton = menuButton(QStringLiteral("Labels"), m_form);
    // Labels are picked several at a time: the menu stays open, and is rebuilt once it closes.
    m_labelsButton->menu()->deleteLater();
    m_labelsButton->setMenu(new ChecklistMenu(m_labelsButton));
    connect(m_labelsButton->menu(), &QMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(this, &EditIssueSheet::rebuildLabelsMenu, Qt::QueuedConnection);
    });
    m_labelsButton->setIcon(secondaryIcon(QStringLiteral("tag")));
    labelsSection->addWidget(m_labelsButton);
    m_badgeRow = new QWidget(m_form);
    new FlowLayout(m_badgeRow, 4);
    labelsSection->addWidget(m_badgeRow);
    form->addLayout(labelsSection);

    m_error = plainLabel(QString(), m_form);
    m_error->setObjectName(QStringLiteral("issueSheetError"));
    m_error->setWordWrap(true);
    m_error->setFont(textstyle::font(TextStyle::caption));
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, palette::color(ColorName::red));
    m_error->setPalette(errorPalette);
    m_error->hide();
    form->addWidget(m_error);
    addWidget(m_form);

    addCancelButton();
    QPushButton* confirm =
        addDefaultButton(m_inputs.issue ? QStringLiteral("Save") : QStringLiteral("Create"));
    connect(confirm, &QPushButton::clicked, this, &EditIssueSheet::saveIssue);

    if (!m_inputs.issue) {
        // The repository of the last created issue when it is still offered, else the first.
        const QString stored =
            m_preferences ? m_preferences->value(QString::fromLatin1(kQuickCreateLastRepoKey)).toString()
                          : QString();
        std::optional<QString> initial;
        for (const auto& entry : m_inputs.availableRepos)
            if (!stored.isEmpty() && entry.second == stored)
                initial = stored;
        if (!initial && !m_inputs.availableRepos.isEmpty())
            initial = m_inputs.availableRepos.first().second;
        setSelectedRepoFullName(initial);
    }
    refresh();
}

void EditIssueSheet::setSelectedRepoFullName(const std::optional<QString>& repo) {
    if (!m_inputs.issue && repo != m_selectedRepo) {
        m_selectedRepo = repo;
        if (repo) {
            m_labels.labels =
                m_inputs.labelsForRepo ? m_inputs.labelsForRepo(*repo) : QList<GitHubIssue::Label>();
            m_milestones = m_inputs.milestonesForRepo ? m_inputs.milestonesForRepo(*repo)
                                                      : QList<GitHubIssue::Milestone>();
            m_labels.selected.clear();
            m_draft.labelNames.clear();
            m_draft.milestoneNumber.reset();
        }
    }
    if (m_projectPicker) {
        int index = 0;
        for (int i = 1; i < m_projectPicker->count(); ++i)
            if (m_selectedRepo && m_projectPicker->itemData(i).toString() == *m_selectedRepo)
                index = i;
        m_projectPicker->setCurrentIndex(index);
    }
    refresh();
}

void EditIssueSheet::setMilestone(const std::optional<qint64>& number) {
    m_draft.milestoneNumber = number;
    refresh();
}

void EditIssueSheet::toggleLabel(const QString& name) {
    if (!m_labels.selected.remove(name))
        m_labels.selected.insert(name);
    m_draft.labelNames = m_labels.selected;
    refresh();
}

bool EditIssueSheet::isSaveDisabled() const {
    if (m_draft.title.trimmed().isEmpty() || m_isSaving)
        return true;
    if (!m_inputs.issue)
        return !m_selectedRepo.has_value() ||
               m_unconfirmedCreate ==
                   std::optional<QPair<QString, QString>>({*m_selectedRepo, m_draft.title.trimmed()});
    return !draftHasChanges(m_draft, *m_inputs.issue);
}

void EditIssueSheet::refresh() {
    if (defaultButton())
        defaultButton()->setEnabled(!isSaveDisabled());
    if (!m_inputs.issue)
        m_title->setEnabled(m_selectedRepo.has_value() && !m_isSaving);
    m_error->setText(m_errorMessage.value_or(QString()));
    m_error->setVisible(m_errorMessage.has_value());
    rebuildMilestoneMenu();
    rebuildLabelsMenu();
}

void EditIssueSheet::rebuildMilestoneMenu() {
    const std::optional<QString> title = chosenMilestoneTitle(m_milestones, m_draft.milestoneNumber);
    // A long title is shortened in the middle rather than widening the sheet.
    const QString shownTitle = title.value_or(QStringLiteral("None"));
    m_milestoneButton->setText(menuText(middleElided(
        shownTitle, m_milestoneButton->font(), m_milestoneButton->fontMetrics().averageCharWidth() * 30)));
    m_milestoneButton->setToolTip(title ? plainToolTip(*title) : QString());
    showChosen(m_milestoneButton, m_draft.milestoneNumber.has_value());
    fillMilestoneMenu(
        m_milestoneButton->menu(), QStringLiteral("No Milestone"), m_milestones, m_draft.milestoneNumber,
        this, [this](std::optional<qint64> number) { setMilestone(number); },
        m_inputs.milestoneOperations.onCreate ? std::function<void()>([this] { editMilestones(); })
                                              : std::function<void()>());
}

EditMilestonesSheet* EditIssueSheet::editMilestones() {
    if ((m_editor && m_editor->isVisible()) || !m_inputs.milestoneOperations.onCreate)
        return nullptr;
    EditMilestonesSheet::Operations ops = m_inputs.milestoneOperations;
    QPointer<EditIssueSheet> self(this);
    ops.onCreated = [self](const GitHubIssue::Milestone& milestone) {
        if (!self)
            return;
        mergeCreatedMilestone(self->m_milestones, self->m_draft.milestoneNumber, milestone, true);
        self->refresh();
    };
    // A deleted milestone leaves the menu and, when chosen, the choice: saving it would fail.
    ops.onDeleted = [self](qint64 number) {
        if (!self)
            return;
        self->m_milestones.removeIf([number](const GitHubIssue::Milestone& m) { return m.number == number; });
        if (self->m_draft.milestoneNumber == number)
            self->m_draft.milestoneNumber.reset();
        self->refresh();
    };
    auto* editor = new EditMilestonesSheet(this, m_milestones, std::move(ops));
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    editor->present();
    return editor;
}

EditLabelsSheet* EditIssueSheet::editLabels() {
    if ((m_editor && m_editor->isVisible()) || !m_inputs.labelOperations.onCreate)
        return nullptr;
    EditLabelsSheet::Operations ops = m_inputs.labelOperations;
    QPointer<EditIssueSheet> self(this);
    // The chosen names follow the editor's creations, renames and deletions.
    const auto merged = [self](auto merge) {
        if (!self)
            return;
        merge(self->m_labels);
        self->m_draft.labelNames = self->m_labels.selected;
        self->refresh();
    };
    ops.onCreated = [merged](const GitHubIssue::Label& label) {
        merged([&](LabelSelection& s) { mergeCreatedLabel(s, label); });
    };
    ops.onUpdated = [merged](const QString& previous, const GitHubIssue::Label& label) {
        merged([&](LabelSelection& s) { mergeUpdatedLabel(s, previous, label); });
    };
    ops.onDeleted = [merged](const QString& name) {
        merged([&](LabelSelection& s) { mergeDeletedLabel(s, name); });
    };
    auto* editor = new EditLabelsSheet(this, m_labels.labels, std::move(ops));
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    editor->present();
    return editor;
}

void EditIssueSheet::rebuildLabelsMenu() {
    m_labelsButton->setText(m_labels.selected.isEmpty()
                                ? QStringLiteral("None")
                                : QString::number(m_labels.selected.size()) + QStringLiteral(" selected"));
    showChosen(m_labelsButton, !m_labels.selected.isEmpty());
    QMenu* menu = m_labelsButton->menu();
    // Open, the menu keeps its items where they are (each shows its own check); it is rebuilt
    // when it closes.
    if (!menu->isVisible()) {
        menu->clear();
        if (m_labels.labels.isEmpty() && !m_inputs.labelOperations.onCreate) {
            menu->addAction(QStringLiteral("No Labels Available"))->setEnabled(false);
        } else {
            for (const GitHubIssue::Label& label : m_labels.labels) {
                const QString name = label.name;
                QAction* action = addNameAction(menu, name);
                action->setCheckable(true);
                action->setChecked(m_labels.selected.contains(name));
                action->setIcon(colorSwatchIcon(labelColorFromHex(label.color)));
                connect(action, &QAction::triggered, this, [this, name] { toggleLabel(name); });
            }
        }
        if (!m_labels.selected.isEmpty()) {
            menu->addSeparator();
            menu->addAction(QStringLiteral("Clear All"), this, [this] {
                m_labels.selected.clear();
                m_draft.labelNames.clear();
                refresh();
            });
        }
        if (m_inputs.labelOperations.onCreate) {
            menu->addSeparator();
            menu->addAction(secondaryIcon(QStringLiteral("pencil")), QStringLiteral("Edit Labels…"), this,
                            [this] { editLabels(); });
        }
    }
    // The chosen labels as badges.
    QLayout* flow = m_badgeRow->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto chosen = selectedLabelsSorted(m_labels.labels, m_labels.selected, m_inputs.issue);
    for (const GitHubIssue::Label& label : chosen)
        flow->addWidget(new Badge(labelBadge(label), m_badgeRow));
    m_badgeRow->setVisible(!chosen.isEmpty());
}

void EditIssueSheet::setSaving(bool saving) {
    m_isSaving = saving;
    m_form->setEnabled(!saving);
    if (cancelButton())
        cancelButton()->setEnabled(!saving);
    refresh();
}

void EditIssueSheet::saveIssue() {
    if (m_isSaving || m_draft.title.trimmed().isEmpty())
        return;
    if (!m_inputs.issue && !m_selectedRepo)
        return;
    if (m_inputs.issue && !draftHasChanges(m_draft, *m_inputs.issue))
        return;
    const IssueSaveArguments args = m_inputs.issue ? editSaveArguments(m_draft, *m_inputs.issue)
                                                   : createSaveArguments(m_draft, *m_selectedRepo);
    m_errorMessage.reset();
    setSaving(true);
    startTask(this, "save an issue", runSave(QPointer<EditIssueSheet>(this), args, m_inputs.onSave));
}

QCoro::Task<void> EditIssueSheet::runSave(QPointer<EditIssueSheet> sheet, IssueSaveArguments args,
                                          std::function<QCoro::Task<void>(IssueSaveArguments)> onSave) {
    std::optional<QString> failure;
    bool mayExist = false;
    try {
        if (onSave)
            co_await onSave(args);
    } catch (const UncertainCreateError& error) {
        failure = error.description();
        mayExist = true;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!sheet)
        co_return;
    if (failure) {
        if (mayExist && args.repoFullName)
            sheet->m_unconfirmedCreate.emplace(*args.repoFullName, args.title.value_or(QString()).trimmed());
        sheet->m_errorMessage = failure;
        sheet->setSaving(false);
        co_return;
    }
    if (!sheet->m_inputs.issue && sheet->m_preferences && args.repoFullName)
        sheet->m_preferences->setValue(QString::fromLatin1(kQuickCreateLastRepoKey), *args.repoFullName);
    emit sheet->saved();
    sheet->m_isSaving = false;
    sheet->dismiss();
}

void EditIssueSheet::keyPressEvent(QKeyEvent* event) {
    if (m_isSaving &&
        (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    Sheet::keyPressEvent(event);
}

} // namespace quorvel
