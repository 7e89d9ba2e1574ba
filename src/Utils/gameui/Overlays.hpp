#pragma once
// Overlay screens (drawn over the current scene, on its overlay stack) and the contract every screen follows:
// the record it is opened with, the record it hands back when it closes, and its navigation function.

#include "BusinessLayer/Resource.hpp"
#include "GameModel/PanelsTable.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace gameui {

class ScreenBase;

// What a closing screen hands its opener; fromView is the closing screen's module path.
struct ViewResult {
    std::string fromView{};
    Record params = Record::object();
    std::optional<std::string> dialogId{};
    // the dialogue's event
    std::any gameEvent{};
    // the chosen answer's transition
    std::optional<Resource> transitionData{};
    std::optional<bool> didBought{};
    std::optional<bool> fromViewIsModal{};
};

using ViewResultHandler = std::function<void(const ViewResult&)>;

// The record a screen is opened with.
struct SceneParams {
    ViewResultHandler nextViewCallBack{};
    // The opening screen; the opened one restores its panels when it closes.
    std::weak_ptr<ScreenBase> parentView{};
    // The confirmation, house and alert screens hand their chosen action here.
    std::function<void(const Record& action)> buttonCallback{};
    // The fields of single screens that are plain records (category, wallsData, ...).
    Record record = Record::object();
    // The live objects single screens are given (gameEvent, unit, tileUnit, ...), by field name.
    std::map<std::string, std::any> objects{};
    // The landing scene: present asks for the landing (never called); the function run after the take-off.
    std::function<void()> showLandAnimation{};
    std::function<void()> showLaunchAnimation{};
};

// The argument of a screen's navigation function.
struct ShowViewParams {
    std::string view{};
    // true opens an overlay; anything else changes the scene
    std::optional<bool> isModal{};
    SceneParams data{};
    // fade of a scene change in ms (200 when not given)
    std::optional<double> time{};
    // the handler that receives the opened screen's result, in place of the screen's own
    ViewResultHandler nextViewCallBack{};
};

// A side-panel button's record as a navigation request.
ShowViewParams showViewParamsOf(const SidePanelButtonOption& option);

// What every scene and overlay of the game is: it configures the panels for itself, may have a main window
// that the back key closes, and opens the next screen through its navigation function.
class ScreenBase : public PanelsScene {
public:
    // Calls GameModel::configurePanels with this screen, its panel key and a side-panel handler that forwards
    // the pressed button to gameModelShowView.
    virtual void configurePanels() {}
    // The screen's own result handler for the screens it opens.
    virtual void onViewResult(const ViewResult&) {}
    // The settings changed the language: the screen shows its texts again in it.
    virtual void updateButtonsLocales() {}
    // What the screen adds to the data of the screen it opens (the planet hands the shop its ship swap).
    virtual void addShowViewData(ShowViewParams&) {}
    // The screen's own preparation before it opens another one.
    virtual void prepareShowView(const ShowViewParams&) {}

    // The navigation function: sets the result handler and parent on the data, then opens an overlay (isModal)
    // or changes the scene with a fade.
    void gameModelShowView(ShowViewParams params);

    // The screen's main window, read by the back key.
    WindowPtr window{};
    bool hasOpenWindow() const override;
    std::optional<bool> windowManualOnPressClose() override;

    // This screen as the panels and its children hold it.
    virtual std::shared_ptr<ScreenBase> screenSelf() = 0;

protected:
    void configurePanelsAs(const std::string& panelKey);
};

// A scene that follows the screen contract.
class SceneScreen : public engine::Scene, public ScreenBase {
public:
    std::shared_ptr<ScreenBase> screenSelf() override;
};

// The options of showOverlay.
struct OverlayOptions {
    std::optional<bool> isModal{};
    SceneParams params{};
};

// The display group of an overlay screen and its module instance. A screen derives from it and is registered
// under its module path with a factory that calls newScene.
class OverlayView : public engine::Group, public engine::Module, public ScreenBase {
public:
    OverlayView();

    // the overlay group's only child
    engine::GroupPtr modalview{};
    // where the screen draws everything
    engine::GroupPtr view{};
    // the module path it was opened under
    std::string packageName{};

    // Builds the screen.
    virtual void create(const OverlayOptions&) {}
    // Right after create: an overlay still open configures the panels for itself.
    virtual void oncreate(const OverlayOptions&);
    // While it closes: release what was registered outside the group.
    virtual void ondestroy(const Record&) {}

    // Closes the overlay: hook, stack, ondestroy, removal, and the module forgotten so the next opening runs
    // afresh. A second call does nothing.
    void close();
    bool isOpen() const { return open_; }

    std::shared_ptr<ScreenBase> screenSelf() override;

private:
    friend std::shared_ptr<OverlayView> showOverlay(const std::string&, const OverlayOptions&, std::function<void()>);
    std::function<void()> closingHook_{};
    bool open_ = false;
};
using OverlayViewPtr = std::shared_ptr<OverlayView>;

// A new overlay group (of a screen's own class) with its modalview and view.
template <class T = OverlayView> std::shared_ptr<T> newScene()
{
    return std::make_shared<T>();
}

// The screen is the current scene, or an open overlay over it: a closing screen gives its opener back its
// panels only then (the opener may have changed the scene meanwhile).
bool isOnCurrentScene(const ScreenBase& screen);

// Opens the overlay module of the path over the current scene. An unknown path prints one line and opens
// nothing (nullptr); a path already open is answered with the open screen and a console line.
OverlayViewPtr showOverlay(const std::string& path, const OverlayOptions& options, std::function<void()> onclose = {});

} // namespace gameui
