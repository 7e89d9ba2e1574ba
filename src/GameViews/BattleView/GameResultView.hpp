#pragma once
// The window that closes a battle: its title and a horizontal strip of what the battle brought or cost (the dead
// in their death animation, containers, lost resources and buildings). Its cross lets the battle be left.

#include "GameViews/BattleViewModel/BattleViewContract.hpp"
#include "Utils/gameui/SkeletonObject.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/display.hpp>
#include <engine/scroll.hpp>

#include <memory>
#include <vector>

class GameResultView {
public:
    struct Item {
        engine::GroupPtr group;
        SkeletonObjectPtr spineObject;
    };
    static constexpr float kObjectStep = 320, kResourceStep = 300;
    static constexpr float kStripHeight = 500;

    // Opens over the group; the cross closes the window and then runs the record's onComplete.
    GameResultView(engine::Group& parent, const BattleResultParams& params);
    ~GameResultView();
    GameResultView(const GameResultView&) = delete;
    GameResultView& operator=(const GameResultView&) = delete;

    void createStockView();
    // Off: the skeletons stop (and with release are dropped); on: they run again.
    void enableSpineAnimations(bool on, bool release = false);
    // Removes the window; the veil stays.
    void close();

    gameui::WindowPtr window;
    gameui::FadePtr veil;
    std::shared_ptr<engine::ScrollView> scrollView;
    std::vector<Item> viewItems;
    ui::ButtonPtr closeBtn;

    // The centre of item k (1-based) from the strip's left edge.
    static float itemCentre(float step, int k) { return (step - 10) * (static_cast<float>(k) - 0.375f); }

private:
    Item createResultUnitItem(GameObject& object);
    Item createResultResourceItem(const Resource& resource);
    Item createResultBuildingItem(GameObject& building);

    BattleResultParams params_;
};
