#pragma once
// One cell of the battle grid: its tile type, its remaining durability, its marks and the parent of the current
// movement search.

#include "GameViews/BattleViewModel/TileObject.hpp"

#include <optional>
#include <string>

class TileData : public TileObject {
public:
    TileData(BattleViewModel& model, const battle::TileType& type, GridPosition at);

    HpValues maxHp() const override;
    HpValues getHp() const override;
    // Only the armour: rounded, never below 0; a cell without durability keeps none.
    void setHp(const HpValues& hp) override;
    bool onReleaseTouch() override;
    void attackedByUnitFirstAttack(TileActor& attacker, bool firstAttack, int area, ShotOverCallback shotOver,
                                   SurvivedCallback end) override;
    void dealWithDamageData(const AttackOutcome& outcome, TileActor* attacker, SurvivedCallback completion) override;

    bool isDestroyable() const { return kHpArmor && *kHpArmor > 0; }
    // The path cost to here, the start cell counted.
    double getGScore() const;
    void updateColorForAction();
    void clearTileData();
    // The cell as its unit would draw it: the marks' colour, never shown during an automatic turn.
    PaletteColor colorForAction() const;

    const battle::TileType* tileType;
    std::optional<double> kHpArmor;
    std::optional<std::string> customImage;
    bool selectedForMovement = false;
    bool selectedForAttack = false;
    bool selectedForHill = false;
    bool selectedForNeighbourAttack = false;
    bool selectedForPlayerArrange = false;
    bool selectedForBarrier = false;
    TileData* parentTile = nullptr;
};
