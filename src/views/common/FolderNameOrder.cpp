#include "views/common/FolderNameOrder.h"

#include "sessions/SessionGrouping.h"

#include <algorithm>

namespace quorvel {

void orderProjectsByFolderName(QList<Project>& projects) {
    // The monitor's own comparison, so the lists and the monitor agree on every name.
    std::stable_sort(projects.begin(), projects.end(), projectNameAscending);
}

} // namespace quorvel
