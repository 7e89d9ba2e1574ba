#pragma once
// What the confirmation screen works out before it draws: the destroy price, the two levels of an improvement and
// their price, the citadel's guard by generation, the enemies of a battle in the order the strip shows them and
// the banner's text. It draws nothing and changes nothing.

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Resource.hpp"
#include "GameViews/ConfirmationView/ConfirmationWallsLake.hpp"
#include "Utils/gameui/Confirmation.hpp"

#include <engine/record.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using engine::Record;

// The two levels an improvement goes between.
struct ImproveLevels {
    GameObjectPtr current;
    GameObjectPtr next;
    // upper-cased
    std::string title;
    // "<level> <gen>" of each
    std::string currentName, nextName;
    std::map<std::string, Resource> price;
    bool isShip = false;
    bool isCitadel = false;
};

// One enemy of the strip: its class and its entry {id, params?}.
struct BattleStripEntry {
    std::string unitClass;
    Record entry;
};

// The walls and lake rules are the base's.
class ConfirmationViewModel : public ConfirmationWallsLake {
public:
    // new(options): takes what the walls and lake pages keep from the params.
    explicit ConfirmationViewModel(const gameui::ConfirmationParams& params);
    // Called on closing; nothing to release.
    void finishView() {}

    // The damage badge's icon of a weapon, or nothing.
    static std::optional<std::string> weaponInfoIcon(std::string_view weaponId);
    // Bombs minus g, metals plus 20 times g.
    static std::map<std::string, Resource> destroyPrice(int64_t generation);
    // The next level of a building or of the ship; nothing for an object without one, or when the catalogue
    // cannot build it (one console line).
    static std::optional<ImproveLevels> improveLevels(const GameObjectPtr& unit);
    // The gray unit id of a citadel's guard; nothing outside generations 1 to 7.
    static std::optional<std::string> citadelGuardId(int64_t generation);
    // 1500 as "1.5k"; below 1000 the number as it is.
    static std::string thousands(double value);
    // Every entry of the classes of `enemies`, class after class, each class's list in order.
    static std::vector<BattleStripEntry> battleEntries(const Record& enemies);
    // The planet system's text of the key, else the game's text of it (the key itself when it has none).
    static std::string bannerText(const Record& battleData);

    const std::string& category() const { return category_; }

    // The tapped cell's armour.
    double wallArmor() const override { return _tileData ? _tileData->confirmationArmor() : 0; }

    // Kept for the walls and lake pages.
    std::shared_ptr<gameui::ConfirmationTileData> _tileData;
    Record _wallsData = Record::object();

private:
    std::string category_;
};
