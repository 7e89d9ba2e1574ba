#pragma once
// A live planet: its look and name drawn once and saved, its holes or pumps and its 15 cells.

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

class GameSpaceBodyPlanet : public GameSpaceBody {
public:
    explicit GameSpaceBodyPlanet(GameObjectInit init);
    ~GameSpaceBodyPlanet() override;

    static GameObjectPtr newWithData(GameObjectInit init);

    // {position = the catalogue position, view = the chosen view id}.
    Record viewParams() const override;
    Record idData() const override;
    // "p0" for the black hole, "p0_0" for the home planet, else the name of the seed ("p57-312").
    std::string name() const override;
    std::string description() const override;
    bool isLandingAvaliablel() const override { return true; }
    // Holes and pumps keyed by id, cells by number; nullptr when the planet has no such list.
    const CapacityContents* holes() const override { return capacityList("holes"); }
    const CapacityContents* pomps() const override { return capacityList("pomps"); }
    const CapacityContents* cells() const override { return capacityList("cells"); }
    // The child list the type names (holes, pomps, cells), or nullptr.
    const CapacityContents* getCurrentListForOption(const ResourceType* type) const;
    // The save record; its cells are a list in cell order.
    Record dataForSave() const override;

    bool homeplanet() const { return engine::getBool(_customParams, "homeplanet"); }
    // The chosen view id ("28" is the black hole).
    std::string view() const { return engine::getString(_customParams, "_view"); }

private:
    GameSpaceBodyPlanet(Record savedCapacity, GameObjectInit&& init);
};
