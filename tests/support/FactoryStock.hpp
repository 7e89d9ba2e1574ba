#pragma once
// A stock the factory works on, laid out by the test on the shipped catalogue: components, trophies and
// containers put into the current ship's lists, and the lists read back.

#include "support/PlanetGame.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/runtime.hpp>

#include <memory>
#include <string>
#include <vector>

namespace factorystock {

using engine::Record;

inline GameModuleStock& stock()
{
    return *planetgame::ship()->stock();
}

inline ObjectList& list(const std::string& name)
{
    return *stock().listNamed(name);
}

// Components, trophies and containers all emptied.
inline void clear()
{
    for (const char* name : {"components", "trophies", "containers"}) {
        list(name).clear();
    }
}

inline GameObjectPtr build(const std::string& family, const Record& entry)
{
    const auto built = GameModel::instance().objects->gameUnits({Record::array({entry}), family});
    return built.empty() ? nullptr : built.front();
}

inline void addComponents(const std::string& id, const std::string& typeId, int count)
{
    for (int k = 0; k < count; ++k) {
        list("components").push_back(build("components", {{"id", id}, {"typeId", typeId}}));
    }
}

// A dead unit of the family among the trophies; an enemy's is drawn as one.
inline GameObjectPtr addTrophy(const std::string& family, const std::string& id, bool drawAsEnemy = true)
{
    GameObjectPtr unit = build(family, {{"id", id}});
    if (unit && drawAsEnemy) {
        unit->customParams()["drawAsEnemy"] = true;
    }
    if (unit) {
        list("trophies").push_back(unit);
    }
    return unit;
}

// A container of the catalogue id holding the component {id, typeId}; none with an empty id.
inline GameObjectPtr addContainer(const std::string& id, const std::string& componentId = "9",
                                  const std::string& componentTypeId = "1")
{
    GameObjectPtr container = build("containers", {{"id", id}, {"typeId", "1"}});
    if (container && !componentId.empty()) {
        container->customParams()["componentsData"] = {{"id", componentId}, {"typeId", componentTypeId}};
    }
    if (container) {
        list("containers").push_back(container);
    }
    return container;
}

// How many components of that kind the stock holds.
inline int64_t components(const std::string& id, const std::string& typeId)
{
    return countOf(stock().componentCounts(100), id, typeId);
}

// The dismantlings' events in list order.
inline std::vector<std::shared_ptr<GameEvent>> demountEvents()
{
    std::vector<std::shared_ptr<GameEvent>> found;
    for (const auto& event : GameModel::instance().events->events()) {
        if (event->type() == "demountConverter") {
            found.push_back(event);
        }
    }
    return found;
}

// The titles of the "showBattleResult" pop-ups posted while it lives; it empties the pop-up queues when it goes,
// so what a play queued is not the next play's.
class PopupTitles {
public:
    PopupTitles()
    {
        listener_ = engine::runtime::addNamedEventListener("showBattleResult",
                                                           [this](const engine::runtime::NamedEvent& event) {
                                                               titles.push_back(engine::getString(event.info, "title"));
                                                           });
    }
    ~PopupTitles()
    {
        engine::runtime::removeListener(listener_);
        gameui::resetResultQueues();
    }
    PopupTitles(const PopupTitles&) = delete;
    PopupTitles& operator=(const PopupTitles&) = delete;

    std::vector<std::string> titles;

private:
    engine::ListenerId listener_ = 0;
};

} // namespace factorystock
