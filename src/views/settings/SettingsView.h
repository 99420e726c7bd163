#pragma once

#include "views/settings/SettingsCategory.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QListWidget;

namespace quorvel {

class AnalyticsClient;
class EmptyState;
class EmbeddedTerminalManager;
class MenuBarViewModel;
class MonitoredRepoStore;
class UpdaterViewModel;

// What the settings window works over.
struct SettingsEnvironment {
    MenuBarViewModel* coordinator = nullptr;
    UpdaterViewModel* updater = nullptr;
    // Opens another window of the app by its identifier ("onboarding").
    std::function<void(const QString& id)> openWindow;
    // Where the settings' signals go; none: the app's client.
    AnalyticsClient* analytics = nullptr;
    // The linked repositories; none: the coordinator's store.
    MonitoredRepoStore* store = nullptr;
    // The live embedded terminals; none: the coordinator's.
    EmbeddedTerminalManager* terminals = nullptr;
};

// The settings window ("settings", 780 × 620): the categories under a search field on the left,
// the selected category's pane on the right, made anew each time a category is chosen.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kWindowId = "settings";
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 620;

    explicit SettingsView(SettingsEnvironment environment, QWidget* parent = nullptr);

    std::optional<SettingsCategory> selectedCategory() const { return m_selected; }
    void setSelectedCategory(std::optional<SettingsCategory> category);
    QString searchText() const;
    // The categories the sidebar lists now.
    QList<SettingsCategory> listedCategories() const { return m_listed; }

    QLineEdit* searchField() const { return m_search; }
    QListWidget* categoryList() const { return m_list; }
    // The pane (or the "Select a Category" face) in the detail.
    QWidget* detail() const { return m_detail; }
    // Shown over the list when the search finds nothing.
    EmptyState* noResults() const { return m_noResults; }

    // The pane shown for a category, made fresh.
    QWidget* makePane(SettingsCategory category);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Return or Down in the search: the first category found opens and the list takes the keys.
    void openFirstResult();
    void applyLook();
    void applySearch();
    void listSelectionChanged();
    void showDetail();

    SettingsEnvironment m_environment;
    std::optional<SettingsCategory> m_selected = SettingsCategory::general;
    QList<SettingsCategory> m_listed;
    QLineEdit* m_search;
    QAction* m_searchIcon = nullptr;
    QListWidget* m_list;
    EmptyState* m_noResults;
    QWidget* m_sidebar = nullptr;
    QWidget* m_detailHost;
    QPointer<QWidget> m_detail;
    bool m_filling = false;
};

} // namespace quorvel
