#pragma once
// The placement window before a fresh fight: the player's units in a scrolling list with their picture, name and
// battle stats; a unit dragged from its row onto one of the offered cells of the three left columns stands there.
// The last unit placed, or the start button, closes the window and begins the fight.

#include "Utils/gameui/Windows.hpp"

#include <engine/display.hpp>
#include <engine/scroll.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BattleView;
class GameObject;
class TileData;
class TileUnit;

class ArrangeView {
public:
    struct Row {
        std::shared_ptr<TileUnit> unit;
        // 1-based place in the list
        int yIndex = 0;
        engine::GroupPtr group;
        // The press handler of the row's group; detached once the unit stands on the grid.
        engine::TouchListener groupTouch;
        // Makes the whole row take touches.
        std::shared_ptr<engine::Rect> hitArea;
    };

    // A drop cell and its zone, fixed at the press.
    struct DropZone {
        TileData* cell = nullptr;
        float x = 0, y = 0;
    };
    static constexpr float kZoneWidth = 102.5f, kZoneHeight = 55;
    static constexpr float kRowStep = 143;
    static constexpr float kPictureSize = 104;

    ArrangeView(BattleView& scene, const std::vector<std::shared_ptr<TileUnit>>& units);
    ~ArrangeView();
    ArrangeView(const ArrangeView&) = delete;
    ArrangeView& operator=(const ArrangeView&) = delete;

    // Takes the window off the screen (a drag in progress is dropped).
    void close();
    // The unit of the row stands on the grid: the row stops reacting and greys, the start button is enabled.
    void markPlaced(Row& row);
    // Whether the point lies strictly inside a zone.
    static bool insideZone(const DropZone& zone, float x, float y);

    gameui::WindowPtr window;
    std::shared_ptr<engine::ScrollView> scrollView;
    std::vector<std::shared_ptr<Row>> arrangeUnitGroups;
    std::shared_ptr<ui::Button> buttonStartBattle;
    bool step5a = false;

    // The stats block of one unit: one badge per stat, two columns of four.
    static engine::GroupPtr createArrangeInfoView(GameObject& unit, const std::string& raceName);

private:
    void createArrangeUnitRow(const std::shared_ptr<TileUnit>& unit, int index);
    bool pickUp(const std::shared_ptr<Row>& held, const engine::TouchEvent& event);
    bool dragTouch(const engine::TouchEvent& event);
    void highlight(int zone);
    void drop();
    void startPressed();

    BattleView* scene_;
    // The drag in progress.
    std::weak_ptr<Row> dragged_;
    std::shared_ptr<engine::ImageRect> picture_;
    std::vector<DropZone> zones_;
    int highlighted_ = -1;
};
