#include "views/git/BranchPicker.h"
#include "model/DisplayText.h"

#include "app/MenuBarViewModel.h"
#include "git/GitService.h"
#include "system/StartTask.h"
#include "views/common/Divider.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/git/GitPopover.h"
#include "views/git/GitToolbarLogic.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kHorizontalPadding = 12;
constexpr int kVerticalPadding = 4;
constexpr int kGap = 8;

QFont projectFont() {
    return textstyle::font(TextStyle::body, QFont::Bold);
}
QFont labelFont() {
    return textstyle::font(TextStyle::body);
}
QFont branchFont() {
    return textstyle::font(TextStyle::callout);
}
int symbolSize() {
    return QFontMetrics(textstyle::font(TextStyle::title3)).height();
}

void tint(QWidget* widget, ColorName name) {
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, palette::color(name, widget->palette()));
    colors.setColor(QPalette::ButtonText, palette::color(name, widget->palette()));
    widget->setPalette(colors);
}

} // namespace

BranchPicker::BranchPicker(MenuBarViewModel* coordinator, QWidget* parent)
    : QAbstractButton(parent)
    , m_coordinator(coordinator) {
    setObjectName(QStringLiteral("branchPicker"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &BranchPicker::openPopover);
}

BranchPicker::~BranchPicker() {
    delete m_popover;
}

QString BranchPicker::folderTitle() const {
    return QFileInfo(m_inputs.project.path).fileName().toUpper();
}

void BranchPicker::setInputs(const Inputs& inputs) {
    if (m_hasInputs && inputs == m_inputs)
        return;
    const bool newWorkingCopy = !m_hasInputs || inputs.workingCopyPath != m_inputs.workingCopyPath;
    m_inputs = inputs;
    m_hasInputs = true;
    const QString title = folderTitle();
    setToolTip(plainToolTip(inputs.currentBranch ? QStringLiteral("Switch branch") : title));
    QString name = title;
    if (inputs.workspaceLabel)
        name += QStringLiteral(" (") + *inputs.workspaceLabel + QLatin1Char(')');
    if (inputs.currentBranch)
        name += QStringLiteral(", ") + *inputs.currentBranch;
    setAccessibleName(name);
    setAccessibleDescription(inputs.currentBranch ? QStringLiteral("Switch branch") : QString());
    // A minimum, not only a hint: the toolbar keeps an item's old hint while it is hidden.
    setMinimumWidth(sizeHint().width());
    updateGeometry();
    update();
    if (newWorkingCopy)
        loadBranches();
    else if (m_popover)
        rebuildRows();
}

// ---- the item ----

QSize BranchPicker::sizeHint() const {
    const QFontMetrics project(projectFont());
    int first = project.horizontalAdvance(folderTitle());
    if (m_inputs.workspaceLabel)
        first += 4 + QFontMetrics(labelFont())
                         .horizontalAdvance(QLatin1Char('(') + *m_inputs.workspaceLabel + QLatin1Char(')'));
    // Always as tall as the title with its branch line, so the toolbar keeps its height whether
    // a branch is known or not.
    const QFontMetrics branch(branchFont());
    const int height = project.height() + 1 + branch.height();
    int width = first;
    if (m_inputs.currentBranch)
        width = std::max(width, std::min(branch.horizontalAdvance(*m_inputs.currentBranch), 240));
    // Two points of slack: eliding measures in fractions, the advances are rounded.
    return {2 * kHorizontalPadding + symbolSize() + kGap + width + 2,
            2 * kVerticalPadding + std::max(height, symbolSize())};
}

void BranchPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    paintAnchorGround(painter, *this, isPopoverPresented());
    const QColor secondary = palette::color(ColorName::secondary, colors);
    const int icon = symbolSize();
    const QRect iconRect(kHorizontalPadding, (height() - icon) / 2, icon, icon);
    painter.drawPixmap(iconRect, symbols::tintedPixmap(QStringLiteral("arrow.triangle.branch"),
                                                       QSize(icon, icon), secondary, devicePixelRatioF()));

    const int left = iconRect.right() + 1 + kGap;
    const int available = width() - left - kHorizontalPadding;
    const QFontMetrics project(projectFont());
    const QFontMetrics branch(branchFont());
    const int blockHeight = project.height() + (m_inputs.currentBranch ? 1 + branch.height() : 0);
    int y = (height() - blockHeight) / 2;
    painter.setFont(projectFont());
    painter.setPen(palette::color(ColorName::primary, colors));
    const QString title = project.elidedText(isolatedLine(folderTitle()), Qt::ElideRight, available);
    painter.drawText(QRect(left, y, available, project.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (m_inputs.workspaceLabel) {
        const int x = left + project.horizontalAdvance(title) + 4;
        painter.setFont(labelFont());
        painter.setPen(secondary);
        const QString label = QLatin1Char('(') + isolatedLine(*m_inputs.workspaceLabel) + QLatin1Char(')');
        painter.drawText(QRect(x, y, std::max(0, left + available - x), project.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(labelFont()).elidedText(label, Qt::ElideRight, left + available - x));
    }
    if (m_inputs.currentBranch) {
        y += project.height() + 1;
        painter.setFont(branchFont());
        painter.setPen(secondary);
        painter.drawText(QRect(left, y, available, branch.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         branch.elidedText(isolatedLine(*m_inputs.currentBranch), Qt::ElideRight, available));
    }
    paintAnchorFocus(painter, *this);
}

// ---- the popover ----

bool BranchPicker::isPopoverPresented() const {
    return m_popover && m_popover->isVisible();
}

void BranchPicker::openPopover() {
    if (!m_inputs.currentBranch || isPopoverPresented())
        return;
    setError(std::nullopt);
    buildPopover();
    rebuildRows();
    m_popover->showBelow();
    m_search->setFocus();
    // Branches made elsewhere since the last load (another action of the app, a terminal) are
    // listed too.
    loadBranches();
}

void BranchPicker::buildPopover() {
    if (m_popover)
        return;
    m_popover = new GitPopover(this);
    m_popover->setObjectName(QStringLiteral("branchPickerPopover"));
    m_popover->setFixedWidth(360);
    connect(m_popover, &GitPopover::closed, this, qOverload<>(&QWidget::update));
    auto* layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* scopes = new QWidget(m_popover);
    scopes->setAccessibleName(QStringLiteral("Branch scope"));
    auto* scopesLayout = new QHBoxLayout(scopes);
    scopesLayout->setContentsMargins(0, 0, 0, 0);
    scopesLayout->setSpacing(0);
    // The chosen segment in the accent colour, as a segmented control shows it.
    const QPalette colors = m_popover->palette();
    scopes->setStyleSheet(
        QStringLiteral(
            "QToolButton { border: 1px solid palette(mid); padding: 3px; background: palette(button); }"
            "QToolButton:checked { background: %1; color: %2; border-color: %1; }")
            .arg(palette::prominentFill(colors).name(), palette::prominentText(colors).name()));
    m_scopeGroup = new QButtonGroup(scopes);
    m_scopeGroup->setExclusive(true);
    for (BranchScope scope : {BranchScope::local, BranchScope::remote}) {
        auto* segment = new QToolButton(scopes);
        const QString title =
            scope == BranchScope::local ? QStringLiteral("Local") : QStringLiteral("Remote");
        segment->setText(title);
        segment->setAccessibleName(title);
        segment->setCheckable(true);
        segment->setChecked(scope == m_scope);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_scopeGroup->addButton(segment, int(scope));
        scopesLayout->addWidget(segment);
    }
    connect(m_scopeGroup, &QButtonGroup::idClicked, this, [this](int id) { setScope(BranchScope(id)); });
    layout->addWidget(scopes);

    m_search = new QLineEdit(m_popover);
    m_search->setPlaceholderText(QStringLiteral("Find branch"));
    m_search->setAccessibleName(QStringLiteral("Find branch"));
    symbols::enableClearButton(m_search, palette::color(ColorName::secondary, m_search->palette()));
    connect(m_search, &QLineEdit::textChanged, this, &BranchPicker::rebuildRows);
    m_search->installEventFilter(this);
    layout->addWidget(m_search);

    m_scroll = new QScrollArea(m_popover);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMaximumHeight(280);
    // Down reaches the rows; the area itself would be a Tab stop showing nothing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_rowsHost = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    m_scroll->setWidget(m_rowsHost);
    layout->addWidget(m_scroll);

    m_divider = new Divider(m_popover);
    layout->addWidget(m_divider);
    m_newRow = new QWidget(m_popover);
    auto* newLayout = new QHBoxLayout(m_newRow);
    newLayout->setContentsMargins(0, 0, 0, 0);
    newLayout->setSpacing(8);
    m_newName = new QLineEdit(m_newRow);
    m_newName->setPlaceholderText(QStringLiteral("New branch name"));
    m_newName->setAccessibleName(QStringLiteral("New branch name"));
    newLayout->addWidget(m_newName, 1);
    m_create = new QPushButton(QStringLiteral("Create && Checkout"), m_newRow);
    m_create->setAccessibleName(QStringLiteral("Create & Checkout"));
    m_create->setAutoDefault(false);
    newLayout->addWidget(m_create);
    connect(m_newName, &QLineEdit::textChanged, this, &BranchPicker::updateCreateEnabled);
    connect(m_newName, &QLineEdit::returnPressed, this, [this] {
        if (!m_switching && gittoolbar::canCreateBranch(m_newName->text(), m_local))
            createNewBranch();
    });
    connect(m_create, &QPushButton::clicked, this, &BranchPicker::createNewBranch);
    layout->addWidget(m_newRow);

    m_errorLabel = plainLabel(QString(), m_popover);
    m_errorLabel->setObjectName(QStringLiteral("branchActionError"));
    m_errorLabel->setAccessibleName(QStringLiteral("Error"));
    m_errorLabel->setFont(textstyle::font(TextStyle::caption));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setMaximumHeight(2 * QFontMetrics(m_errorLabel->font()).lineSpacing() + 2);
    tint(m_errorLabel, ColorName::red);
    m_errorLabel->setVisible(m_error.has_value());
    if (m_error)
        m_errorLabel->setText(*m_error);
    layout->addWidget(m_errorLabel);
    updateCreateEnabled();
}

void BranchPicker::setScope(BranchScope scope) {
    if (scope == m_scope)
        return;
    m_scope = scope;
    if (m_scopeGroup)
        m_scopeGroup->button(int(scope))->setChecked(true);
    if (m_search)
        m_search->clear();
    rebuildRows();
}

QList<QToolButton*> BranchPicker::rows() const {
    QList<QToolButton*> list;
    if (!m_rowsLayout)
        return list;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto* row = qobject_cast<QToolButton*>(m_rowsLayout->itemAt(i)->widget()))
            list << row;
    }
    return list;
}

void BranchPicker::rebuildRows() {
    if (!m_popover)
        return;
    const bool local = m_scope == BranchScope::local;
    m_divider->setVisible(local);
    m_newRow->setVisible(local);
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList names = gittoolbar::filterBranches(local ? m_local : m_remote, m_search->text());
    if (names.isEmpty()) {
        QLabel* empty = plainLabel(QStringLiteral("No matching branches"), m_rowsHost);
        empty->setObjectName(QStringLiteral("noMatchingBranches"));
        empty->setFont(textstyle::font(TextStyle::caption));
        empty->setContentsMargins(0, 8, 0, 8);
        tint(empty, ColorName::secondary);
        m_rowsLayout->addWidget(empty);
        empty->show();
    }
    const QFont rowFont = textstyle::monospaced(TextStyle::body);
    const int icon = QFontMetrics(rowFont).height();
    // The room for a name: the popover's width less its padding, the row's padding, symbol and
    // gap, and the scroll bar.
    const int textWidth =
        m_popover->width() - 2 * 12 - 2 * 4 - icon - 8 - m_scroll->verticalScrollBar()->sizeHint().width();
    // The row Return in the search would choose: the first that can be, once something is typed.
    bool highlightPending = !m_search->text().trimmed().isEmpty();
    const QColor highlight = palette::withOpacity(palette::color(ColorName::accent, palette()), 0.18);
    QWidget* previous = m_search;
    for (const QString& name : names) {
        auto* row = new QToolButton(m_rowsHost);
        const bool current = m_inputs.currentBranch && name == *m_inputs.currentBranch;
        row->setAccessibleName(name);
        row->setFont(rowFont);
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setAutoRaise(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setIconSize(QSize(icon, icon));
        const QString symbol =
            current ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("arrow.triangle.branch");
        const QColor tintColor =
            palette::color(current ? ColorName::accent : ColorName::secondary, palette());
        QIcon rowIcon = symbols::tintedIcon(symbol, tintColor);
        if (current) {
            // Always disabled, yet it names the branch the copy is on: drawn as if enabled.
            rowIcon.addPixmap(
                symbols::tintedPixmap(symbol, QSize(icon, icon), tintColor, devicePixelRatioF()),
                QIcon::Disabled);
            QPalette colors = row->palette();
            colors.setColor(QPalette::Disabled, QPalette::ButtonText,
                            palette::color(ColorName::primary, palette()));
            row->setPalette(colors);
        }
        row->setIcon(rowIcon);
        const bool highlighted = highlightPending && !current && !m_switching;
        highlightPending = highlightPending && !highlighted;
        row->setProperty("highlighted", highlighted);
        row->setFocusPolicy(Qt::StrongFocus);
        row->installEventFilter(this);
        row->setStyleSheet(
            QStringLiteral("QToolButton { text-align: left; padding: 5px 4px; border-radius: 4px; }"
                           "QToolButton:focus, QToolButton[highlighted=\"true\"] { background: %1; }")
                .arg(highlight.name(QColor::HexArgb)));
        // Tab goes from the search through the rows, then on to the new branch's name.
        QWidget::setTabOrder(previous, row);
        previous = row;
        // One line: a long name is shortened in the middle, whole in its tooltip.
        const QString shown = QFontMetrics(rowFont).elidedText(name, Qt::ElideMiddle, textWidth);
        row->setText(menuText(shown));
        if (shown != name)
            row->setToolTip(plainToolTip(name));
        row->setEnabled(!current && !m_switching);
        row->setProperty("currentBranch", current);
        connect(row, &QToolButton::clicked, this, [this, name] { switchBranch(name); });
        m_rowsLayout->addWidget(row);
        // Shown now, so the list's height below counts it.
        row->show();
    }
    QWidget::setTabOrder(previous, m_newName);
    m_rowsLayout->addStretch(1);
    m_rowsLayout->invalidate();
    m_rowsLayout->activate();
    const int content = m_rowsLayout->sizeHint().height();
    m_scroll->setFixedHeight(std::clamp(content, 1, 280));
    if (m_popover->isVisible())
        m_popover->adjustSize();
}

QList<QToolButton*> BranchPicker::choosableRows() const {
    QList<QToolButton*> choosable;
    for (QToolButton* row : rows())
        if (row->isEnabled())
            choosable << row;
    return choosable;
}

bool BranchPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_popover)
        return QAbstractButton::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QAbstractButton::eventFilter(watched, event);
    const QList<QToolButton*> choosable = choosableRows();
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_search) {
        if (key->key() == Qt::Key_Down && !choosable.isEmpty()) {
            choosable.first()->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (isReturn && !m_switching) {
            for (QToolButton* row : choosable) {
                if (row->property("highlighted").toBool()) {
                    row->click();
                    return true;
                }
            }
            // No branch by that name: offered as a new one.
            const QString typed = m_search->text().trimmed();
            if (m_scope == BranchScope::local && gittoolbar::canCreateBranch(typed, m_local)) {
                m_newName->setText(typed);
                m_newName->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
        return false;
    }
    auto* row = qobject_cast<QToolButton*>(watched);
    const qsizetype at = row ? choosable.indexOf(row) : -1;
    if (at >= 0 && isReturn) {
        row->click();
        return true;
    }
    if (at < 0 || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
        return QAbstractButton::eventFilter(watched, event);
    if (key->key() == Qt::Key_Up && at == 0)
        m_search->setFocus(Qt::BacktabFocusReason);
    else if (key->key() == Qt::Key_Up)
        choosable.at(at - 1)->setFocus(Qt::BacktabFocusReason);
    else if (at + 1 < choosable.size())
        choosable.at(at + 1)->setFocus(Qt::TabFocusReason);
    if (QWidget* focused = QApplication::focusWidget(); focused && m_rowsHost->isAncestorOf(focused))
        m_scroll->ensureWidgetVisible(focused);
    return true;
}

void BranchPicker::updateCreateEnabled() {
    if (m_create)
        m_create->setEnabled(!m_switching && gittoolbar::canCreateBranch(m_newName->text(), m_local));
}

void BranchPicker::setSwitching(bool switching) {
    m_switching = switching;
    for (QToolButton* row : rows())
        row->setEnabled(!switching && !row->property("currentBranch").toBool());
    updateCreateEnabled();
}

void BranchPicker::setError(const std::optional<QString>& error) {
    m_error = error;
    if (!m_errorLabel)
        return;
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
    if (m_popover && m_popover->isVisible())
        m_popover->adjustSize();
}

// ---- loading ----

void BranchPicker::loadBranches() {
    const quint64 generation = ++m_generation;
    const QString path = m_inputs.workingCopyPath;
    QPointer<BranchPicker> self(this);
    startTask(this, "list local branches", loadLocal(self, path, generation));
    startTask(this, "list remote branches", loadRemote(self, path, generation));
}

QCoro::Task<void> BranchPicker::loadLocal(QPointer<BranchPicker> self, QString path, quint64 generation) {
    const QStringList names = co_await GitService::localBranches(path, kMaxBranchCount);
    // A load for a working copy no longer shown never replaces the newer list.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_local = gittoolbar::localBranchList(names, self->m_inputs.currentBranch);
    self->rebuildRows();
    self->updateCreateEnabled();
    emit self->branchesLoaded();
}

QCoro::Task<void> BranchPicker::loadRemote(QPointer<BranchPicker> self, QString path, quint64 generation) {
    const QStringList names = co_await GitService::remoteBranches(path, kMaxBranchCount);
    if (!self || self->m_generation != generation)
        co_return;
    self->m_remote = names;
    self->rebuildRows();
    emit self->branchesLoaded();
}

// ---- switching and creating ----

void BranchPicker::switchBranch(const QString& name) {
    if (m_switching)
        return;
    startTask(this, "switch branch", performSwitch(QPointer<BranchPicker>(this), name, false));
}

void BranchPicker::createNewBranch() {
    if (m_switching || !m_newName)
        return;
    const QString name = m_newName->text().trimmed();
    if (name.isEmpty())
        return;
    startTask(this, "create a branch", performSwitch(QPointer<BranchPicker>(this), name, true));
}

QCoro::Task<void> BranchPicker::performSwitch(QPointer<BranchPicker> self, QString name, bool create) {
    self->setSwitching(true);
    self->setError(std::nullopt);
    // The switch runs in this working copy and is recorded for it, whatever is selected by the
    // time git returns.
    const QString path = self->m_inputs.workingCopyPath;
    const QString projectPath = self->m_inputs.project.path;
    QPointer<MenuBarViewModel> coordinator(self->m_coordinator);
    bool switched = false;
    try {
        if (create)
            co_await GitService::createBranch(name, path);
        else
            co_await GitService::checkoutBranch(name, path);
        switched = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (switched) {
        if (coordinator)
            coordinator->updateBranch(name, path, projectPath);
        const quint64 generation = self->m_generation;
        co_await loadLocal(self, path, generation);
        if (!self)
            co_return;
        if (self->m_search)
            self->m_search->clear();
        if (create && self->m_newName)
            self->m_newName->clear();
        if (self->m_popover)
            self->m_popover->close();
    } else {
        self->setError(create ? QStringLiteral("Could not create branch '") + name + QStringLiteral("'.")
                              : QStringLiteral("Could not switch to '") + name + QStringLiteral("'."));
    }
    QTimer::singleShot(0, self, [self] {
        if (self) {
            self->setSwitching(false);
            emit self->switchFinished();
        }
    });
}

} // namespace quorvel
