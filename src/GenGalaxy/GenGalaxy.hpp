#pragma once
// The generator of planet system "0", behind the black hole: a sun, a layout of planet slots filled with
// planets of random types (some held by enemies) and a black hole back home, all from GenGalaxy/gen_galaxy.json.

#include "GenGalaxy/GeneratedHole.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "GenGalaxy/GeneratedPlanetSystem.hpp"

#include <map>
#include <memory>
#include <string>

class GenGalaxy {
public:
    // Passes over the rules after which a layout the rules cannot fill is given up.
    static constexpr int kMaxPasses = 10000;

    // A new, empty generator over the tables; `armyLevel` gives the army level "1".."6".
    static std::unique_ptr<GenGalaxy> newWithData(std::shared_ptr<const Record> tables,
                                                  std::function<std::string()> armyLevel = {});

    explicit GenGalaxy(std::shared_ptr<const GenGalaxyContext> context);

    // Fills planetSystem and planets.
    void generate();
    std::shared_ptr<GeneratedPlanetSystem> generatePlanetSystem(const Record& color);
    std::shared_ptr<GeneratedPlanet> generatePlanet(const Record& record);
    std::shared_ptr<GeneratedHole> generateHole();

    // None until generate runs.
    std::shared_ptr<GeneratedPlanetSystem> planetSystem;
    std::map<std::string, std::shared_ptr<GeneratedPlanet>> planets;

private:
    std::shared_ptr<const GenGalaxyContext> _context;
};
