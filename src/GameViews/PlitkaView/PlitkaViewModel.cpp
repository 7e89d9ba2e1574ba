/*
 * Builds a flip game from one of two fixed tables of tiles and settles what a revealed tile does.
 * The flag read in the constructor picks the table, the back picture and the caption. A tile
 * carries its effect as plain data, and reveal turns that data into a resource change, a component
 * in the ship's stock or a handicap key. Handicap keys gather in _receivedBattleData until result
 * packs them with the opener's event. Taking a bomb is a separate call, since reveal takes none.
 */
#include "GameViews/PlitkaView/PlitkaViewModel.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <cmath>
#include <utility>

namespace {

const ResourceType* feature(const std::string& name)
{
    return ResourceTypes::type("features", name);
}

double balance(const std::string& name)
{
    GameModel* game = GameModel::existing();
    const Resource* main = game ? game->mainResourceWithType(feature(name)) : nullptr;
    return main ? engine::readNumber(main->getValue()).value_or(0) : 0;
}

// The sign of val decides between gain and loss. The success flag is passed on its own and not
// derived from val, so a new call must keep the two in agreement.
PlitkaTile featureTile(std::string img, std::string t, std::string name, int64_t val, bool success)
{
    PlitkaTile tile;
    tile.img = std::move(img);
    tile.t = std::move(t);
    tile.feature = PlitkaFeature{std::move(name), val};
    tile.success = success;
    return tile;
}

PlitkaTile handicapTile(std::string img, std::string t, std::string key)
{
    PlitkaTile tile;
    tile.img = std::move(img);
    tile.t = std::move(t);
    tile.battledata = std::move(key);
    tile.success = true;
    return tile;
}

// A component of the catalogue id with type id "1", belonging to nothing yet; none when the catalogue lacks it.
GameObjectPtr component(const std::string& id)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->objects) {
        return nullptr;
    }
    const std::vector<GameObjectPtr> built =
        game->objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", id}, {"typeId", "1"}}}), "components"});
    if (built.empty()) {
        engine::logLine("PlitkaView: there is no component " + id + "; its tile shows only its text");
        return nullptr;
    }
    return built.front();
}

// The id serves both the picture name and the lookup: face "k10-" with id 4 gives picture "k10-4"
// and component "4". A failed lookup leaves component null, and revealing that tile changes
// nothing.
PlitkaTile componentTile(const std::string& face, int64_t id, std::string t)
{
    PlitkaTile tile;
    tile.img = face + std::to_string(id);
    tile.t = std::move(t);
    tile.component = component(std::to_string(id));
    tile.success = true;
    return tile;
}

// Whole percent of a balance with the fraction dropped.
int64_t share(const std::string& name, int percent)
{
    // A negative balance counts as 0, since callers negate the result and a negative share would
    // turn a loss into a gain. A balance of 137 at 20 percent gives 27.4, so 27; a balance of 4
    // gives 0.8, so 0.
    return static_cast<int64_t>(std::floor(std::max(0.0, balance(name)) * percent / 100));
}

} // namespace

void shufflePlitki(std::vector<PlitkaTile>& tiles)
{
    for (size_t i = tiles.size(); i >= 2; --i) {
        // i counts positions from 1 and the draw includes i itself, so a tile may stay in place.
        // With twelve tiles the first pass may swap tiles[11] with tiles[0]. Lists of zero or one
        // tile never enter the loop.
        const auto j = static_cast<size_t>(engine::random(1, static_cast<int64_t>(i)));
        std::swap(tiles[i - 1], tiles[j - 1]);
    }
}

PlitkaViewModel::PlitkaViewModel(const gameui::SceneParams& params)
{
    if (const auto found = params.objects.find("gameEvent"); found != params.objects.end()) {
        _gameEvent = found->second;
    }
    _isConvertion = engine::getBool(params.record, "convertion");
}

std::vector<PlitkaTile> PlitkaViewModel::conversionSet() const
{
    std::vector<PlitkaTile> tiles;
    tiles.push_back(featureTile("k1", "pl_conv_1", "energy", engine::random(30, 60), true));
    tiles.push_back(featureTile("k2", "pl_conv_2", "energy", -engine::random(40, 80), false));
    tiles.push_back(featureTile("k3", "pl_conv_3", "metals", engine::random(30, 60), true));
    tiles.push_back(featureTile("k4", "pl_conv_4", "metals", -engine::random(40, 80), false));
    tiles.push_back(featureTile("k5", "pl_conv_5", "food", engine::random(20, 40), true));
    tiles.push_back(featureTile("k6", "pl_conv_6", "food", -engine::random(30, 60), false));
    tiles.push_back(featureTile("k7", "pl_conv_7", "science", 1, true));
    tiles.push_back(featureTile("k8-9", "pl_conv_8", "science", -2, false));
    tiles.push_back(featureTile("k8-9", "pl_conv_9", "science", -1, false));
    // The two draws are independent, so the same component can come up twice.
    for (int draw = 0; draw < 2; ++draw) {
        tiles.push_back(componentTile("k10-", engine::random(1, 6), "pl_conv_10-11"));
    }
    tiles.push_back(componentTile("k12-", engine::random(9, 11), "pl_conv_12"));
    return tiles;
}

std::vector<PlitkaTile> PlitkaViewModel::bombingSet() const
{
    // The groups below add up as 3 + 3 + 1 + 3 + 2 = 12, so changing one loop bound means
    // adjusting another to keep to kTiles.
    std::vector<PlitkaTile> tiles;
    for (int i = 0; i < 3; ++i) {
        tiles.push_back(handicapTile("b1-2-3", "pl_bom_1-2-3", "enemy_armor_-10"));
    }
    for (int i = 0; i < 3; ++i) {
        tiles.push_back(handicapTile("b4-5-6", "pl_bom_4-5-6", "enemy_life_-10"));
    }
    tiles.push_back(handicapTile("b7", "pl_bom_7", "enemy_turrel_-1"));
    // Losses are fixed from the balances when the set is built, not at the reveal: 500 food gives
    // a tile of -100, which stays -100 if the balance changes in between.
    tiles.push_back(featureTile("k6", "pl_bom_8", "food", -share("food", 20), false));
    tiles.push_back(featureTile("k4", "pl_bom_9", "metals", -share("metals", 20), false));
    tiles.push_back(featureTile("k2", "pl_bom_10", "energy", -share("energy", 30), false));
    for (int i = 0; i < 2; ++i) {
        tiles.push_back(featureTile("k8-9", "pl_bom_11-12", "science", -1, false));
    }
    return tiles;
}

std::vector<PlitkaTile> PlitkaViewModel::generatePlitki()
{
    std::vector<PlitkaTile> tiles = _isConvertion ? conversionSet() : bombingSet();
    shufflePlitki(tiles);
    return tiles;
}

std::string PlitkaViewModel::plitkaBack() const
{
    return _isConvertion ? "k0@2x.png" : "b0@2x.png";
}

std::string PlitkaViewModel::caption() const
{
    return _isConvertion ? "pltk.conv_title" : "pltk.bomb_title";
}

void PlitkaViewModel::receiveBattleData(const std::string& key)
{
    _receivedBattleData.insert(key);
}

namespace {

IncMainResourcesParams bombPrice()
{
    IncMainResourcesParams price;
    price.resources = {Resource::newWithData(feature("bombs"), Record{{"value", -1}})};
    return price;
}

} // namespace

bool PlitkaViewModel::takeBomb()
{
    GameModel* game = GameModel::existing();
    return game && game->incMainResources(bombPrice()).value;
}

bool PlitkaViewModel::canTakeBomb()
{
    GameModel* game = GameModel::existing();
    IncMainResourcesParams price = bombPrice();
    return game && game->checkPrice(price).value;
}

void PlitkaViewModel::reveal(const PlitkaTile& tile)
{
    GameModel* game = GameModel::existing();
    // The tables fill in at most one of the three effects. Nothing marks a tile as used, so the
    // caller must reveal it once; a second call would apply its resource change again.
    if (tile.feature && game) {
        if (const ResourceType* type = feature(tile.feature->name)) {
            IncMainResourcesParams change;
            change.resources = {Resource::newWithData(type, Record{{"value", tile.feature->val}})};
            game->incMainResources(change);
        }
    }
    if (tile.component && game) {
        const auto ship = std::dynamic_pointer_cast<GameShip>(game->getShip());
        if (GameModuleStock* stock = ship ? ship->stock() : nullptr) {
            stock->addObjectForOption(tile.component, ResourceTypes::type("stock", "components"));
            game->saveShip();
        }
    }
    if (tile.battledata) {
        // This needs no running game. The keys form a set, so revealing all three
        // "enemy_armor_-10" tiles leaves one key, not three.
        receiveBattleData(*tile.battledata);
    }
}

Record PlitkaViewModel::receivedBattleData() const
{
    // Starting from an object makes a game without handicaps hand back an empty object.
    Record keys = Record::object();
    for (const std::string& key : _receivedBattleData) {
        keys[key] = true;
    }
    return keys;
}

gameui::ViewResult PlitkaViewModel::result() const
{
    gameui::ViewResult result;
    result.fromView = "GameViews.PlitkaView";
    result.params = Record{{"success", true}, {"receivedBattleData", receivedBattleData()}};
    result.gameEvent = _gameEvent;
    return result;
}
