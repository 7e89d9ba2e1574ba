#pragma once
// What the game model asks of the side menu; the interface kit draws it, tests record the calls.

#include <engine/record.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a side button opens: `view` as an overlay (isModal) or a new scene with `data`, or one of the two
// actions "doBackEvent" and "doLand" (no isModal, no data).
struct SidePanelButtonOption {
    std::string view;
    std::optional<bool> isModal;
    std::optional<engine::Record> data;

    bool operator==(const SidePanelButtonOption&) const = default;
};

struct SideMenuButton {
    std::string key;
    SidePanelButtonOption buttonOption;
};

struct SideMenuShowParams {
    std::string buttonsType;
    std::vector<SideMenuButton> buttons;
    // A press on a button hands over its option.
    std::function<void(const SidePanelButtonOption&)> onpress;
};

class GameEvent;

class SideMenu {
public:
    virtual ~SideMenu() = default;

    // Shows the buttons it knows ("menu", "shop"); nothing happens when shown already with the same type.
    virtual void show(const SideMenuShowParams& params) = 0;
    virtual void hide() = 0;
    // Badges each named button while the event is given and its record has no true `checked`; clears it
    // otherwise.
    virtual void notifyButtonWithEvent(const std::vector<std::string>& keys,
                                       const std::shared_ptr<GameEvent>& event) = 0;
};
