#pragma once
// The battle's fixed vocabulary: the tile types of the 6 by 5 grid, the game types, the owners, and how a grid
// position is written in a battle's records ("3,2": column, comma, row). The battle scene and the data check read
// the same tables.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace battle {

inline constexpr int kMapWidth = 6;
inline constexpr int kMapHeight = 5;

struct TileType {
    std::string name;
    int64_t id = 0;
    std::string group;
    std::string imageName;
    int64_t movementCost = 1;
    // Starting and maximum armour; nothing for an indestructible type.
    std::optional<int64_t> durability;
    // Percent chance that the obstacle on the line of fire takes the shot.
    std::optional<int64_t> chance;
    // The container catalogue id a destroyed cell yields.
    std::optional<int64_t> containerId;
    // A robber container: present when the robbery tool may target it; the points it takes off the chance.
    std::optional<double> response = std::nullopt;
    int64_t addRisk = 0;
    // The loot of a robbery: reagent records {id, typeId, params}, else main resources by name.
    std::vector<std::pair<std::string, std::string>> reagents = {};
    std::map<std::string, double> resources = {};
};

struct GameType {
    int64_t id = 0;
    std::string name;
};

// The owner ids of the battle's sides.
struct UnitOwners {
    static constexpr int me = 1;
    static constexpr int enemy = 2;
    static constexpr int ship = 3;
    static constexpr int unittiles = 4;
};

// Keyed by name; `custom` has only an id and no name of its own, so set-ups that name it are skipped.
const std::map<std::string, TileType, std::less<>>& tileTypes();
const TileType* tileType(std::string_view name);
// `mountain_1` is tougher in the generated planet system.
inline constexpr int64_t kMountainOneDurabilityGenerated = 50;

const std::map<std::string, GameType, std::less<>>& gameTypes();
const GameType* gameType(std::string_view name);

struct GridPosition {
    int x = 0;
    int y = 0;
    bool operator==(const GridPosition&) const = default;
    // On the 6 by 5 grid (column and row from 1).
    bool onGrid() const { return x >= 1 && x <= kMapWidth && y >= 1 && y <= kMapHeight; }
};

// "3,2" as {3, 2}; nothing for a text that is not two whole numbers joined by a comma.
std::optional<GridPosition> parseGridPosition(std::string_view text);
// The key and the saved form of a position.
std::string gridPositionText(const GridPosition& position);

} // namespace battle
