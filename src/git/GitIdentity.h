#pragma once

#include <QChar>
#include <QString>

namespace quorvel {

// Which working copy and branch git status is read for.
struct GitIdentity {
    QString workingDirectory;
    QString branch;

    bool isEmpty() const { return workingDirectory.isEmpty() && branch.isEmpty(); }
    // The two joined with a separator no path or branch name holds, so that "/r/x" + "main" and
    // "/r/xm" + "ain" stay different.
    QString key() const { return workingDirectory + QChar(u'\0') + branch; }
    bool operator==(const GitIdentity&) const = default;
};

} // namespace quorvel
