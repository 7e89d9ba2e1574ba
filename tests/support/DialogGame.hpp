#pragma once
// A game on the shipped data for the dialogue screen's plays, pictures and benchmarks: the start ship, the
// start resources and the dialogue registered, and an opening over the current scene.

#include "support/ShippedModel.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/DialogView.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"

#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <memory>

namespace dialoggame {

// A fresh model with the start ship and resources (an empty documents folder, so no earlier test's save is
// read); false when the shipped ships cannot be read.
inline bool startGame()
{
    GameModel::resetInstance();
    resetGlobals();
    testsupport::clearDocuments();
    loadLocales("en");
    GameModel& model = GameModel::instance();
    model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
    const GameShipsData ships = model.objects->gameShips();
    if (!ships.ships.count("1")) {
        return false;
    }
    model.objects->ship = ships.ships.at("1");
    const engine::Record resources = model.objects->gameMainResources();
    for (const auto& [name, value] : resources.items()) {
        model.mainResources[name] =
            Resource::newWithData(ResourceTypes::type("features", name), engine::Record{{"value", value}});
    }
    engine::modules::registerModule(DialogView::kPath, [] { return std::make_shared<DialogView>(); });
    return true;
}

// Opens the dialogue of the event over the current scene as a screen does; the open screen, or nullptr once it
// has closed.
inline std::shared_ptr<DialogView> open(const DialogEventPtr& event)
{
    auto screen = std::dynamic_pointer_cast<gameui::ScreenBase>(engine::scenes::currentScene());
    if (!screen) {
        return nullptr;
    }
    gameui::ShowViewParams params;
    params.view = DialogView::kPath;
    params.isModal = true;
    params.data.objects["gameEvent"] = event;
    screen->gameModelShowView(params);
    return engine::modules::isLoaded(DialogView::kPath) ? engine::modules::load<DialogView>(DialogView::kPath)
                                                        : nullptr;
}

inline std::shared_ptr<DialogView> open(engine::Record data)
{
    return open(DialogEventPtr(std::make_shared<PlainDialogEvent>(std::move(data))));
}

} // namespace dialoggame
