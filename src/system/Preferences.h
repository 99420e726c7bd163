#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace quorvel {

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
    // Writes pending changes to disk now (they are written soon anyway).
    void sync();

signals:
    void valueChanged(const QString& key);

private:
    mutable QSettings m_settings;
};

} // namespace quorvel
