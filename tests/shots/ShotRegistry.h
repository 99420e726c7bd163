#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel {
class MenuBarViewModel;
}

namespace quorvel::test {
class ViewFixture;
}

namespace quorvel::shots {

// What a scene is made over: the fixture (HOME, GitHub test server, a started coordinator) and
// the look being photographed. The application palette is already the light or dark one.
struct ShotContext {
    test::ViewFixture& fixture;
    MenuBarViewModel& coordinator;
    bool dark = false;
};

// What a scene gives back.
struct Shot {
    // The top-level window to photograph; the renderer shows it, sizes it and deletes it.
    QWidget* window = nullptr;
    // A sheet or alert already opened over `window` (a child of it): drawn over the window, a
    // sheet at the top edge, an alert (QMessageBox) in the middle.
    QWidget* overlay = nullptr;
    QSize size{1000, 700};
    // How long the event loop runs before the photograph, for work the window starts itself.
    int settleMs = 150;
};

using SceneFactory = std::function<Shot(ShotContext&)>;

struct Scene {
    QString name;
    SceneFactory make;
};

// Registers a scene at static initialisation: in a scene file,
//   static const shots::SceneRegistration noProjects("board-no-projects", [](shots::ShotContext& c) {…});
// Names are lower-case words joined by "-", starting with the area.
struct SceneRegistration {
    SceneRegistration(const char* name, SceneFactory make);
};

// Every registered scene, sorted by name.
std::vector<Scene> registeredScenes();

} // namespace quorvel::shots
