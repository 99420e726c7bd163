#include "model/ProjectIconCatalog.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

QStringList iconList(QStringView blankSeparated) {
    QStringList icons;
    for (QStringView icon : blankSeparated.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        icons.append(icon.toString());
    return icons;
}

} // namespace

// clang-format splits these lines differently on every run.
// clang-format off
const QStringList& classicIconCatalog() {
    static const QStringList icons = iconList(
        u"🚀 🔧 📦 🎯 ⚡ 🌿 🔬 🎨 🛠️ 📱 🧩 🗂️ 💡 🔑 🏗️ 🧪 🧭 🧱 "
        u"📚 📊 📈 📌 🧰 🔗 🔒 🛡️ 🧠 🧬 📡 🛰️ 🪛 🪜 🪝 🧲 🔍 🗜️ "
        u"🧮 🎛️ 🧯 🪐 🖇️ 📎 🪄 🌐 🗺️ 🪵 🧷 📁 📂 🧴 🧼 🧿 🪙");
    return icons;
}

const QStringList& technicalIconCatalog() {
    static const QStringList icons = iconList(
        u"💻 🧠 🛰️ 🗃️ 🧵 🧱 🧰 ⚙️ 🧭 📡 🔌 🧬 🛡️ 🗜️ 📟 🔍 ⌨️ 🖥️ "
        u"🖱️ 💾 📀 🔋 🧪 🧫 🧲 🧮 🪛 🪝 🪜 🎛️ 📶 🛜 🕹️ 🔒 🔗 🧷 "
        u"🧴 🧼 🧯 📠 📼 🪫 🧿 🧳 📱 🗂️ 📁 📂 🗄️ 🔬 ⚖️ 🛠️ 📊");
    return icons;
}

const QStringList& monochromeIconCatalog() {
    static const QStringList icons = iconList(
        u"⚫️ ◼️ ⬛️ ▪️ 🔲 ◾️ ◆ ⬢ ⬣ ● ◉ ◍ ◌ ◻️ ⬜️ ▫️ ◇ ◈ "
        u"◊ ◐ ◑ ◒ ◓ ◔ ◕ ◴ ◵ ◶ ◷ ◘ ◙ ◚ ◛ "
        u"⬟ ▣ ▤ ▥ ▦ ▧ ▨ ▩ ◧ ◨ ◩ ◪ ◫ ◬ ◭ ◮ ◯ ◎ ⬡ ⬠");
    return icons;
}
// clang-format on

const QStringList& iconCatalog(ProjectIconStyle style) {
    // Every style offers as many slots as the shortest catalog holds.
    static const QList<QStringList> slotted = [] {
        const QList<QStringList> all{classicIconCatalog(), technicalIconCatalog(), monochromeIconCatalog()};
        qsizetype count = all.first().size();
        for (const QStringList& catalog : all)
            count = std::min(count, catalog.size());
        QList<QStringList> cut;
        for (const QStringList& catalog : all)
            cut.append(catalog.first(count));
        return cut;
    }();
    switch (style) {
    case ProjectIconStyle::classic:
        return slotted[0];
    case ProjectIconStyle::technical:
        return slotted[1];
    case ProjectIconStyle::monochrome:
        return slotted[2];
    }
    return slotted[0];
}

qsizetype projectIconSlotCount() {
    return iconCatalog(ProjectIconStyle::classic).size();
}

const QStringList& allProjectIcons() {
    static const QStringList icons = [] {
        QStringList joined;
        QSet<QString> seen;
        for (ProjectIconStyle style : allCases<ProjectIconStyle>()) {
            for (const QString& icon : iconCatalog(style)) {
                if (!seen.contains(icon)) {
                    seen.insert(icon);
                    joined.append(icon);
                }
            }
        }
        return joined;
    }();
    return icons;
}

QString projectIconDirectoryKey(const QString& path) {
    if (path.isEmpty())
        return {};
    // "." and ".." resolved, symbolic links left alone; a relative path counts from the current folder.
    QString key = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    qsizetype start = 0;
    while (start < key.size() && key[start] == QLatin1Char('/'))
        ++start;
    qsizetype end = key.size();
    while (end > start && key[end - 1] == QLatin1Char('/'))
        --end;
    return key.sliced(start, end - start);
}

} // namespace quorvel
