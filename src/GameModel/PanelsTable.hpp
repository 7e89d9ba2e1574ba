#pragma once
// The panel table: for every screen's panel key, whether the resource panel and the side menu show, and with
// which side buttons. Screens never decide this themselves; they call GameModel::configurePanels.

#include "BusinessLayer/SideMenu.hpp"

#include <engine/record.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

class ResourcePanel;
class SideMenu;

struct SidePanelOptions {
    std::string buttonsType;
    std::vector<std::string> buttons;
};

struct ResourcePanelOptions {
    bool showFade = false;
};

struct PanelViewRow {
    std::string view;
    bool showSidePanel = false;
    std::optional<SidePanelOptions> sidePanelOptions;
    bool showResourcePanel = false;
    std::optional<ResourcePanelOptions> resourcePanelOptions;
    // The Android back key may ask the screen's open window to close itself.
    std::optional<bool> manualOnPressClose;
};

struct PanelsConfig {
    std::map<std::string, SidePanelButtonOption> sidePanelButtons;
    // Searched in order; the first row of a key wins.
    std::vector<PanelViewRow> views;

    // The game's table.
    static const PanelsConfig& defaults();
    // The first row whose view equals the key, or nullptr.
    const PanelViewRow* rowForView(const std::string& view) const;
};

// What the Android back key asks of the scene a screen gave to configurePanels.
class PanelsScene {
public:
    virtual ~PanelsScene() = default;
    // True while the scene shows a window of its own.
    virtual bool hasOpenWindow() const { return false; }
    // The open window's own close step: whether it handled the key; nothing when it has no such step.
    virtual std::optional<bool> windowManualOnPressClose() { return std::nullopt; }
    // The scene's own close step: whether it handled the key; nothing when it has none.
    virtual std::optional<bool> sceneManualOnPressClose() { return std::nullopt; }
};

struct PanelsParams {
    std::weak_ptr<PanelsScene> scene;
    // The panel key: the scene's module path (the space scene adds the name of its sub-view).
    std::string view;
    std::function<void(const SidePanelButtonOption&)> sidePanelCallback;
};

struct CurrentActiveViewData {
    std::string view;
    std::weak_ptr<PanelsScene> scene;
};

// Shows or hides the two panels as the row of params.view says (both stay as they are without a row); while
// the tutorial runs the side menu is hidden. Either panel may be null (not created yet).
void applyPanelsConfig(const PanelsConfig& config, const PanelsParams& params, ResourcePanel* panel, SideMenu* sidemenu,
                       bool tutorialActive);
