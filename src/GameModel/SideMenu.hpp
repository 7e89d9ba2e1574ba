#pragma once
// What the game model asks of the side menu; the interface kit draws it, tests record the calls.

#include "GameModel/PanelsTable.hpp"

#include <functional>
#include <string>
#include <vector>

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

class SideMenu {
public:
    virtual ~SideMenu() = default;

    // Shows the buttons it knows ("menu", "shop"); nothing happens when shown already with the same type.
    virtual void show(const SideMenuShowParams& params) = 0;
    virtual void hide() = 0;
};
