#pragma once
// The galaxy cursor: which planet system, planet, hole or pump the player is at, re-pointed from the player's
// location by the game model. It holds the galaxy of the game and the bodies of the current planet system.

#include "BusinessLayer/BaseObjects/PlanetType.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

class GameGalaxy;
class GameSpaceBodyPlanetSystem;

using SpaceBodyPtr = std::shared_ptr<GameSpaceBody>;
using SpaceBodyMap = std::map<std::string, SpaceBodyPtr>;

struct GalaxyObjects {
    // A cursor holding only the galaxy, which from then on answers planet types through it.
    static std::shared_ptr<GalaxyObjects> newWithGalaxy(const std::shared_ptr<GameGalaxy>& galaxy);

    std::shared_ptr<GameGalaxy> galaxy;
    // Taken from the galaxy on the first re-pointing.
    std::optional<std::map<std::string, std::shared_ptr<GameSpaceBodyPlanetSystem>>> planetSystems;
    // {galaxy: {}, planetSystem: the texts of the current planet system}; null until the first re-pointing.
    Record locales;
    // A catalogue planet system or the generated one.
    SpaceBodyPtr planetSystem;
    std::optional<SpaceBodyMap> planets;
    SpaceBodyPtr planet;
    std::optional<PlanetType> planetType;
    // While the location names the planet's landing places.
    std::optional<CapacityContents> holes;
    std::optional<CapacityContents> pomps;
    GameObjectPtr hole;
    GameObjectPtr pomp;
};
