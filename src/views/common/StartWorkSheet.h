#pragma once

#include "model/GitHubIssue.h"
#include "model/StartWorkChoice.h"
#include "views/common/Sheet.h"

#include <functional>

class QCheckBox;
class QRadioButton;

namespace quorvel {

class Preferences;

// Asks how work on an issue begins: a session on the current branch ("Start Session") or an
// isolated session on a branch of its own ("Start Isolated Session", chosen at first). "Start"
// remembers the choice and hands it to `onStart`; "Remember my choice" is stored as soon as it
// changes, so that the next start skips the sheet. It starts nothing itself.
class StartWorkSheet : public Sheet {
    Q_OBJECT
public:
    StartWorkSheet(const GitHubIssue& issue, Preferences& defaults,
                   std::function<void(StartWorkChoice)> onStart, QWidget* parent);

    StartWorkChoice choice() const;
    QRadioButton* option(StartWorkChoice choice) const;
    QCheckBox* rememberToggle() const { return m_remember; }

private:
    Preferences& m_defaults;
    std::function<void(StartWorkChoice)> m_onStart;
    QRadioButton* m_session;
    QRadioButton* m_working;
    QCheckBox* m_remember;
};

} // namespace quorvel
