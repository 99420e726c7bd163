#include "system/ProjectIcons.h"

#include "model/Fnv1a.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// A slot counts when stored as a whole number of at least 0; text, Booleans and fractions do not.
std::optional<qint64> storedSlot(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qint64 slot = value.toLongLong();
        return slot >= 0 ? std::optional(slot) : std::nullopt;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number || number < 0 || number > 9.0e15)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    default:
        return std::nullopt;
    }
}

QMap<QString, qint64> readSlots(const QVariantMap& stored) {
    QMap<QString, qint64> slotByKey;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (const auto slot = storedSlot(it.value()))
            slotByKey.insert(it.key(), *slot);
    }
    return slotByKey;
}

QMap<QString, QString> readOverrides(const QVariantMap& stored) {
    QMap<QString, QString> overrides;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString && !it.value().toString().isEmpty())
            overrides.insert(it.key(), it.value().toString());
    }
    return overrides;
}

template <typename T>
QVariantMap toVariantMap(const QMap<QString, T>& map) {
    QVariantMap variant;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        variant.insert(it.key(), QVariant::fromValue(it.value()));
    return variant;
}

} // namespace

QString projectIcon(const QString& path, ProjectIconStyle style, const Preferences& defaults) {
    // Looks up this one key instead of reading every stored entry: lists ask once per row.
    const QString key = projectIconDirectoryKey(path);
    const QVariantMap overrides = defaults.map(QString::fromLatin1(kProjectIconOverridesKey));
    if (const auto chosen = overrides.constFind(key); chosen != overrides.cend()) {
        if (chosen->typeId() == QMetaType::QString && !chosen->toString().isEmpty())
            return chosen->toString();
    }

    const QStringList& catalog = iconCatalog(style);
    const QVariantMap storedSlots = defaults.map(QString::fromLatin1(kProjectIconAutoSlotsKey));
    if (const auto stored = storedSlots.constFind(key); stored != storedSlots.cend()) {
        if (const auto slot = storedSlot(*stored))
            return catalog.at(*slot % catalog.size());
    }
    return catalog.at(static_cast<qsizetype>(fnv1aHash(key) % static_cast<quint64>(catalog.size())));
}

QString projectIcon(const QString& path, const Preferences& defaults) {
    return projectIcon(path,
                       projectIconStyleFromStored(defaults.value(QString::fromLatin1(kProjectIconStyleKey))),
                       defaults);
}

QString projectIcon(const QString& path) {
    const Preferences defaults;
    return projectIcon(path, defaults);
}

void reconcileProjectIcons(const QStringList& paths, Preferences& defaults) {
    QSet<QString> activeSet;
    for (const QString& path : paths) {
        const QString key = projectIconDirectoryKey(path);
        if (!key.isEmpty())
            activeSet.insert(key);
    }
    QStringList active(activeSet.cbegin(), activeSet.cend());
    std::sort(active.begin(), active.end());

    const QString slotsKey = QString::fromLatin1(kProjectIconAutoSlotsKey);
    const QVariantMap storedSlots = defaults.map(slotsKey);
    const QMap<QString, qint64> readable = readSlots(storedSlots);
    QMap<QString, qint64> slotByKey;
    QSet<qint64> used;
    for (auto it = readable.cbegin(); it != readable.cend(); ++it) {
        if (activeSet.contains(it.key())) {
            slotByKey.insert(it.key(), it.value());
            used.insert(it.value());
        }
    }
    qint64 nextFree = 0;
    for (const QString& key : std::as_const(active)) {
        if (slotByKey.contains(key))
            continue;
        while (used.contains(nextFree))
            ++nextFree;
        slotByKey.insert(key, nextFree);
        used.insert(nextFree);
    }
    // Entries that did not read as slots count as a difference too, so they are cleared away.
    if (slotByKey != readable || readable.size() != storedSlots.size())
        defaults.setValue(slotsKey, toVariantMap(slotByKey));

    // A chosen icon is the user's own decision: it stays when its directory drops out of the list
    // (a narrower recency filter, a store that could not be read for a moment). Only entries that
    // do not count as icons are cleared away.
    const QString overridesKey = QString::fromLatin1(kProjectIconOverridesKey);
    const QVariantMap storedOverrides = defaults.map(overridesKey);
    const QMap<QString, QString> overrides = readOverrides(storedOverrides);
    if (overrides.size() != storedOverrides.size())
        defaults.setValue(overridesKey, toVariantMap(overrides));
}

void setProjectIconOverride(const std::optional<QString>& icon, const QString& path, Preferences& defaults) {
    const QString key = projectIconDirectoryKey(path);
    const QString overridesKey = QString::fromLatin1(kProjectIconOverridesKey);
    QMap<QString, QString> overrides = readOverrides(defaults.map(overridesKey));
    const QString trimmed = icon ? icon->trimmed() : QString();
    if (!trimmed.isEmpty())
        overrides.insert(key, trimmed);
    else
        overrides.remove(key);
    defaults.setValue(overridesKey, toVariantMap(overrides));
}

bool projectIconsVisible(const Preferences& defaults) {
    return defaults.boolean(QString::fromLatin1(kProjectIconsVisibleKey), true);
}

} // namespace quorvel
