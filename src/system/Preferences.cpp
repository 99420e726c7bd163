#include "system/Preferences.h"

#include "system/LogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace quorvel {

namespace {

// The last content each preferences file was read with or written as, per path, for every
// QSettings on it in this process. A file that stops parsing while the app runs (a hand edit, a
// sync tool) is copied aside and read as this content instead; one emptied or deleted (which
// QSettings reads as no settings at all) is written with it. Either way the next write brings
// back every setting rather than only the one being changed.
struct KnownContents {
    QMutex mutex;
    QHash<QString, QSettings::SettingsMap> byPath;
    QHash<QString, QSet<QString>> removedByPath; // removed through Preferences, not written yet
};

KnownContents& knownContents() {
    static KnownContents contents;
    return contents;
}

QString deviceFileName(QIODevice& device) {
    const auto* file = qobject_cast<QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

// Keeps what could not be read as "<name>.broken" (replacing an older one).
void keepAside(const QString& path, const QByteArray& bytes) {
    const QString aside = path + QStringLiteral(".broken");
    QSaveFile copy(aside);
    if (copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size() && copy.commit())
        qWarning("Preferences file %s could not be read; kept it as %s and wrote it again from the "
                 "settings in use",
                 qUtf8Printable(logText(path)), qUtf8Printable(logText(aside)));
    else
        qWarning("Preferences file %s could not be read, nor kept aside", qUtf8Printable(logText(path)));
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QString path = deviceFileName(device);
    const QByteArray bytes = device.readAll();
    QJsonParseError error{};
    const QJsonDocument document =
        bytes.trimmed().isEmpty() ? QJsonDocument(QJsonObject()) : QJsonDocument::fromJson(bytes, &error);
    KnownContents& known = knownContents();
    const QMutexLocker lock(&known.mutex);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        map = document.object().toVariantMap();
        // An emptied file is read as what was there before it, like a broken one.
        if (map.isEmpty() && bytes.trimmed().isEmpty())
            map = known.byPath.value(path);
        known.byPath.insert(path, map);
        return true;
    }
    if (!path.isEmpty())
        keepAside(path, bytes);
    map = known.byPath.value(path);
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    const QString path = deviceFileName(device);
    KnownContents& known = knownContents();
    const QMutexLocker lock(&known.mutex);
    // Keys missing from `map` that the app never removed were lost with the file's content.
    QSettings::SettingsMap merged = known.byPath.value(path);
    QSet<QString>& removed = known.removedByPath[path];
    for (const QString& key : std::as_const(removed))
        merged.remove(key);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    const QJsonObject object = QJsonObject::fromVariantMap(merged);
    if (device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) < 0)
        return false;
    known.byPath.insert(path, merged);
    removed.removeIf([&merged](const QString& key) { return !merged.contains(key); });
    return true;
}

// QSettings reads an emptied or deleted file as no settings at all and would keep only its
// pending changes in memory: the file gets its known content back first.
void restoreIfEmptied(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0)
        return;
    KnownContents& known = knownContents();
    const QMutexLocker lock(&known.mutex);
    const QSettings::SettingsMap map = known.byPath.value(path);
    if (map.isEmpty())
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented)) >= 0)
        file.commit();
}

void noteRemoved(const QString& path, const QString& key) {
    KnownContents& known = knownContents();
    const QMutexLocker lock(&known.mutex);
    known.removedByPath[path].insert(key);
}

QSettings::Format jsonFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

} // namespace

QString Preferences::defaultFilePath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/tavrik/Quorvel.json");
}

Preferences::Preferences(QObject* parent)
    : Preferences(defaultFilePath(), parent) {}

Preferences::Preferences(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_settings(filePath, jsonFormat()) {
    // Keys are flat: dots and slashes are part of a name, never a group.
    m_settings.setFallbacksEnabled(false);
}

bool Preferences::contains(const QString& key) const {
    return m_settings.contains(key);
}

QVariant Preferences::value(const QString& key, const QVariant& fallback) const {
    return m_settings.value(key, fallback);
}

QString Preferences::string(const QString& key, const QString& fallback) const {
    const QVariant v = m_settings.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

bool Preferences::boolean(const QString& key, bool fallback) const {
    const QVariant v = m_settings.value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

qint64 Preferences::integer(const QString& key, qint64 fallback) const {
    const QVariant v = m_settings.value(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool)
        return fallback;
    return static_cast<qint64>(d);
}

double Preferences::number(const QString& key, double fallback) const {
    const QVariant v = m_settings.value(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool)
        return fallback;
    return d;
}

QStringList Preferences::stringList(const QString& key) const {
    const QVariant v = m_settings.value(key);
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
        return {};
    QStringList result;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() == QMetaType::QString)
            result.append(item.toString());
    }
    return result;
}

QVariantMap Preferences::map(const QString& key) const {
    const QVariant v = m_settings.value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

void Preferences::setValue(const QString& key, const QVariant& value) {
    restoreIfEmptied(m_settings.fileName());
    m_settings.setValue(key, value);
    emit valueChanged(key);
}

void Preferences::remove(const QString& key) {
    if (!m_settings.contains(key))
        return;
    restoreIfEmptied(m_settings.fileName());
    noteRemoved(m_settings.fileName(), key);
    m_settings.remove(key);
    emit valueChanged(key);
}

void Preferences::sync() {
    restoreIfEmptied(m_settings.fileName());
    m_settings.sync();
}

} // namespace quorvel
