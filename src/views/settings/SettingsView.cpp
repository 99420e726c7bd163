#include "views/settings/SettingsView.h"

#include "app/MenuBarViewModel.h"
#include "views/common/EmptyState.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/settings/CalendarSettingsPane.h"
#include "views/settings/GeneralSettingsPane.h"
#include "views/settings/GitHubSettingsPane.h"
#include "views/settings/NotificationsSettingsPane.h"
#include "views/settings/SessionsSettingsPane.h"
#include "views/settings/SmallSettingsPanes.h"
#include "views/settings/UsageSettingsPane.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kCategoryRole = Qt::UserRole + 1;

} // namespace

SettingsView::SettingsView(SettingsEnvironment environment, QWidget* parent)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window)
    , m_environment(std::move(environment))
    , m_search(new QLineEdit)
    , m_list(new QListWidget)
    , m_noResults(new EmptyState(QStringLiteral("magnifyingglass"), QString(),
                                 QStringLiteral("Check the spelling or try a new search.")))
    , m_detailHost(new QWidget) {
    setObjectName(QLatin1String(kWindowId));
    setWindowTitle(QStringLiteral("Settings"));
    resize(kWidth, kHeight);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);

    auto* sidebar = new QWidget;
    m_sidebar = sidebar;
    sidebar->setAutoFillBackground(true);
    sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar->setMinimumWidth(200);
    sidebar->setMaximumWidth(260);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(10, 10, 10, 10);
    sidebarLayout->setSpacing(8);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    symbols::enableClearButton(m_search, palette::color(ColorName::secondary, m_search->palette()));
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    sidebarLayout->addWidget(m_search);
    auto* listArea = new QWidget;
    auto* stack = new QGridLayout(listArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_list->setAccessibleName(QStringLiteral("Settings categories"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize({18, 18});
    m_list->setSpacing(1);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->viewport()->setAutoFillBackground(false);
    stack->addWidget(m_list, 0, 0);
    m_noResults->setSize(EmptyState::Size::small);
    m_noResults->setObjectName(QStringLiteral("noSearchResults"));
    stack->addWidget(m_noResults, 0, 0, Qt::AlignCenter);
    sidebarLayout->addWidget(listArea, 1);

    auto* detailLayout = new QVBoxLayout(m_detailHost);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    splitter->addWidget(sidebar);
    splitter->addWidget(m_detailHost);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, kWidth - 230});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_search, &QLineEdit::textChanged, this, &SettingsView::applySearch);
    m_search->installEventFilter(this);
    // Escape and Ctrl+W close the window, as its close button does.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
        auto* shortcut = new QShortcut(keys, this, this, [this] {
            if (isWindow())
                close();
        });
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SettingsView::listSelectionChanged);
    applySearch();
    applyLook();
    showDetail();
}

void SettingsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyLook();
}

// The sidebar a shade apart from the detail, its symbols in the text colour, light or dark.
void SettingsView::applyLook() {
    QPalette sidebarPalette = palette();
    const QColor window = sidebarPalette.color(QPalette::Window);
    sidebarPalette.setColor(QPalette::Window,
                            palette::isDark(sidebarPalette) ? window.lighter(112) : window.darker(104));
    m_sidebar->setPalette(sidebarPalette);
    const QColor symbolColor = palette::color(ColorName::secondary, palette());
    m_searchIcon->setIcon(symbols::tintedIcon(QStringLiteral("magnifyingglass"), symbolColor));
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const auto category = static_cast<SettingsCategory>(item->data(kCategoryRole).toInt());
        item->setIcon(symbols::tintedIcon(symbolName(category), symbolColor));
    }
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down) &&
            !m_listed.isEmpty()) {
            openFirstResult();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::openFirstResult() {
    // The category already open stays when the search still lists it.
    const qsizetype row = m_selected && m_listed.contains(*m_selected) ? m_listed.indexOf(*m_selected) : 0;
    m_list->setCurrentRow(int(row), QItemSelectionModel::ClearAndSelect);
    m_list->setFocus(Qt::TabFocusReason);
}

QString SettingsView::searchText() const {
    return m_search->text();
}

void SettingsView::applySearch() {
    m_listed = filteredSettingsCategories(m_search->text());
    m_filling = true;
    m_list->clear();
    for (SettingsCategory category : m_listed) {
        auto* item = new QListWidgetItem(
            symbols::tintedIcon(symbolName(category), palette::color(ColorName::secondary, palette())),
            title(category));
        item->setData(kCategoryRole, static_cast<int>(category));
        item->setData(Qt::AccessibleTextRole, title(category));
        m_list->addItem(item);
        if (m_selected == category)
            item->setSelected(true);
    }
    if (m_selected)
        if (const qsizetype row = m_listed.indexOf(*m_selected); row >= 0)
            m_list->setCurrentRow(int(row), QItemSelectionModel::SelectCurrent);
    m_filling = false;
    const bool nothing = m_listed.isEmpty() && !m_search->text().isEmpty();
    m_noResults->setTitle(QStringLiteral("No Results for “%1”").arg(m_search->text()));
    m_noResults->setVisible(nothing);
}

void SettingsView::listSelectionChanged() {
    if (m_filling)
        return;
    const QList<QListWidgetItem*> items = m_list->selectedItems();
    std::optional<SettingsCategory> chosen;
    if (!items.isEmpty())
        chosen = static_cast<SettingsCategory>(items.first()->data(kCategoryRole).toInt());
    if (chosen == m_selected)
        return;
    m_selected = chosen;
    showDetail();
}

void SettingsView::setSelectedCategory(std::optional<SettingsCategory> category) {
    m_selected = category;
    m_filling = true;
    m_list->clearSelection();
    if (category)
        if (const qsizetype row = m_listed.indexOf(*category); row >= 0)
            m_list->setCurrentRow(int(row), QItemSelectionModel::ClearAndSelect);
    m_filling = false;
    showDetail();
}

void SettingsView::showDetail() {
    if (m_detail) {
        m_detail->hide();
        m_detail->deleteLater();
    }
    QWidget* detail = nullptr;
    if (m_selected) {
        detail = makePane(*m_selected);
    } else {
        detail = new EmptyState(QStringLiteral("gear"), QStringLiteral("Select a Category"),
                                QStringLiteral("Choose a settings category from the sidebar."));
        detail->setObjectName(QStringLiteral("selectCategory"));
    }
    m_detail = detail;
    m_detailHost->layout()->addWidget(detail);
    detail->show();
}

QWidget* SettingsView::makePane(SettingsCategory category) {
    MenuBarViewModel* coordinator = m_environment.coordinator;
    switch (category) {
    case SettingsCategory::general:
        return new GeneralSettingsPane(coordinator, m_environment.openWindow, m_environment.analytics);
    case SettingsCategory::sessions:
        return new SessionsSettingsPane(coordinator, m_environment.terminals);
    case SettingsCategory::gitHub:
        return new GitHubSettingsPane(coordinator, coordinator->gitHubService(),
                                      m_environment.store ? m_environment.store
                                                          : coordinator->linker()->repoStore());
    case SettingsCategory::notifications:
        return new NotificationsSettingsPane(coordinator);
    case SettingsCategory::calendar:
        return new CalendarSettingsPane(coordinator);
    case SettingsCategory::usage:
        return new UsageSettingsPane(coordinator->usageService());
    case SettingsCategory::updates:
        return new UpdatesSettingsPane(m_environment.updater);
    case SettingsCategory::featureRequests:
        return new FeatureRequestsSettingsPane();
    case SettingsCategory::experimental:
        return new ExperimentalSettingsPane();
    }
    return nullptr;
}

} // namespace quorvel
