#pragma once
// A battle on the scene played by the test driver's taps to its end.

#include "support/BattleScene.hpp"

#include <engine/testing.hpp>

#include <cstdlib>
#include <string>

namespace battlescene {

// Plays the player's side by taps until the battle is over: a marked target, else the marked cell nearest an
// enemy, else the wait button; the rules play the other sides. False when it does not end in time.
inline bool playToTheEnd(BattleView& scene, engine::testing::TestDriver& driver)
{
    BattleViewModel& battle = *scene.model();
    for (int step = 0; step < 400 && !battle._gameFinished; ++step) {
        TileActor* actor = battle.selectedActor();
        // The ship's phase holds the round's first unit until it is skipped.
        if (battle.activeMolly && actor && !actor->bIsInAction &&
            !(battle.tileUnitShip && battle.tileUnitShip->bIsInAction)) {
            battle.onActionSkipTurn();
            driver.advanceMs(500);
            continue;
        }
        if (!actor || actor->owner != battle::UnitOwners::me || actor->bIsInAction) {
            driver.advanceMs(500);
            continue;
        }
        TileData* target = nullptr;
        TileData* nearest = nullptr;
        int nearestDistance = 1000;
        for (TileData* cell : battle.cellsInOrder()) {
            if (cell->selectedForAttack) {
                target = cell;
                break;
            }
            if (!cell->selectedForMovement || battle.otherUnitInTile(*cell)) {
                continue;
            }
            for (const auto& enemy : battle.getUnits(battle::UnitOwners::enemy)) {
                const int d =
                    std::abs(enemy->position.x - cell->position.x) + std::abs(enemy->position.y - cell->position.y);
                if (!enemy->died && d < nearestDistance) {
                    nearestDistance = d;
                    nearest = cell;
                }
            }
        }
        if (TileData* tapped = target ? target : nearest) {
            const std::string name =
                "cell_" + std::to_string(tapped->position.x) + "_" + std::to_string(tapped->position.y);
            if (!driver.tap(name)) {
                tapped->onReleaseTouch();
            }
        } else if (!driver.tap("battle.wait")) {
            battle.onActionSkipTurn();
        }
        driver.advanceMs(3000);
    }
    return battle._gameFinished;
}

} // namespace battlescene
