#pragma once
// The controls over the fight: the ship's top panel (its picture, the round label, the gun and the support
// buttons with their prices), the back button, the action menu's wait button at the bottom right and the weapon
// picker at the bottom centre. They hold no rules: every press asks the battle's rules, which drive them back.

#include "GameViews/BattleViewModel/BattleViewContract.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/display.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BattleView;

class BattleHud {
public:
    // The top panel.
    struct QueueWindow {
        gameui::WindowPtr window;
        engine::GroupPtr buttonsGroup;
        // "gunButton", "repair", "hill", "control" and "backButton" when there is one
        std::map<std::string, ui::ButtonPtr> buttons;
        std::shared_ptr<gameui::PriceButton> gunButton;
        // The gun is never available on this map.
        bool gunCancel = false;
        ui::TextObjectPtr raundText;
        ui::ButtonPtr backButton;
    };
    struct ActionMenu {
        engine::GroupPtr group;
        engine::GroupPtr buttonsGroup;
        std::vector<ui::ButtonPtr> buttons;
        gameui::WindowPtr spacesuitview;
        std::vector<ui::ButtonPtr> pickerButtons;
    };
    static constexpr float kPanelHeight = 250;
    static constexpr float kShipButtonWidth = 250, kShipButtonHeight = 90;

    explicit BattleHud(BattleView& scene);
    ~BattleHud();
    BattleHud(const BattleHud&) = delete;
    BattleHud& operator=(const BattleHud&) = delete;

    void showTopPanelView(const TopPanelParams& params);
    void showActionMenuForUnit(const ActionMenuParams& params);
    void setBackButtonAlpha(float alpha);
    // The back button exists, is visible and fully shown.
    bool backButtonShown() const;

    // The gun's price: the bombs one shot costs, negated; -20 without a bombs option.
    double gunPrice() const;
    // Whether a ship button may be pressed: a non-zero price within the balance (the gun may cost nothing).
    static bool affordable(double price, double balance, bool zeroAllowed);

    QueueWindow queueW;
    std::optional<ActionMenu> actionMenu;
    gameui::ManualScreenPtr tutorialMask;

private:
    void createBackButton();
    void createShipButtons();
    void lockControls(bool locked);
    void showMenu(const ActionMenuParams& params);
    void showWeaponPicker(TileUnit& unit, const std::optional<WeaponsCanShoots>& available);
    void tutorialHandOff();
    ui::ButtonPtr addMenuButton(const std::string& title, const std::string& icon, float captionSize,
                                const std::string& name, std::function<void()> press, bool enabled);

    BattleView* scene_;
};
