#include "ShotRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quorvel::shots {

namespace shot_registry {
std::vector<Scene>& registry() {
    static std::vector<Scene> scenes;
    return scenes;
}
} // namespace shot_registry

SceneRegistration::SceneRegistration(const char* name, SceneFactory make) {
    const QString text = QString::fromLatin1(name);
    for (const Scene& scene : shot_registry::registry()) {
        if (scene.name == text) {
            std::fprintf(stderr, "quorvel-shots: scene %s registered twice\n", name);
            std::abort();
        }
    }
    shot_registry::registry().push_back({text, std::move(make)});
}

std::vector<Scene> registeredScenes() {
    std::vector<Scene> scenes = shot_registry::registry();
    std::sort(scenes.begin(), scenes.end(), [](const Scene& a, const Scene& b) { return a.name < b.name; });
    return scenes;
}

} // namespace quorvel::shots
