#pragma once
// The ship's register of every building on every planet (the list "human"), with the index of the last embryo
// name given, and the game's production: a one-second timer that runs the ship's bomb generator and every
// producing building, and the income of the time the game was closed.

#include "BusinessLayer/GameObjects/GameModule.hpp"
#include "BusinessLayer/GameObjects/Producer.hpp"

#include <engine/timer.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GameShip;

struct BuildingsFilter {
    std::optional<std::string> planetId;
    // Only read together with planetId.
    std::optional<std::string> buildingType;
};

struct GenerateFirstBuildingsParams {
    std::string planetId;
};

class GameModuleBuildings : public GameModule {
public:
    explicit GameModuleBuildings(GameObjectInit init);
    ~GameModuleBuildings() override;

    static GameObjectPtr newWithData(GameObjectInit init);

    // The `buildings` type of the ship group.
    const ResourceType* unitType() const override;
    // The next embryo name key, "e1" to "e30", in turn.
    std::string generateEmbriName();
    // Appends the building to the list of the type's name; a house then breeds its embryo.
    bool addObjectForOption(const GameObjectPtr& object, const ResourceType* type) override;
    // The first house of a new game, "house_3" at "2,3" of the planet, with its three crew members; nullptr when
    // the catalogue has no such house.
    GameObjectPtr generateFirstBuildings(const GenerateFirstBuildingsParams& params);
    // The first building of the list "human" of that kind, on any planet; nullptr when there is none.
    GameObjectPtr getBuilding(const std::string& name);
    // The live list "human" itself (created empty when missing), so what is added later shows in it.
    ObjectList& allBuildings();
    // With a planet: a new list of that planet's buildings (of one kind when buildingType is given too), in list
    // order; without one, a copy of the whole list.
    ObjectList allBuildings(const BuildingsFilter& filter);

    // The ship whose generator the timer runs; set and cleared by the ship.
    void setShip(GameShip* ship) { _ship = ship; }
    GameShip* ship() const { return _ship; }
    // The production timer (1000 ms, endless); a running one is cancelled first, and the tick count restarts.
    void startTimer();
    void stopTimer();
    bool timerRunning() const { return static_cast<bool>(_timer); }
    // While the program is suspended the timer waits: the time away is credited once, on resume.
    void pauseTimer();
    void resumeTimer();
    // One tick of production; `tick` counts from 1 at the first tick after the timer started.
    void productionTick(int64_t tick);
    // Credits what the ship and every producer made during `secondsAway` (the game clock's seconds since the last
    // session); nothing without seconds or for 0 and less.
    void addIdledResources(std::optional<int64_t> secondsAway);

    // Collecting: `add` puts an amount of a main resource into the stock and answers what it actually added; the
    // producer's store and generated value go down by that. Answers the amount added (0: nothing fitted or
    // nothing waited).
    static int64_t collect(Producer& producer,
                           const std::function<int64_t(const std::string& resource, int64_t amount)>& add);

private:
    GameShip* _ship = nullptr;
    engine::Timer _timer;
    int64_t _ticks = 0;
};
