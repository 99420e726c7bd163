#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

namespace quorvel {

// Something about the preferences file the user should be told once.
struct PreferencesProblem {
    enum class Kind {
        resetAtStart, // the file could not be read at start: settings began from their defaults
        notSaved,     // changes cannot be written to the file
    };
    Kind kind = Kind::notSaved;
    QString message;

    bool operator==(const PreferencesProblem&) const = default;
};

// The app's user defaults: a flat JSON object in "<XDG config>/tavrik/Quorvel.json", read and
// written through QSettings so that strings, numbers, Booleans, lists and maps keep their types.
// Key names are the ones the rest of the app documents ("providerMode", "issueWorkLinks", ...).
// Every instance on the same file shares QSettings' in-process cache, so a write through one is
// seen by all at once; `valueChanged` is emitted by the instance that wrote.
class Preferences : public QObject {
    Q_OBJECT
public:
    // The user's preferences file (the path is resolved from the environment at construction).
    explicit Preferences(QObject* parent = nullptr);
    // A preferences file of one's own (tests, tools).
    explicit Preferences(const QString& filePath, QObject* parent = nullptr);
    // Writes what is still pending.
    ~Preferences() override;

    static QString defaultFilePath();

    QString filePath() const { return m_settings.fileName(); }
    bool contains(const QString& key) const;
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    QString string(const QString& key, const QString& fallback = {}) const;
    bool boolean(const QString& key, bool fallback) const;
    qint64 integer(const QString& key, qint64 fallback) const;
    double number(const QString& key, double fallback) const;
    QStringList stringList(const QString& key) const;
    QVariantMap map(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes pending changes to disk now (they are written soon anyway, and checked).
    void sync();

    // What is wrong with this file for every instance on it, or none: set when the file could not
    // be read at start or a change could not be written (a full disk, a read-only folder); a later
    // successful write clears a write failure. `problemChanged` comes on each change, queued.
    std::optional<PreferencesProblem> problem() const;

signals:
    void valueChanged(const QString& key);
    void problemChanged();

private:
    void scheduleSave();
    void save();

    mutable QSettings m_settings;
    bool m_saveScheduled = false;
};

} // namespace quorvel
