#pragma once

#include "model/Project.h"

#include <QList>

namespace quorvel {

// Orders projects by folder name as the session lists show them: the last path component,
// upper-cased without regard to locale, compared by code points after NFC normalisation.
// Stable: projects whose folder names are equal keep the order they came in.
void orderProjectsByFolderName(QList<Project>& projects);

} // namespace quorvel
