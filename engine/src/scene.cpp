/*
 * Switches between scenes and keeps one shared state that says which is current and whether a fade
 * is running. gotoScene loads a scene, sends the "will" events and makes it current; finishChange
 * then sends the "did" events, at once or, for a fade, when step finds the time used up. While a
 * fade lasts, step therefore has to be called with times from the same clock as runtime::timeMs.
 * Removal goes through destroyScene, whereas detail::resetScenes drops the state without sending
 * an event.
 */
#include <engine/backend.hpp>
#include <engine/frame_clock.hpp>
#include <engine/log.hpp>
#include <engine/scene.hpp>

#include "internal.hpp"

#include <algorithm>

namespace engine {

// The free functions below go through this struct to reach name_ and created_.
struct SceneAccess {
    static void setName(Scene& s, const std::string& n) { s.name_ = n; }
    static bool& created(Scene& s) { return s.created_; }
};

Scene::Scene() : view(std::make_shared<Group>()) {}

Scene::~Scene() = default;

namespace {

struct Fade {
    // Set only for a timed fade. An immediate change fills in from and to as well, so that
    // finishChange can serve both, but leaves this false and step ignores it.
    bool active = false;
    std::shared_ptr<Scene> from;
    std::shared_ptr<Scene> to;
    double start = 0;
    double time = 0;
    Record params;
    std::any data;
};

struct SceneState {
    GroupPtr stage;
    std::shared_ptr<Scene> current;
    std::string currentName;
    std::string previousName;
    Fade fade;
};

SceneState& ss()
{
    static SceneState s;
    return s;
}

// Picks the scene's method by the event name; a name other than the first three ends up in
// destroy. The label is built beforehand so that protectedCall can tell which scene and event it
// was running.
void emit(Scene& scene, const char* name, const char* phase, const Record& params, const std::any& data = {})
{
    SceneEvent ev{name, phase, params, data};
    const std::string what = "scene " + std::string(name) + " of " + scene.sceneName();
    runtime::protectedCall(what.c_str(), [&] {
        if (ev.name == "create") {
            scene.create(ev);
        } else if (ev.name == "show") {
            scene.show(ev);
        } else if (ev.name == "hide") {
            scene.hide(ev);
        } else {
            scene.destroy(ev);
        }
    });
}

// Takes the old scene's view out of sight, once: the backend may then let go of what only it draws.
void putOutOfSight(Scene& scene)
{
    // step comes here on each frame of a fade's second half and finishChange once more at the end,
    // so this test is what keeps the backend from being told again.
    if (!scene.view->isVisible) {
        return;
    }
    scene.view->isVisible = false;
    if (Backend* backend = currentBackend()) {
        backend->sceneHidden(scene.view);
    }
}

// The "did" half of a change: the old scene is hidden, the new one shown.
void finishChange()
{
    // The fade is taken out of the shared state before the events go out. A handler that calls
    // gotoScene then finds no fade in progress, and the one it starts isn't wiped when this
    // function goes on.
    Fade f = std::move(ss().fade);
    ss().fade = Fade{};
    if (f.from && f.from != f.to) {
        putOutOfSight(*f.from);
        f.from->view->alpha = 1;
        emit(*f.from, "hide", "did", f.params, f.data);
    }
    if (f.to) {
        f.to->view->alpha = 1;
        f.to->view->isVisible = true;
        emit(*f.to, "show", "did", f.params, f.data);
    }
}

// The scene goes: no longer current, its destroy event, its timers and its view.
void destroyScene(const std::shared_ptr<Scene>& scene)
{
    SceneState& s = ss();
    // Cleared ahead of the event, so a destroy handler that asks for the current scene gets null
    // and an empty name.
    if (s.current == scene) {
        s.current.reset();
        s.currentName.clear();
    }
    if (SceneAccess::created(*scene)) {
        emit(*scene, "destroy", "", Record::object());
        // If the same object is shown again later, gotoScene will send it a new create event.
        SceneAccess::created(*scene) = false;
    }
    // Comes after the event, so timers started by the destroy handler are cancelled too.
    scene->timers().cancelAll();
    if (scene->view) {
        scene->view->removeSelf();
    }
    if (Backend* backend = currentBackend()) {
        backend->sceneDestroyed();
    }
}

} // namespace

namespace scenes {

GroupPtr stagePtr()
{
    SceneState& s = ss();
    if (!s.stage) {
        s.stage = std::make_shared<Group>();
        s.stage->name = "stage";
    }
    // Also covers a stage that was taken out of the display root: the next call puts it back at
    // index 0.
    if (s.stage->parent() == nullptr) {
        displayRoot().insert(0, s.stage);
    }
    return s.stage;
}

Group& stage()
{
    return *stagePtr();
}

bool gotoScene(const std::string& path, const SceneOptions& options)
{
    if (!modules::isRegistered(path) && !modules::isLoaded(path)) {
        logLine("gotoScene: no scene is registered under '" + path + "'");
        return false;
    }
    auto module = modules::load(path);
    auto scene = std::dynamic_pointer_cast<Scene>(module);
    if (!scene) {
        logLine("gotoScene: module '" + path + "' is not a scene");
        return false;
    }
    SceneState& s = ss();
    // An unfinished fade is completed first, so its "did" events precede the events of this
    // change. During a fade from A to B, going to B again ends the fade at once and then returns
    // false, as B is already current.
    if (s.fade.active) {
        finishChange();
    }
    if (scene == s.current) {
        logLine("gotoScene: '" + path + "' is already the current scene");
        return false;
    }
    SceneAccess::setName(*scene, path);
    if (!scene->view) {
        scene->view = std::make_shared<Group>();
    }
    std::shared_ptr<Scene> old = s.current;
    Group& st = stage();
    // the new view goes on top, out of sight until it shows
    st.insert(scene->view);
    scene->view->isVisible = false;
    if (!SceneAccess::created(*scene)) {
        // Set before the event, so a create handler that leads back to this scene doesn't run
        // create twice.
        SceneAccess::created(*scene) = true;
        emit(*scene, "create", "", options.params, options.data);
    }
    if (old) {
        emit(*old, "hide", "will", options.params, options.data);
    }
    scene->view->isVisible = true;
    emit(*scene, "show", "will", options.params, options.data);
    // The names change only after the "will" events: handlers of create, hide and show "will"
    // still see the old scene as current. If the old scene was removed before, its name is already
    // empty and so the previous name becomes empty.
    s.previousName = s.currentName;
    s.current = scene;
    s.currentName = path;

    s.fade = Fade{};
    s.fade.from = old;
    s.fade.to = scene;
    s.fade.params = options.params;
    s.fade.data = options.data;
    if (options.effect == "fade" && options.time > 0) {
        s.fade.active = true;
        s.fade.start = runtime::timeMs();
        s.fade.time = options.time;
        scene->view->alpha = 0;
        // With a time of 500 and no old scene, the start moves back by 250, so step begins at the
        // halfway point, where the new scene's alpha is 0.
        if (!old) {
            // nothing to fade out: the whole time fades in
            s.fade.start -= options.time / 2;
        }
        return true;
    }
    finishChange();
    return true;
}

void step(double nowMs)
{
    SceneState& s = ss();
    if (!s.fade.active) {
        return;
    }
    // The first half fades the old scene out, the second fades the new one in. With a time of 500,
    // t = 100 gives the old view alpha 0.6, and t = 375 gives the new view 0.5.
    const double half = s.fade.time / 2;
    const double t = nowMs - s.fade.start;
    if (t >= s.fade.time) {
        finishChange();
        return;
    }
    if (t < half) {
        if (s.fade.from) {
            s.fade.from->view->alpha = static_cast<float>(1 - t / half);
        }
        s.fade.to->view->alpha = 0;
    } else {
        if (s.fade.from) {
            putOutOfSight(*s.fade.from);
        }
        s.fade.to->view->alpha = static_cast<float>((t - half) / half);
    }
}

void removeScene(const std::string& path)
{
    SceneState& s = ss();
    if (!modules::isLoaded(path)) {
        return;
    }
    auto scene = std::dynamic_pointer_cast<Scene>(modules::load(path));
    if (!scene) {
        return;
    }
    // Ends the fade while both scenes still exist, so the "did" events come before destroy and the
    // fade no longer holds the scene.
    if (s.fade.active && (s.fade.from == scene || s.fade.to == scene)) {
        finishChange();
    }
    modules::forget(path);
    destroyScene(scene);
}

void removeAllScenes()
{
    SceneState& s = ss();
    // A running fade is dropped without its "did" events.
    s.fade = Fade{};
    // the current scene goes first, then the cached ones
    if (const std::shared_ptr<Scene> current = s.current) {
        if (modules::isLoaded(s.currentName)) {
            modules::forget(s.currentName);
        }
        destroyScene(current);
    }
    // Modules that aren't scenes are passed over here and left to forgetAll.
    for (const std::string& path : modules::loadedPaths()) {
        if (getScene(path)) {
            removeScene(path);
        }
    }
    s.previousName.clear();
    modules::forgetAll();
}

std::string currentSceneName()
{
    return ss().currentName;
}

std::string previousSceneName()
{
    return ss().previousName;
}

std::shared_ptr<Scene> currentScene()
{
    return ss().current;
}

std::shared_ptr<Scene> getScene(const std::string& path)
{
    // load is asked only for a path that is already loaded, so looking a scene up doesn't bring it
    // in.
    return modules::isLoaded(path) ? std::dynamic_pointer_cast<Scene>(modules::load(path)) : nullptr;
}

bool isChanging()
{
    return ss().fade.active;
}

} // namespace scenes

void detail::resetScenes()
{
    // No destroy events are sent and no timers cancelled here. The stage group itself is kept and
    // only emptied.
    SceneState& s = ss();
    s.fade = Fade{};
    s.current.reset();
    s.currentName.clear();
    s.previousName.clear();
    modules::forgetAll();
    if (s.stage) {
        s.stage->removeAll();
    }
}

} // namespace engine
