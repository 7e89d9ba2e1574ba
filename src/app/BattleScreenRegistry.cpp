/*
 * Registers a factory under BattleView::kPath that makes a new BattleView on each call.
 */
#include "GameViews/BattleView.hpp"
#include "app/ScreenRegistry.hpp"

#include <engine/registry.hpp>

#include <memory>

void registerBattleScreens()
{
    engine::modules::registerModule(BattleView::kPath, [] { return std::make_shared<BattleView>(); });
}
