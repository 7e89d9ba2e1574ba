#include "Utils/gameui/SceneSteps.hpp"

#include "Utils/Constants.hpp"

#include <engine/native.hpp>
#include <engine/scene.hpp>
#include <engine/timer.hpp>

namespace gameui {

void removeSceneAfterHide(const std::string& path)
{
    // Not inside the scene's own hide event: the scene manager still holds it there.
    engine::timer::performWithDelay(1, [path](const engine::TimerEvent&) { engine::scenes::removeScene(path); });
}

std::optional<bool> androidBackLeavesGame()
{
    if (!platform_android) {
        return false;
    }
    engine::native().exitApp();
    return true;
}

} // namespace gameui
