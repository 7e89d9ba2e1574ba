#pragma once
// The display objects of the battle's grid objects: a cell (its touch quad, its state colour, its obstacle
// picture), a unit (its selection quad, touch quad and skeleton, with its status markers) and the ship's picture.
// Each holds its model object weakly; the model reaches the screen through them.

#include "GameViews/BattleView/BattleGrid.hpp"
#include "GameViews/BattleViewModel/BattleViewContract.hpp"
#include "Utils/gameui/Effects.hpp"
#include "Utils/gameui/QuadImage.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>

#include <memory>
#include <string>
#include <vector>

class BattleView;
class TileData;
class TileUnit;
class TileUnitShip;

// The group, content group and quads every grid view has.
class GridObjectView : public BattleObjectView {
public:
    ScreenPoint position() const override { return {group->x, group->y}; }
    // The hit-point badge at the cell's upper left (an empty record leaves an empty badge).
    void updateHp(const HpValues& hp) override;
    void updateResponse(double response) override;
    // The damage preview over everything at the object's place; a record without show removes it.
    void showAttackInfo(const AttackInfoParams& params);
    // The length in milliseconds of the animation started, 0 without one.
    virtual double startAnimationByType(const std::string& type, bool loop)
    {
        (void)type;
        (void)loop;
        return 0;
    }
    void setColor(const PaletteColor& colour);
    // The position and scale of a grid position, the quads shaped to its cell.
    void fitToCell(int column, int row);

    engine::GroupPtr group;
    engine::GroupPtr gameView;
    ui::ButtonPtr button;
    gameui::QuadImagePtr background;
    battlegrid::CellGeometry geometry;
    engine::GroupPtr unitInfo;
    engine::GroupPtr attackInfoView;

protected:
    explicit GridObjectView(BattleView& scene) : scene_(&scene) {}
    BattleView* scene_;
};

class TileDataView : public GridObjectView {
public:
    TileDataView(BattleView& scene, TileData& cell);
    // The tile picture of the cell's type, and its drawing tier.
    void updateTileTypeInfo(bool animated) override;
    // The obstacle is gone: its picture breaks.
    void onDied();

    TileData* cell;
    engine::GroupPtr typeView;
};

class TileUnitView : public GridObjectView {
public:
    TileUnitView(BattleView& scene, const std::shared_ptr<TileUnit>& unit);
    ~TileUnitView() override;

    double startAnimationByType(const std::string& type, bool loop) override;
    void turnToX(int column) override;
    void addSpineEventListeners();
    void removeSpineEventListeners();
    // Stops everything the view runs and takes it off the screen; the unit loses its view.
    void onDied();
    // The offset of a slot's bone from the view's reference point on screen, 0 without one.
    ScreenPoint slotOffset(const std::string& slot) const;
    // Files the view on top of its row group.
    void fileIntoRow(int row);
    void stopBlink();
    // The status markers: the stopped ones removed, a group made anew.
    void clearSpecialInfo();

    std::weak_ptr<TileUnit> unit;
    SkeletonObjectPtr spineObject;
    engine::GroupPtr unitSpecialInfo;
    std::vector<gameui::EffectPtr> unitSpecialInfoOptions;
    int row = 0;

private:
    void blinkStep();
};

class TileShipView : public BattleObjectView {
public:
    TileShipView(BattleView& scene, TileUnitShip& ship);
    ScreenPoint position() const override { return {gameView->x, gameView->y}; }

    engine::GroupPtr group;
    engine::GroupPtr gameView;
    TileUnitShip* unit;
};
