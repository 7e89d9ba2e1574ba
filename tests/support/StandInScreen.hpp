#pragma once
// Stand-in overlay screens registered under the path of a screen the game has not got yet (the house, the
// factory, the tile-flip game) or that a test wants to answer for itself: each opening is recorded with what it
// was given, may run a hook, and is closed by the test with the result it hands back.

#include "Utils/gameui/Overlays.hpp"

#include <engine/registry.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin {

class StandInScreen;

struct Opening {
    std::string path;
    gameui::SceneParams params;
    std::weak_ptr<StandInScreen> screen;
};

inline std::vector<Opening>& openings()
{
    static std::vector<Opening> list;
    return list;
}

// Runs when a stand-in of that path opens.
inline std::map<std::string, std::function<void(StandInScreen&)>>& onOpen()
{
    static std::map<std::string, std::function<void(StandInScreen&)>> hooks;
    return hooks;
}

class StandInScreen : public gameui::OverlayView {
public:
    void create(const gameui::OverlayOptions& options) override
    {
        params = options.params;
        openings().push_back({packageName, params, std::static_pointer_cast<StandInScreen>(shared_from_this())});
        if (const auto hook = onOpen().find(packageName); hook != onOpen().end() && hook->second) {
            hook->second(*this);
        }
    }
    // Closes and hands the result (fromView = the path) to the opener.
    void finish(gameui::ViewResult result = {})
    {
        const gameui::SceneParams given = params;
        result.fromView = packageName;
        close();
        if (given.nextViewCallBack) {
            given.nextViewCallBack(result);
        }
    }

    gameui::SceneParams params;
};

inline void registerStandIn(const std::string& path)
{
    engine::modules::registerModule(path, [] { return std::make_shared<StandInScreen>(); });
}

inline void reset()
{
    openings().clear();
    onOpen().clear();
}

// The last opening of the path that is still open, or nullptr.
inline std::shared_ptr<StandInScreen> open(const std::string& path)
{
    for (auto it = openings().rbegin(); it != openings().rend(); ++it) {
        if (it->path == path) {
            auto screen = it->screen.lock();
            return screen && screen->isOpen() ? screen : nullptr;
        }
    }
    return nullptr;
}

inline size_t count(const std::string& path)
{
    size_t n = 0;
    for (const Opening& opening : openings()) {
        n += opening.path == path ? 1 : 0;
    }
    return n;
}

} // namespace standin
