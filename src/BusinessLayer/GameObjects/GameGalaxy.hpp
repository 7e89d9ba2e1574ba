#pragma once
// The live galaxy: the live planet systems with their saved state, the planet types by view id (also in the
// generated system, whose planets carry their own type records) and the planet titles of the space map.

#include "BusinessLayer/BaseObjects/PlanetType.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetSystem.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct GalaxyObjects;

struct PlanetLocTitles {
    std::string t;
    std::string st;
};

class GameGalaxy : public GameObject {
public:
    explicit GameGalaxy(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    const std::map<std::string, std::shared_ptr<GameSpaceBodyPlanetSystem>>& planetSystems() const
    {
        return _planetSystems;
    }
    // The galaxy's save record, its planet systems' records under params.capacity.planetSystems.
    Record saveData() const { return dataForSave(); }
    Record dataForSave() const override;
    // The localised type and subtype titles of a planet view id; {"?", "?"} for an id not in the table.
    PlanetLocTitles planetLocTitles(const std::string& viewId) const;
    // In the generated system, a type over the view record of a generated planet of that view (an empty record
    // when none has it); elsewhere the catalogue's type, or nothing.
    std::optional<PlanetType> planetTypeForId(const std::string& id) const;

    std::map<std::string, std::shared_ptr<GameSpaceBodyPlanetSystem>> _planetSystems;
    // The cursor that holds this galaxy (it asks the cursor whether the player is in the generated system).
    std::weak_ptr<GalaxyObjects> _cursor;

private:
    GameGalaxy(Record savedSystems, GameObjectInit&& init);
};
