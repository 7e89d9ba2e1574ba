/*
 * Opens screens on request, either as a scene change or as an overlay on the current scene, and
 * closes overlays again. A screen's gameModelShowView completes the request, attaches itself as
 * parent and result receiver, and picks the way by isModal. showOverlay loads the screen from the
 * module registry, adds it to the scene and marks it open before its create calls; close undoes
 * this and forgets the module, so that the next opening loads a fresh screen.
 */
#include "Utils/gameui/Overlays.hpp"

#include "GameModel/GameModel.hpp"
#include "Utils/OverlayStack.hpp"

#include <engine/log.hpp>
#include <engine/scene.hpp>

namespace gameui {

namespace {

constexpr double kSceneFadeMs = 200;

} // namespace

ShowViewParams showViewParamsOf(const SidePanelButtonOption& option)
{
    ShowViewParams params;
    params.view = option.view;
    params.isModal = option.isModal;
    if (option.data && option.data->is_object()) {
        params.data.record = *option.data;
    }
    return params;
}

// The two hooks run before the view name is tested, so a screen can fill in or change the request,
// or handle it entirely and leave the view empty.
void ScreenBase::gameModelShowView(ShowViewParams params)
{
    addShowViewData(params);
    prepareShowView(params);
    if (params.view.empty()) {
        return;
    }
    const std::shared_ptr<ScreenBase> self = screenSelf();
    if (params.nextViewCallBack) {
        params.data.nextViewCallBack = params.nextViewCallBack;
    } else {
        // The weak pointer means that a result arriving after this screen is gone is dropped.
        std::weak_ptr<ScreenBase> weak = self;
        params.data.nextViewCallBack = [weak](const ViewResult& result) {
            if (const auto screen = weak.lock()) {
                screen->onViewResult(result);
            }
        };
    }
    params.data.parentView = self;
    // An unset isModal counts as a scene change. The time setting matters only there; overlays
    // ignore it.
    if (params.isModal.value_or(false)) {
        showOverlay(params.view, {true, std::move(params.data)});
        return;
    }
    engine::SceneOptions options;
    options.effect = "fade";
    options.time = params.time.value_or(kSceneFadeMs);
    options.data = std::move(params.data);
    engine::scenes::gotoScene(params.view, options);
}

bool ScreenBase::hasOpenWindow() const
{
    // The pointer can outlast the window's removal from the display, so both are checked.
    return window && !window->isRemoved();
}

std::optional<bool> ScreenBase::windowManualOnPressClose()
{
    if (!hasOpenWindow()) {
        return std::nullopt;
    }
    // the window may close the screen that holds it
    const WindowPtr open = window;
    return open->manualOnPressClose();
}

void ScreenBase::configurePanelsAs(const std::string& panelKey)
{
    const std::shared_ptr<ScreenBase> self = screenSelf();
    std::weak_ptr<ScreenBase> weak = self;
    GameModel::instance().configurePanels({self, panelKey, [weak](const SidePanelButtonOption& option) {
                                               if (const auto screen = weak.lock()) {
                                                   screen->gameModelShowView(showViewParamsOf(option));
                                               }
                                           }});
}

// Looks the screen up by its scene name; the result is null when that scene is not found or is of
// another type.
std::shared_ptr<ScreenBase> SceneScreen::screenSelf()
{
    return std::dynamic_pointer_cast<SceneScreen>(engine::scenes::getScene(sceneName()));
}

OverlayView::OverlayView() : modalview(engine::newGroup(this)), view(engine::newGroup(modalview.get())) {}

void OverlayView::oncreate(const OverlayOptions&)
{
    // The create call just before may already have closed the overlay, and a closed one must not
    // take over the panels.
    if (isOpen()) {
        configurePanels();
    }
}

std::shared_ptr<ScreenBase> OverlayView::screenSelf()
{
    return std::dynamic_pointer_cast<OverlayView>(shared_from_this());
}

OverlayViewPtr showOverlay(const std::string& path, const OverlayOptions& options, std::function<void()> onclose)
{
    if (!engine::modules::isRegistered(path)) {
        engine::logLine("showOverlay: no screen is registered under " + path);
        return nullptr;
    }
    // Remembered so that a failed cast forgets only a module which this call itself loaded, not
    // one already in use.
    const bool wasLoaded = engine::modules::isLoaded(path);
    const OverlayViewPtr overlay = engine::modules::load<OverlayView>(path);
    if (!overlay) {
        engine::logLine("showOverlay: " + path + " is no overlay screen");
        if (!wasLoaded) {
            engine::modules::forget(path);
        }
        return nullptr;
    }
    // A second request returns the open overlay unchanged; its options and onclose are not used.
    if (overlay->isOpen()) {
        engine::logLine("showOverlay: " + path + " is open already");
        return overlay;
    }
    const std::shared_ptr<engine::Scene> scene = engine::scenes::currentScene();
    if (!scene) {
        engine::logLine("showOverlay: no scene to open " + path + " over");
        engine::modules::forget(path);
        return nullptr;
    }
    ui_group_add(scene, overlay);
    // The view group lies inside modalview, so touches that nothing in the view takes stop here
    // and do not reach the screen beneath.
    if (options.isModal == true) {
        overlay->modalview->onTouch = swallowTouch;
    }
    overlay->packageName = path;
    // Set before create so that the screen counts as open while it builds itself and close works
    // from there.
    overlay->open_ = true;
    overlay->create(options);
    overlay->oncreate(options);
    overlay->closingHook_ = std::move(onclose);
    return overlay;
}

bool isOnCurrentScene(const ScreenBase& screen)
{
    const std::shared_ptr<engine::Scene> current = engine::scenes::currentScene();
    if (!current) {
        return false;
    }
    if (const auto* scene = dynamic_cast<const engine::Scene*>(&screen)) {
        return scene == current.get();
    }
    // A screen that is neither a scene nor an overlay cannot be placed and counts as current.
    const auto* overlay = dynamic_cast<const OverlayView*>(&screen);
    if (!overlay) {
        return true;
    }
    if (!overlay->isOpen()) {
        return false;
    }
    // An open overlay may still belong to another scene, so its parents are searched for the
    // current scene's view.
    for (const engine::DisplayObject* at = overlay; at != nullptr; at = at->parent()) {
        if (at == current->view.get()) {
            return true;
        }
    }
    return false;
}

void OverlayView::close()
{
    if (!open_) {
        return;
    }
    // Cleared first, so that a close called again from the hook or from ondestroy returns at once.
    open_ = false;
    // the registry and the scene let go of this screen below
    const auto keep = shared_from_this();
    if (closingHook_) {
        // Moved out before the call so that it runs once. The overlay is still in its scene at
        // that moment, and ondestroy has not run yet.
        const auto hook = std::move(closingHook_);
        hook();
    }
    ui_group_remove(engine::scenes::currentScene(), std::dynamic_pointer_cast<engine::Group>(keep));
    ondestroy(Record::object());
    removeSelf();
    engine::modules::forget(packageName);
}

} // namespace gameui
