#include "views/settings/SettingsCategory.h"

#include "views/common/TextMatch.h"

#include <array>

namespace quorvel {

namespace {

struct CategoryInfo {
    const char* raw;
    const char* title;
    const char* symbol;
};

constexpr std::array<CategoryInfo, 9> kInfo = {{
    {"general", "General", "gear"},
    {"sessions", "Sessions", "rectangle.stack"},
    {"gitHub", "GitHub", "link"},
    {"notifications", "Notifications", "bell"},
    {"calendar", "Calendar", "calendar"},
    {"usage", "Claude Usage", "chart.bar"},
    {"updates", "Updates", "arrow.triangle.2.circlepath"},
    {"featureRequests", "Feature Requests", "lightbulb"},
    {"experimental", "Experimental", "flask"},
}};

const CategoryInfo& info(SettingsCategory category) {
    return kInfo[static_cast<size_t>(category)];
}

QStringList words(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* word : list)
        result.append(QString::fromUtf8(word));
    return result;
}

// Titles and keywords folded once, for every keystroke of the search.
struct FoldedCategory {
    QString title;
    QStringList keywords;
};

const QList<FoldedCategory>& foldedCategories() {
    static const QList<FoldedCategory> folded = [] {
        QList<FoldedCategory> list;
        for (SettingsCategory category : allSettingsCategories()) {
            FoldedCategory entry{foldUntrimmed(title(category)), {}};
            for (const QString& keyword : settingsSearchKeywords(category))
                entry.keywords.append(foldUntrimmed(keyword));
            list.append(entry);
        }
        return list;
    }();
    return folded;
}

} // namespace

QList<SettingsCategory> allSettingsCategories() {
    QList<SettingsCategory> list;
    for (size_t i = 0; i < kInfo.size(); ++i)
        list.append(static_cast<SettingsCategory>(i));
    return list;
}

QString rawValue(SettingsCategory category) {
    return QString::fromLatin1(info(category).raw);
}

QString title(SettingsCategory category) {
    return QString::fromUtf8(info(category).title);
}

QString symbolName(SettingsCategory category) {
    return QString::fromLatin1(info(category).symbol);
}

const QStringList& settingsSearchKeywords(SettingsCategory category) {
    static const std::array<QStringList, 9> keywords = {
        words({"general",     "build",   "tool",   "xcode", "git",    "client", "fork",  "permissions",
               "file access", "privacy", "commit", "push",  "launch", "login",  "setup", "resume",
               "run",         "flutter", "web",    "react", "rust",   "go"}),
        words({"sessions", "display", "icons", "indicator", "rails", "dots", "staleness", "hooks",
               "detection", "tracking", "terminal", "scrollback", "buffer", "history"}),
        words({"github", "authentication", "token", "oauth", "repositories", "monitored", "import"}),
        words({"notifications", "sound", "volume", "snooze", "alerts"}),
        words({"calendar", "events", "schedule", "eventkit", "ical", "google", "exchange", "icloud"}),
        words({"usage", "claude", "utilization", "rate", "limit", "session", "weekly", "polling"}),
        // The update checker has no product name of its own here: "feed" names what it reads.
        words({"updates", "update", "version", "feed", "check", "download", "software"}),
        words({"feature", "request", "feedback", "wishlist", "suggestion", "vote", "idea"}),
        words({"experimental", "beta", "worktree", "worktrees", "workspace"}),
    };
    return keywords[static_cast<size_t>(category)];
}

QList<SettingsCategory> filteredSettingsCategories(const QString& searchText) {
    if (searchText.isEmpty())
        return allSettingsCategories();
    const QString query = foldUntrimmed(searchText);
    const QList<FoldedCategory>& folded = foldedCategories();
    QList<SettingsCategory> result;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        bool found = folded[i].title.contains(query);
        for (qsizetype k = 0; !found && k < folded[i].keywords.size(); ++k)
            found = folded[i].keywords[k].contains(query);
        if (found)
            result.append(static_cast<SettingsCategory>(i));
    }
    return result;
}

} // namespace quorvel
