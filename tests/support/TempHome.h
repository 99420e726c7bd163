#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

namespace quorvel::test {

// A throwaway HOME with its own XDG folders, active while the object lives.
// The previous environment comes back when it is destroyed.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_home; }
    // Absolute path of a file or folder under HOME.
    QString filePath(const QString& relative) const;
    // Writes a file under HOME, creating its folders; returns its absolute path.
    QString write(const QString& relative, const QByteArray& contents) const;
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir m_root;
    QString m_home;
    QHash<QByteArray, QByteArray> m_saved;
};

} // namespace quorvel::test
