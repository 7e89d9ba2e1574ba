/*
 * Builds the tile-type and game-type tables and converts grid positions to and from text. Each
 * table is a local static, filled on the first call and constant afterwards, so the pointers that
 * the lookups return stay valid while the program runs normally. A position written by
 * gridPositionText reads back unchanged as long as both coordinates lie between -1000 and 1000.
 */
#include "GameModel/BattleTables.hpp"

#include <engine/record.hpp>

#include <cmath>

namespace battle {

const std::map<std::string, TileType, std::less<>>& tileTypes()
{
    static const std::map<std::string, TileType, std::less<>> table = [] {
        std::map<std::string, TileType, std::less<>> t;
        // The key comes from the type's own name, so the two cannot differ; emplace would silently
        // drop a second entry of the same name.
        auto add = [&t](TileType type) { t.emplace(type.name, std::move(type)); };
        add({"grass", 1, "grass", "grass", 1, {}, {}, {}});
        // The values follow the field order of TileType: here movement cost 1, durability 10,
        // chance 30 and no container id. Empty braces leave an optional unset.
        add({"mountain_0", 2, "mountain", "mountain_0", 1, 10, 30, {}});
        add({"mountain_1", 3, "mountain", "mountain_1", 1, 20, 40, {}});
        add({"mountain_2", 4, "mountain", "mountain_2", 1, 20, 50, {}});
        // Ids are not unique: both walls share id 4 with mountain_2, so a type has to be looked up
        // by name.
        add({"wall_0", 4, "mountain", "wall_0", 1, 100, 70, {}});
        add({"wall_1", 4, "mountain", "wall_1", 1, 80, 70, {}});
        add({"stones_0", 5, "mountain", "stones_0", 1, 50, 70, {}});
        add({"stones_1", 5, "mountain", "stones_1", 1, 50, 70, {}});
        add({"hole_0", 6, "mountain", "hole_0", 1, {}, {}, {}});
        add({"kontainer_rand", 7, "kontainer_rand", "kontainer_3", 1, 20, 50, {}});
        add({"kontainer_1", 7, "kontainer", "kontainer_1", 1, 20, 50, 1});
        add({"kontainer_2", 7, "kontainer", "kontainer_2", 1, 20, 50, 2});
        add({"kontainer_3", 7, "kontainer", "kontainer_3", 1, 20, 50, 3});
        add({"radiation", 11, "damage", "hangar_battle-hole_0", 1, {}, {}, {}});
        // Robber containers: an ore container, a crate of supplies, a freezer of reagents.
        add({"stockKontainer_1", 12, "stockKontainer", "kontainer_1", 1, {}, {}, {}, 1, 0, {}, {}});
        // After the three unset optionals come response 1, addRisk 10, no reagents, and the
        // resources.
        add({"stockKontainer_2",
             13,
             "stockKontainer",
             "kontainer_2",
             1,
             {},
             {},
             {},
             1,
             10,
             {},
             {{"metals", 60}, {"food", 40}}});
        // Here the loot is in the reagents list, as pairs of text, and the resources map stays
        // empty.
        add({"freezeKontainer_1",
             14,
             "freezeKontainer",
             "kontainer_3",
             1,
             {},
             {},
             {},
             1,
             20,
             {{"101", "1"}, {"102", "1"}},
             {}});
        return t;
    }();
    return table;
}

const TileType* tileType(std::string_view name)
{
    const auto& table = tileTypes();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

const std::map<std::string, GameType, std::less<>>& gameTypes()
{
    static const std::map<std::string, GameType, std::less<>> table = {
        {"single", {1, "single"}},
        {"multy", {2, "multy"}},
        {"online", {3, "online"}},
        {"robberMode", {4, "robberMode"}},
    };
    return table;
}

const GameType* gameType(std::string_view name)
{
    const auto& table = gameTypes();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

std::optional<GridPosition> parseGridPosition(std::string_view text)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto x = engine::textToNumber(text.substr(0, comma));
    const auto y = engine::textToNumber(text.substr(comma + 1));
    // The floor tests reject fractions, so "2.5,1" gives nothing, and the limit of 1000 keeps the
    // casts to int in range. The grid is not checked here: "7,9" parses, and onGrid is what turns
    // it down.
    if (!x || !y || std::floor(*x) != *x || std::floor(*y) != *y || std::abs(*x) > 1000 || std::abs(*y) > 1000) {
        return std::nullopt;
    }
    return GridPosition{static_cast<int>(*x), static_cast<int>(*y)};
}

std::string gridPositionText(const GridPosition& position)
{
    return std::to_string(position.x) + "," + std::to_string(position.y);
}

} // namespace battle
