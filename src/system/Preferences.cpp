#include "system/Preferences.h"

#include "system/AtomicFileWrite.h"
#include "system/LogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/statvfs.h>
#include <unistd.h>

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
    // Writes that reached writeJson, per path, and the failure of the last one (empty: none).
    QHash<QString, quint64> writesByPath;
    QHash<QString, QString> writeFailureByPath;
    QHash<QString, PreferencesProblem> problemByPath;
    QList<QPointer<Preferences>> instances;
};

KnownContents& knownContents() {
    static KnownContents contents;
    return contents;
}

QString deviceFileName(QIODevice& device) {
    const auto* file = qobject_cast<QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

// Sets the problem of a path (the mutex held) and tells every instance on that path.
void setProblemLocked(KnownContents& known, const QString& path,
                      const std::optional<PreferencesProblem>& problem) {
    const auto current = known.problemByPath.constFind(path);
    const bool had = current != known.problemByPath.constEnd();
    if (problem ? had && *current == *problem : !had)
        return;
    if (problem)
        known.problemByPath.insert(path, *problem);
    else
        known.problemByPath.remove(path);
    known.instances.removeAll(nullptr);
    for (const QPointer<Preferences>& instance : std::as_const(known.instances)) {
        if (instance->filePath() == path)
            QMetaObject::invokeMethod(instance.data(), &Preferences::problemChanged, Qt::QueuedConnection);
    }
}

// Why nothing can be written in `folder`, or empty when nothing says so.
QString unwritableReason(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder);
    if (!QFileInfo::exists(folder))
        return QStringLiteral("the folder %1 cannot be created").arg(folder);
    if (::access(encoded.constData(), W_OK) != 0)
        return QStringLiteral("the folder %1 is read-only").arg(folder);
    struct statvfs space {};
    if (::statvfs(encoded.constData(), &space) == 0 && space.f_bavail == 0)
        return QStringLiteral("the disk is full");
    return {};
}

QString notSavedMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Quorvel could not save its settings to %1 (%2). Changes you make now last "
                          "only until Quorvel quits.")
        .arg(path, reason);
}

// Keeps what could not be read as "<name>.broken" (replacing an older one); false when that failed.
bool keepAside(const QString& path, const QByteArray& bytes) {
    const QString aside = path + QStringLiteral(".broken");
    if (const auto failure = writeFileAtomically(aside, bytes)) {
        qWarning("Preferences file %s could not be read, nor kept aside (%s)", qUtf8Printable(logText(path)),
                 qUtf8Printable(*failure));
        return false;
    }
    qWarning("Preferences file %s could not be read; kept it as %s and wrote it again from the "
             "settings in use",
             qUtf8Printable(logText(path)), qUtf8Printable(logText(aside)));
    return true;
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
    const bool keptAside = !path.isEmpty() && keepAside(path, bytes);
    if (!known.byPath.contains(path) && !path.isEmpty()) {
        // Nothing read before in this process: every setting starts from its default.
        const QString kept = keptAside
                                 ? QStringLiteral(" It was kept as %1.").arg(path + QStringLiteral(".broken"))
                                 : QString();
        setProblemLocked(known, path,
                         PreferencesProblem{PreferencesProblem::Kind::resetAtStart,
                                            QStringLiteral("Quorvel's settings file %1 could not be read, so "
                                                           "every setting is back to its default.%2")
                                                .arg(path, kept)});
        known.byPath.insert(path, {});
    }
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
    known.writesByPath[path] += 1;
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // QSettings renames its save file over the old one even when the final flush failed (a full
    // disk): refusing here keeps the old file.
    std::optional<QString> failure;
    if (device.write(bytes) != bytes.size())
        failure = device.errorString();
    else if (auto* file = qobject_cast<QFileDevice*>(&device))
        failure = flushToDisk(*file);
    if (failure) {
        known.writeFailureByPath.insert(path, *failure);
        return false;
    }
    known.writeFailureByPath.remove(path);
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
    writeFileAtomically(path,
                        QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented));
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
    KnownContents& known = knownContents();
    const QMutexLocker lock(&known.mutex);
    known.instances.append(this);
}

Preferences::~Preferences() {
    save();
    KnownContents& known = knownContents();
    const QMutexLocker lock(&known.mutex);
    known.instances.removeAll(this);
}

std::optional<PreferencesProblem> Preferences::problem() const {
    KnownContents& known = knownContents();
    const QMutexLocker lock(&known.mutex);
    const auto found = known.problemByPath.constFind(m_settings.fileName());
    return found == known.problemByPath.constEnd() ? std::nullopt : std::optional(*found);
}

void Preferences::scheduleSave() {
    if (m_saveScheduled || !thread()->eventDispatcher())
        return;
    m_saveScheduled = true;
    QTimer::singleShot(0, this, &Preferences::save);
}

void Preferences::save() {
    m_saveScheduled = false;
    const QString path = m_settings.fileName();
    restoreIfEmptied(path);
    KnownContents& known = knownContents();
    quint64 writesBefore = 0;
    {
        const QMutexLocker lock(&known.mutex);
        writesBefore = known.writesByPath.value(path);
    }
    const bool failedBefore = m_settings.status() != QSettings::NoError;
    m_settings.sync();
    const QMutexLocker lock(&known.mutex);
    const auto current = known.problemByPath.constFind(path);
    const bool notSavedBefore =
        current != known.problemByPath.constEnd() && current->kind == PreferencesProblem::Kind::notSaved;
    if (known.writesByPath.value(path) != writesBefore) {
        const auto failure = known.writeFailureByPath.constFind(path);
        if (failure != known.writeFailureByPath.constEnd())
            setProblemLocked(
                known, path,
                PreferencesProblem{PreferencesProblem::Kind::notSaved, notSavedMessage(path, *failure)});
        else if (notSavedBefore)
            setProblemLocked(known, path, std::nullopt);
        return;
    }
    // QSettings stopped before writing: its lock file or save file could not be made (a read-only
    // folder, a full disk). Its status stays failed once it failed, so a failure seen before is
    // told again only when the folder says why.
    if (m_settings.status() == QSettings::NoError)
        return;
    const QString reason = unwritableReason(QFileInfo(path).absolutePath());
    if (!reason.isEmpty() || !failedBefore)
        setProblemLocked(
            known, path,
            PreferencesProblem{PreferencesProblem::Kind::notSaved,
                               notSavedMessage(path, reason.isEmpty()
                                                         ? QStringLiteral("it could not be written")
                                                         : reason)});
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
    scheduleSave();
    emit valueChanged(key);
}

void Preferences::remove(const QString& key) {
    if (!m_settings.contains(key))
        return;
    restoreIfEmptied(m_settings.fileName());
    noteRemoved(m_settings.fileName(), key);
    m_settings.remove(key);
    scheduleSave();
    emit valueChanged(key);
}

void Preferences::sync() {
    save();
}

} // namespace quorvel
