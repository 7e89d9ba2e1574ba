#pragma once
// A battle on the scene played by the test driver's taps and drags: the squad dragged from the placement list
// onto the grid (the list scrolled by a drag where a row is out of sight), and the turns played to the end or to
// a given point.

#include "support/BattleScene.hpp"

#include <engine/testing.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace battlescene {

inline engine::Point centreOf(const engine::DisplayObject& object)
{
    const engine::Bounds b = object.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// Drags the placement list by a row's stats (a press there picks nothing up) until `wanted` stands well inside
// the list; false when no drag brings it there.
inline bool scrollListTo(ArrangeView& list, engine::testing::TestDriver& driver, const engine::DisplayObject& wanted)
{
    for (int attempt = 0; attempt < 12; ++attempt) {
        const engine::Bounds shown = list.scrollView->contentBounds();
        const float y = centreOf(wanted).y;
        if (y > shown.yMin + 70 && y < shown.yMax - 70) {
            return true;
        }
        const engine::DisplayObject* handle = nullptr;
        for (size_t k = 1; k <= list.arrangeUnitGroups.size() && !handle; ++k) {
            const engine::DisplayObject* stats = driver.find("arrangeStats_" + std::to_string(k));
            const float at = stats ? centreOf(*stats).y : 0;
            if (stats && at > shown.yMin + 80 && at < shown.yMax - 80) {
                handle = stats;
            }
        }
        if (!handle) {
            return false;
        }
        const engine::Point from = centreOf(*handle);
        const float way = std::clamp((shown.yMin + shown.yMax) / 2 - y, -200.f, 200.f);
        driver.drag(from.x, from.y, from.x, from.y + way, 8);
        driver.advanceMs(1500);
    }
    return false;
}

// Drags every row's unit onto the first cell offered to it, scrolling the list to rows out of sight; false when
// a row cannot be reached or its drop does not place it.
inline bool dragSquad(BattleView& scene, engine::testing::TestDriver& driver)
{
    while (scene.arrangeView) {
        const std::shared_ptr<ArrangeView> list = scene.arrangeView;
        std::shared_ptr<ArrangeView::Row> open;
        for (const auto& row : list->arrangeUnitGroups) {
            if (!row->unit->position.onGrid()) {
                open = row;
                break;
            }
        }
        if (!open || !scrollListTo(*list, driver, *open->hitArea)) {
            return false;
        }
        const engine::Point from = open->group->localToContent(ArrangeView::kPictureSize / 2 + 4, 80);
        driver.touch(engine::TouchPhase::began, from.x, from.y);
        TileData* target = nullptr;
        for (TileData* cell : scene.model()->cellsInOrder()) {
            if (cell->selectedForPlayerArrange && !target) {
                target = cell;
            }
        }
        if (!target) {
            driver.touch(engine::TouchPhase::ended, from.x, from.y);
            return false;
        }
        const engine::Point to = centreOf(*scene.gridView(*target)->background);
        driver.touch(engine::TouchPhase::moved, (from.x + to.x) / 2, (from.y + to.y) / 2);
        driver.touch(engine::TouchPhase::moved, to.x, to.y);
        driver.touch(engine::TouchPhase::ended, to.x, to.y);
        if (!open->unit->position.onGrid()) {
            return false;
        }
    }
    return true;
}

// Every unit of the side down to one life point and no armour.
inline void weaken(BattleView& scene, int owner)
{
    for (const auto& unit : scene.model()->getUnits(owner)) {
        HpValues hp = unit->getHp();
        if (hp.kHpArmor) {
            hp.kHpArmor = 0;
        }
        hp.kHpLife = 1;
        unit->setHp(hp);
    }
}

// Waits for the battle scene to be the shown one; nullptr when it does not come.
inline std::shared_ptr<BattleView> awaitBattle(engine::testing::TestDriver& driver)
{
    for (int i = 0; i < 40 && engine::scenes::currentSceneName() != BattleView::kPath; ++i) {
        driver.advanceMs(250);
    }
    driver.advanceMs(300);
    return engine::scenes::currentSceneName() == BattleView::kPath
               ? std::dynamic_pointer_cast<BattleView>(engine::scenes::getScene(BattleView::kPath))
               : nullptr;
}

// Taps the result window's cross once the window is open; false when it never opens.
inline bool closeResult(BattleView& scene, engine::testing::TestDriver& driver)
{
    driver.advanceMs(1000);
    if (!scene.gameResultView || !driver.tap("battle.resultClose")) {
        return false;
    }
    driver.advanceMs(1200);
    return true;
}

// How the player's side plays: shooting at what it reaches, or only waiting for the other side.
enum class Play { attack, waitOnly };

// Plays the player's side by taps until `done` holds or the battle is over: a marked target, else the marked cell
// nearest an enemy, else the wait button; the rules play the other sides. `longestTurnMs`, when given, gets the
// longest virtual time one selection lasted. False when neither comes in time.
inline bool playUntil(BattleView& scene, engine::testing::TestDriver& driver, const std::function<bool()>& done,
                      double* longestTurnMs = nullptr, Play play = Play::attack)
{
    BattleViewModel& battle = *scene.model();
    uint64_t selection = battle.selectionCount();
    double selectedAt = driver.timeMs();
    for (int step = 0; step < 400 && !battle._gameFinished && !done(); ++step) {
        if (battle.selectionCount() != selection) {
            selection = battle.selectionCount();
            selectedAt = driver.timeMs();
        }
        if (longestTurnMs) {
            *longestTurnMs = std::max(*longestTurnMs, driver.timeMs() - selectedAt);
        }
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
        for (TileData* cell : play == Play::attack ? battle.cellsInOrder() : std::vector<TileData*>{}) {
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
    return battle._gameFinished || done();
}

// Plays as playUntil until the battle is over.
inline bool playToTheEnd(BattleView& scene, engine::testing::TestDriver& driver, Play play = Play::attack)
{
    return playUntil(
               scene, driver, [] { return false; }, nullptr, play) &&
           scene.model()->_gameFinished;
}

} // namespace battlescene
