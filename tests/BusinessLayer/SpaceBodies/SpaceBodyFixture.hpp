/*
 * Gives tests one way to put a live planet on top of its catalogue object and to reach its cells
 * by number. A saved record is handed to both layers: to the catalogue planet as its current
 * params and to the live planet as its save.
 */
#pragma once
// Builds catalogue and live planets straight from small inline records, with the tutorial and video switches
// under the test's control.

#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/Ports.hpp"
#include "BusinessLayer/TutorialPort.hpp"

#include <engine/random.hpp>

#include <memory>
#include <optional>
#include <string>

namespace spacefixture {

using engine::Record;

// One object serves as both ports. The flags are read at each call, so the answers change as soon
// as a test flips one.
struct Modes : TutorialPort, VideoModePort {
    bool tutorial = false;
    bool video = false;
    bool tutorialActive() const override { return tutorial; }
    bool videoModeActive() const override { return video; }
};

inline std::shared_ptr<GameSpaceBodyPlanet> planet(const Record& entry, const std::optional<Record>& saved = {},
                                                   std::shared_ptr<Modes> modes = nullptr, const std::string& id = "3")
{
    BaseData data;
    data.id = id;
    data.params = std::make_shared<Record>(entry);
    data.currentParams = saved.value_or(Record::object());
    // Without modes both ports stay null.
    data.ports.tutorial = modes;
    data.ports.video = modes;
    return std::make_shared<GameSpaceBodyPlanet>(
        GameObjectInit{saved, std::make_unique<BaseSpaceBodyPlanet>(data), nullptr});
}

// The planet must have cells. Numbers start at 1, and an absent one throws from at().
inline GameSpaceBodyPlanetCell& cell(const GameSpaceBodyPlanet& planet, int number)
{
    const auto& cells = std::get<std::map<std::string, GameObjectPtr>>(*planet.cells());
    return dynamic_cast<GameSpaceBodyPlanetCell&>(*cells.at(std::to_string(number)));
}

// The kind of content of a cell: "quest", "battle", "wall" or "grass".
inline std::string contentOf(GameSpaceBodyPlanetCell& cell)
{
    // The quest key is tested first, so a cell with both a quest and a wall counts as "quest".
    const Record& params = cell.customParams();
    if (params.contains("questData")) {
        return "quest";
    }
    if (params.contains("battleData")) {
        return "battle";
    }
    if (params.contains("wallsData")) {
        return "wall";
    }
    return "grass";
}

} // namespace spacefixture
