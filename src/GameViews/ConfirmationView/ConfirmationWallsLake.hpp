#pragma once
// The rules behind the confirmation screen's walls and lake pages: how many rockets a wall needs and what damage
// they may do, the lake's chance setting and its energy price, which crew member dives, and what the dive ends
// in. They draw nothing; the dive alone changes the ship's stock.

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Resource.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

class GameModuleStock;

// A range of whole numbers, both ends included.
struct RocketsRange {
    int64_t from = 0;
    int64_t to = 0;
    bool operator==(const RocketsRange&) const = default;
};

// What the walls page shows for the chosen count.
struct RocketsPlan {
    double currentWallArmor = 0;
    RocketsRange howManyRocketsNeed;
    int64_t currentRocketsCount = 0;
    RocketsRange howManyDamage;
    // the bar's fill in percent
    double progress = 0;
};

// The end of a dive: "res_1" a find (with its component), "res_2" the diver's death, "res_3" nothing.
struct DiveResult {
    std::string res;
    GameObjectPtr component;
};

class ConfirmationWallsLake {
public:
    static constexpr int64_t kLakeChanceStart = 50;
    static constexpr int64_t kLakeChanceLowest = 15;
    static constexpr int64_t kLakeChanceHighest = 100;
    // the component ids a dive can find
    static const std::vector<int64_t>& lakeComponentIds();

    virtual ~ConfirmationWallsLake() = default;

    // The armour the tapped wall has left.
    virtual double wallArmor() const { return 0; }

    // Sets the rockets the wall needs, the count (on the first call only: the most needed) and the damage range.
    RocketsPlan calculateRocketsBang();
    // The count changed by delta, kept within 1 and the most needed.
    void incPowerValue(int64_t delta);
    // A damage drawn uniformly from the chosen count's range.
    int64_t drawWallDamage() const;
    // The bar's caption: blanks, the count, "rocket(s)" (below 5) or "rockets", and the damage range.
    static std::string rocketsCaption(const RocketsPlan& plan);
    // One bomb a rocket of the chosen count.
    std::map<std::string, Resource> wallsPrice() const;

    // The diver: the crew member with the lowest numeric catalogue id, chosen once (the stock's list is left
    // sorted that way); nullptr without crew.
    GameObjectPtr lakeGetUnit();
    // The setting changed by delta, kept within 15 and 100.
    void incLakeChanceValue(int64_t delta);
    // The chance shown and charged in energy: the setting less 10.
    int64_t calculatedLakeChanceValue() const { return _lakeChanceValue - 10; }
    // The shown chance in energy.
    std::map<std::string, Resource> lakePrice() const;
    // Two draws of 1..100, death first; changes the ship's stock, saves nothing.
    DiveResult doDive();

    // The ship's stock, or nullptr.
    static GameModuleStock* lakeStock();
    // Sorts crew by catalogue id read as a number; ids that are not numbers go after, in the order they had.
    static void sortByNumericId(std::vector<GameObjectPtr>& units);

    std::optional<RocketsRange> _howManyRocketsNeed;
    std::optional<int64_t> _currentRocketsCount;
    std::optional<RocketsRange> _howManyDamage;
    int64_t _lakeChanceValue = kLakeChanceStart;
    GameObjectPtr _lakeUnit;

private:
    void diverDies(GameModuleStock& stock);
    GameObjectPtr findComponent(GameModuleStock& stock);
};
