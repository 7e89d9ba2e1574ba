#pragma once
// The head-up display: the resource panel along the top edge with a rolling counter per main resource, and the
// side panel of oval buttons hanging from the top edge with a red "!" badge for news. Both live in the root
// group above every scene.

#include "BusinessLayer/ResourcePanel.hpp"
#include "BusinessLayer/SideMenu.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/runtime.hpp>
#include <engine/transition.hpp>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gameui {

// One counter of the resource panel: a ring, the resource's icon, the shown value and "/" with the maximum.
class ResourceElement {
public:
    std::string name{};
    std::shared_ptr<engine::ImageRect> ring{};
    std::shared_ptr<engine::ImageRect> icon{};
    ui::TextObjectPtr valueText{};
    ui::TextObjectPtr maxText{};
    engine::GroupPtr group{};
    double value = 0, max = 0;
    double targetValue = 0, targetMax = 0;
    bool animated = false;
    double inc = 5;
    // the ring's turn in degrees (0: at rest); the ring shows it in quarter degrees
    double spin = 0;

    void set(const ResourceElementParams& params);
    // One frame of rolling toward the targets and spinning the ring.
    void update();
    void showValue();
    void showMax();
};

struct ResourcePanelParams {
    engine::Group* group = nullptr;
    std::optional<float> x{}, y{};
};

class ResourcePanelView : public engine::Group, public ResourcePanel {
public:
    WindowPtr bar{};
    engine::GroupPtr counters{};
    // energy, food, metals, bombs, science (those with a panel view record)
    std::vector<std::unique_ptr<ResourceElement>> elements{};
    bool isShowed = false;
    std::function<void(const std::string&)> param{};

    void show(std::function<void(const std::string&)> onpress) override;
    void hide() override;
    void showFade(bool) override {}
    void setResourceElement(const ResourceElementParams& params) override;
    void addAllEventsListeners() override;
    void removeAllEventsListeners();
    ResourceElement* element(const std::string& name);
    // One frame of every counter (the per-frame listener).
    void updateCounters();

private:
    engine::Transition slide_{};
    engine::ListenerId frameListener_ = 0;
};
using ResourcePanelViewPtr = std::shared_ptr<ResourcePanelView>;

ResourcePanelViewPtr createResourcePanel(const ResourcePanelParams& params);

struct SideNotification {
    bool show = false;
    std::any event{};
};

class SidePanelView : public engine::Group, public SideMenu {
public:
    bool isShowed = false;
    std::string buttonsType{};
    std::map<std::string, ui::ButtonPtr> buttons{};
    // the row of buttons while one exists
    engine::GroupPtr window{};
    SideMenuShowParams param{};
    bool interaction = false;
    std::map<std::string, SideNotification> notifications{};
    std::map<std::string, engine::GroupPtr> badges{};

    void show(const SideMenuShowParams& params) override;
    void hide() override { hide({}); }
    // Slides the row out; done runs once it is gone (never when nothing is shown).
    void hide(std::function<void()> done);
    // Each key's badge shows while `show` is set, and comes back whenever the row is built again.
    void notifyButtons(const std::vector<std::string>& keys, bool show, std::any event = {});
    // The badge shows while the event is given and not yet checked by the player.
    void notifyButtonWithEvent(const std::vector<std::string>& keys, const std::shared_ptr<GameEvent>& event) override;
    void drawBadge(const std::string& key);
    bool isSliding() const;

private:
    void buildRow();
    engine::Transition slide_{};
    bool hiding_ = false;
    bool showAfterHide_ = false;
    std::vector<std::function<void()>> hideDone_;
};
using SidePanelViewPtr = std::shared_ptr<SidePanelView>;

// Made inside GLOBALS.group.
SidePanelViewPtr createSidePanel();

// Start-up: both panels in GLOBALS.group, kept in GLOBALS.panel and GLOBALS.sidemenu, the counters running.
void createPanels();

} // namespace gameui
