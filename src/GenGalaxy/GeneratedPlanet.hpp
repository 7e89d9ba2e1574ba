#pragma once
// A planet of the generated system: its look, place and enemy, what happens when the ship reaches its orbit,
// and the battle set-up fought there, built once. It is never saved.

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the generated planets read while the system lives: the generator tables and the army level ("1".."6").
struct GenGalaxyContext {
    std::shared_ptr<const Record> tables;
    std::function<std::string()> armyLevel;
};

class GeneratedPlanet : public GameSpaceBody {
public:
    // `record` holds the planet's fields (planetView, planetPosition, planetType, _id, enemy ...).
    GeneratedPlanet(const Record& record, std::shared_ptr<const GenGalaxyContext> context);

    const std::string& id() const override { return _planetId; }
    // {position = planetPosition, view = defaultFile of planetView}.
    Record viewParams() const override;
    std::optional<Coordinates> coordinates() const override;
    Record idData() const override;
    std::string name() const override;
    Record dataForSave() const override { return Record(); }
    bool isLandingAvaliablel() const override { return true; }
    // A list (not keyed by id) with the generated hole, empty without an enemy.
    const CapacityContents* holes() const override { return &_holes; }
    const CapacityContents* cells() const override { return &_cells; }
    bool incCurrentValueForOption(double, const ResourceType*) override { return false; }
    Resource* getCurrentObjectForOption(const ResourceType*) override { return nullptr; }

    // The enemy kind, or nothing.
    std::optional<std::string> enemy() const;
    // What happens on arrival: a dialogue, the battle confirmation, or an empty-planet notice.
    Record toOrbitEventData();
    // The planet's battle set-up, built at the first call and then kept; {abordaz: true} asks for boarding.
    Record generateArmyParams(const Record& flags = Record::object());
    void setHole(GameObjectPtr hole);

private:
    std::string _planetId;
    CapacityContents _holes = std::vector<GameObjectPtr>{};
    CapacityContents _cells = std::vector<GameObjectPtr>{};
    std::shared_ptr<const GenGalaxyContext> _context;
};
