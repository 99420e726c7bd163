#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvel {

// Why merging the default branch into the current branch stopped (other failures are ShellError).
class MergeError : public std::exception {
public:
    enum class Kind { alreadyOnDefaultBranch, uncommittedChanges, mergeConflict };

    static MergeError alreadyOnDefaultBranch(QString branchName);
    static MergeError uncommittedChanges();
    static MergeError mergeConflict();

    Kind kind() const { return m_kind; }
    QString branchName() const { return m_branchName; }
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    MergeError(Kind kind, QString branchName);

    Kind m_kind;
    QString m_branchName;
    QByteArray m_what;
};

} // namespace quorvel
