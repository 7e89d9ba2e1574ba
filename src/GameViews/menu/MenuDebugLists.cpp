// The development lists of the main menu, shown only in debug mode: the battles of the first planet with a test
// crew, a dialogue of the quest book, and the tile game.
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/menu.hpp"
#include "Utils/Globals.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>
#include <engine/scroll.hpp>

namespace {

// Ids that openDebugBattle looks up one by one under "spacesuits"; an id with no unit behind it is
// logged and skipped there, so a stale entry here costs one crew member and not the battle.
constexpr const char* kTestCrew[] = {"2", "3", "5", "6", "10", "11", "12", "13", "14", "15", "16", "17", "18"};
// Used both for inserting the rows and for drawing them, so the two must stay the same number. The
// row's rectangle is 4 lower, 56 in a row of 60, which leaves a thin gap between neighbours.
constexpr float kRowHeight = 60;

// Writes the value twice: as the unit's current value and, where the option has levels, as the
// resource of its first level. An option without levels gets the current value alone. `feature`
// must be a name known under "features", because the type found for it is dereferenced unchecked.
void setWithLevelOne(GameObject& unit, const char* feature, double value)
{
    const ResourceType* type = ResourceTypes::type("features", feature);
    unit.setCurrentValueForOption(engine::Record(value), type);
    if (std::vector<OptionLevel>* levels = unit.baseObject().levelsForOption(type->parentType, type->name);
        levels && !levels->empty()) {
        levels->front().resource.setValue(engine::Record(value));
    }
}

} // namespace

// Without an object manager the file stays null, and battlesOfFirstPlanet turns that into a log
// line and an empty list, so the caller needs no check of its own.
std::vector<engine::Record> MenuScene::debugBattles()
{
    GameModel& model = GameModel::instance();
    std::shared_ptr<engine::Record> file =
        model.objects ? model.objects->getJsonData(DataFileRef{"Galaxy/PlanetSystem_1", false}) : nullptr;
    return battlesOfFirstPlanet(file.get());
}

std::vector<engine::Record> MenuScene::battlesOfFirstPlanet(const engine::Record* file)
{
    if (!file || !file->is_object()) {
        engine::logLine("menu: the planet system 1 cannot be read; the battle list is empty");
        return {};
    }
    const engine::Record battles =
        engine::getArray(engine::getRecord(engine::getRecord(*file, "1"), "cells"), "battles");
    std::vector<engine::Record> list;
    for (const engine::Record& battle : battles) {
        // Entries that are not objects are dropped, so the callers can read fields such as "text"
        // from what is returned and openDebugBattle can add a field to its copy.
        if (battle.is_object()) {
            list.push_back(battle);
        }
    }
    return list;
}

// Outside debug mode this returns at once and debugButtons stays empty. Otherwise the three
// buttons stand 180, 270 and 360 below originY; with a height of 70 that leaves 20 between them.
void MenuScene::createDebugButtons()
{
    if (!GLOBALS.debugMode) {
        return;
    }
    // The buttons belong to the scene, so a shared pointer in their handlers would let the scene
    // keep itself alive. The handlers hold a weak one and do nothing once the scene is gone.
    std::weak_ptr<MenuScene> weak = std::dynamic_pointer_cast<MenuScene>(screenSelf());
    // Each caption is paired with the method its button runs; a new debug entry needs only a new
    // line here, and the loop places it below the others.
    const std::pair<const char*, void (MenuScene::*)()> entries[] = {
        {"BATTLE", &MenuScene::showDebugBattles},
        {"DIALOG", &MenuScene::showDebugDialogs},
        {"Runner", &MenuScene::openDebugRunner},
    };
    float y = static_cast<float>(originY) + 180;
    for (const auto& [caption, step] : entries) {
        auto button = gameui::createDefaultButton({.width = 220,
                                                   .height = 70,
                                                   .x = static_cast<float>(originX) + 130,
                                                   .y = y,
                                                   .group = view.get(),
                                                   .caption = {.text = caption, .size = 26},
                                                   .onpress = [weak, step = step](ui::Button*) {
                                                       // The locked pointer also keeps the scene alive
                                                       // until the step has returned.
                                                       if (const auto self = weak.lock()) {
                                                           ((*self).*step)();
                                                       }
                                                   }});
        // The captions stand as they are written.
        button->setText(caption);
        button->caption->setText(caption);
        button->name = std::string("debug_") + caption;
        debugButtons.push_back(button);
        y += 90;
    }
}

// Shows one row for each caption and passes the zero-based index of a tapped row to `choose`. The
// caller must therefore keep its own data in the same order as the captions.
void MenuScene::showDebugList(const std::vector<std::string>& captions, std::function<void(size_t)> choose)
{
    // The list on screen is taken off before the member is overwritten, so two lists never lie
    // over each other.
    if (debugList) {
        debugList->removeSelf();
        debugList.reset();
    }
    // The height covers the area beyond the origin at both ends, less 120 for margins: screenH 960
    // with originY -88 gives 960 + 176 - 120 = 1016.
    const float w = 560, h = static_cast<float>(screenH - 2 * originY) - 120;
    debugList = engine::newTableView(view.get(), static_cast<float>(centerX), static_cast<float>(centerY), w, h);
    debugList->name = "debugList";
    debugList->horizontalScrollDisabled = true;
    // Rows can be drawn after this method has returned, when the `captions` reference may be dead,
    // so the renderer shares ownership of a copy.
    auto shown = std::make_shared<std::vector<std::string>>(captions);
    debugList->onRowRender = [shown, w](engine::TableRow& row) {
        auto back = engine::newRect(row.view.get(), w / 2, kRowHeight / 2, w, kRowHeight - 4);
        back->setFillColor(0.1f, 0.14f, 0.16f, 0.9f);
        // Names count from 1 while row indexes count from 0: the row with index 0 is
        // "debug_row_1".
        back->name = "debug_row_" + std::to_string(row.index + 1);
        ui::createText({.text = row.index < shown->size() ? (*shown)[row.index] : std::string(),
                        .x = 16,
                        .y = kRowHeight / 2,
                        .size = 22,
                        .color = pColor.white,
                        .align = {0, 0.5f},
                        .group = row.view.get()});
    };
    debugList->onRowTouch = [choose = std::move(choose)](const engine::TableRowEvent& event) {
        // Other touch phases are ignored, so one press chooses once. The check of `choose` matters
        // because calling an empty std::function throws.
        if (event.phase == "tap" && event.row && choose) {
            choose(event.row->index);
        }
    };
    // The rows go in after both callbacks are set, so a row drawn on insertion already finds its
    // renderer.
    for (size_t i = 0; i < captions.size(); ++i) {
        debugList->insertRow(kRowHeight);
    }
}

// Numbers the captions from 1, so a first battle with the text "Ambush" reads "1 pl: 1 t: Ambush".
// The planet is a constant because debugBattles reads only planet "1".
void MenuScene::showDebugBattles()
{
    const std::vector<engine::Record> battles = debugBattles();
    std::vector<std::string> captions;
    for (size_t i = 0; i < battles.size(); ++i) {
        captions.push_back(std::to_string(i + 1) + " pl: 1 t: " + engine::getString(battles[i], "text"));
    }
    std::weak_ptr<MenuScene> weak = std::dynamic_pointer_cast<MenuScene>(screenSelf());
    // The handler keeps its own copy of the battles, since the local vector is gone by the time a
    // row is tapped.
    showDebugList(captions, [weak, battles](size_t index) {
        if (const auto self = weak.lock(); self && index < battles.size()) {
            self->openDebugBattle(battles[index]);
        }
    });
}

// The order matters: old data is removed, a new game starts and gets its location, and only then
// is the ship fetched and manned, so the crew goes into the new game's ship. The event is created
// and started last, just before its view is requested.
void MenuScene::openDebugBattle(const engine::Record& battle)
{
    GameModel& model = GameModel::instance();
    model.removeGameData({true});
    model.startGame();
    model.setSpaceLocation(engine::Record{{"planetSystemId", "1"}, {"planetId", "1"}});
    model.updateGalaxy();
    auto* ship = dynamic_cast<GameShip*>(model.getShip().get());
    // With no ship, or no stock on it, the crew is skipped and the battle still opens.
    GameModuleStock* stock = ship ? ship->stock() : nullptr;
    if (stock && model.objects) {
        for (const char* id : kTestCrew) {
            // The ids are requested singly, so an empty result points to exactly one missing
            // spacesuit and the rest still join.
            const auto built = model.objects->gameUnits(
                GameUnitsParams{engine::Record::array({engine::Record{{"id", id}}}), "spacesuits"});
            if (built.empty() || !built.front()) {
                engine::logLine(std::string("menu: the test spacesuit ") + id + " is not in the catalogue; left out");
                continue;
            }
            setWithLevelOne(*built.front(), "armor", 200);
            setWithLevelOne(*built.front(), "life", 150);
            stock->addObjectForOption(built.front(), ResourceTypes::type("stock", "spacesuits"));
        }
    }
    // The flag goes into a copy, which leaves the list's own record unchanged for another tap.
    engine::Record params = battle;
    params["isTest"] = true;
    // With an event manager the event is made by it and registered before it starts; without one a
    // free-standing event is built from the same data, and the view holds it through `show`.
    std::shared_ptr<GameEvent> event = model.events ? model.events->newEvent({{"t", "battle"}, {"params", params}})
                                                    : GameEvent::newWithData({{"t", "battle"}, {"params", params}});
    if (model.events) {
        model.events->addEvent(event);
    }
    event->start();
    gameui::ShowViewParams show{.view = "GameViews.BattleView"};
    show.data.objects["gameEvent"] = event;
    show.time = 500;
    gameModelShowView(std::move(show));
}

// Starts a game and opens dialogue "e" at once, with a one-row list lying under it. Only a tap on
// that row removes the game data, starts over and opens dialogue "0"; the index is ignored because
// there is just one row.
void MenuScene::showDebugDialogs()
{
    GameModel& model = GameModel::instance();
    model.startGame();
    std::weak_ptr<MenuScene> weak = std::dynamic_pointer_cast<MenuScene>(screenSelf());
    showDebugList({"0"}, [weak](size_t) {
        if (const auto self = weak.lock()) {
            GameModel& game = GameModel::instance();
            game.removeGameData({true});
            game.startGame();
            self->openDialog("0", "1", true);
        }
    });
    // The list waits under the quest: laid over it, it would take the taps meant for the answers.
    openDialog("e", "1", true, "1.1");
}

// Clears and restarts the game like openDebugBattle, but creates no event: the view is simply
// opened as a modal one.
void MenuScene::openDebugRunner()
{
    GameModel& model = GameModel::instance();
    model.removeGameData({true});
    model.startGame();
    gameModelShowView({.view = "GameViews.PlitkaView", .isModal = true});
}
