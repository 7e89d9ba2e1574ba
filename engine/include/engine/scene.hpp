#pragma once
// The scene manager: one scene shown at a time in the stage group, changed by module path with an optional
// fade on the frame clock. Events per scene: create (once per instance), show and hide (phases "will" before
// the change and "did" after it) and destroy. Handlers run protected.

#include <engine/display.hpp>
#include <engine/record.hpp>
#include <engine/registry.hpp>
#include <engine/timer.hpp>

#include <any>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct SceneEvent {
    // "create", "show", "hide", "destroy"
    std::string name;
    // "will" or "did" for show and hide; empty otherwise
    std::string phase;
    Record params;
    // the game's own parameter struct (callbacks, the opening screen), as the caller gave it
    std::any data;
};

class Scene : public Module {
public:
    Scene();
    ~Scene() override;

    // The scene's own root group, placed in the stage while the scene shows.
    GroupPtr view;
    // The module path it was opened under.
    const std::string& sceneName() const { return name_; }
    // Timers that die with the scene.
    TimerScope& timers() { return timers_; }
    bool isCreated() const { return created_; }

    // Override these, or set the matching functions.
    virtual void create(const SceneEvent& e) { call(onCreate, e); }
    virtual void show(const SceneEvent& e) { call(onShow, e); }
    virtual void hide(const SceneEvent& e) { call(onHide, e); }
    virtual void destroy(const SceneEvent& e) { call(onDestroy, e); }
    std::function<void(const SceneEvent&)> onCreate, onShow, onHide, onDestroy;

private:
    friend struct SceneAccess;
    static void call(const std::function<void(const SceneEvent&)>& fn, const SceneEvent& e)
    {
        if (fn) {
            fn(e);
        }
    }
    std::string name_;
    TimerScope timers_;
    bool created_ = false;
};

struct SceneOptions {
    // "fade" or "" (none)
    std::string effect;
    // whole fade in ms: half out, half in
    double time = 500;
    Record params;
    // handed to the scene's events unchanged: std::any_cast<GameParams>(&event.data)
    std::any data;
};

namespace scenes {

// Shows the scene of the path (made through the module registry). False, with a console error, when the path
// is not registered or is not a scene; nothing changes then. A change asked during a fade finishes the fade
// first.
bool gotoScene(const std::string& path, const SceneOptions& options = {});
// Destroys the scene of the path (destroy event, view removed, timers cancelled) and forgets its instance.
void removeScene(const std::string& path);
// Destroys every loaded scene as removeScene does (a running fade is dropped, not finished), then forgets
// every other cached module.
void removeAllScenes();
// Module path of the current scene, or "".
std::string currentSceneName();
std::string previousSceneName();
std::shared_ptr<Scene> currentScene();
// The loaded scene of a path, or nullptr.
std::shared_ptr<Scene> getScene(const std::string& path);
bool isChanging();
// The group holding the scenes' views; in the display root until the game places it elsewhere.
Group& stage();
GroupPtr stagePtr();
// Advances a running fade (called by the frame loop).
void step(double nowMs);

} // namespace scenes

} // namespace engine
