#include "system/Preferences.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace quorvel {

namespace {

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false; // QSettings then reports FormatError and never overwrites the file blindly
    map = document.object().toVariantMap();
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    const QJsonObject object = QJsonObject::fromVariantMap(map);
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

// A file that does not hold a JSON object is renamed to "<name>.broken" (replacing an older one)
// so the user's settings stay recoverable; QSettings would otherwise overwrite it on the next write.
const QString& setAsideIfCorrupt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.trimmed().isEmpty() || QJsonDocument::fromJson(bytes).isObject())
        return path;
    const QString aside = path + QStringLiteral(".broken");
    QFile::remove(aside);
    if (QFile::rename(path, aside))
        qWarning("Preferences file %s could not be read; kept it as %s", qPrintable(path), qPrintable(aside));
    return path;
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
    , m_settings(setAsideIfCorrupt(filePath), jsonFormat()) {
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
    m_settings.setValue(key, value);
    emit valueChanged(key);
}

void Preferences::remove(const QString& key) {
    if (!m_settings.contains(key))
        return;
    m_settings.remove(key);
    emit valueChanged(key);
}

void Preferences::sync() {
    m_settings.sync();
}

} // namespace quorvel
