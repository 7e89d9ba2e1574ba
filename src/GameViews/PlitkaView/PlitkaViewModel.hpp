#pragma once
// The model of the tile-flip game: the two sets of twelve tiles (conversion and bombing), their shuffle, what a
// revealed tile does to the stock and the main resources, and the enemy handicaps won.

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <any>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A change of a main resource: positive gains.
struct PlitkaFeature {
    std::string name{};
    int64_t val = 0;
};

// One tile: its face picture, its description text id and one effect.
struct PlitkaTile {
    std::string img{};
    std::string t{};
    std::optional<PlitkaFeature> feature{};
    // nullptr for the other effects, and for a component the catalogue lacks
    GameObjectPtr component{};
    std::optional<std::string> battledata{};
    bool success = false;
};

class PlitkaViewModel {
public:
    static constexpr const char* kPath = "GameViews.PlitkaView.PlitkaViewModel";
    static constexpr int kTiles = 12;

    // `new`: from the overlay's params (gameEvent, convertion).
    explicit PlitkaViewModel(const gameui::SceneParams& params);

    // The set of the current game in table order, shuffled.
    std::vector<PlitkaTile> generatePlitki();
    std::string plitkaBack() const;
    std::string caption() const;
    void receiveBattleData(const std::string& key);
    void finishView() {}

    // The bombing game's price of a turn: one bomb; false (nothing taken) without one.
    bool takeBomb();
    // Whether takeBomb would take one; nothing is taken.
    bool canTakeBomb();
    // Applies the tile's effect: the resource change (refused whole when it would go below 0), the component
    // into the stock (saved at once), the handicap into the set.
    void reveal(const PlitkaTile& tile);

    // The handicaps won as {key: true}.
    Record receivedBattleData() const;
    // The record handed back when the game closes.
    gameui::ViewResult result() const;

    // The game's tables in order, without the shuffle (tests read them).
    std::vector<PlitkaTile> conversionSet() const;
    std::vector<PlitkaTile> bombingSet() const;

    std::any _gameEvent{};
    bool _isConvertion = false;
    std::set<std::string> _receivedBattleData{};
};

// The shuffle of the game: from the last position down to the second, a swap with a position drawn from the
// first up to it.
void shufflePlitki(std::vector<PlitkaTile>& tiles);
