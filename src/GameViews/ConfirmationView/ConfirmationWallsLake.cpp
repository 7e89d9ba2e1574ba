/*
 * Computes the cost and the outcome of firing rockets at a wall and of diving into the lake,
 * keeping the player's choices in members between calls. For walls, calculateRocketsBang derives
 * the need and the damage range from the armour, while incPowerValue moves only the count, so the
 * plan has to be calculated again before drawWallDamage follows it. For the lake, one setting
 * gives both the energy price and the odds of doDive, which moves a dead diver or a found
 * component within the ship's stock. The prices are only stated here, not charged.
 */
#include "GameViews/ConfirmationView/ConfirmationWallsLake.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A rocket does 1000 to 2000 damage.
constexpr int64_t kRocketLeast = 1000;
constexpr int64_t kRocketMost = 2000;
constexpr int64_t kLakeStep = 5;

// The whole id has to be a number: "12" gives 12, while "12a" and an empty id give nothing.
std::optional<double> numericId(const GameObject& unit)
{
    const std::string& id = unit.id();
    double value = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    if (error != std::errc() || end != id.data() + id.size() || id.empty()) {
        return std::nullopt;
    }
    return value;
}

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// The amount is negated because a price is written as a change to the resources: 3 bombs become a
// value of -3.
std::map<std::string, Resource> costOf(const char* name, int64_t amount)
{
    return {{name, Resource::newWithData(feature(name), engine::Record{{"value", -amount}})}};
}

} // namespace

const std::vector<int64_t>& ConfirmationWallsLake::lakeComponentIds()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<int64_t> ids{1, 2, 3, 4, 5, 6, 9, 10, 11, 15};
    return ids;
}

RocketsPlan ConfirmationWallsLake::calculateRocketsBang()
{
    const double hp = std::max(0.0, wallArmor());
    // Both ends round up, since part of a rocket cannot be fired: 4500 armour needs ceil(2.25) = 3
    // rockets if each does its most and ceil(4.5) = 5 if each does its least.
    const RocketsRange need{static_cast<int64_t>(std::ceil(hp / kRocketMost)),
                            static_cast<int64_t>(std::ceil(hp / kRocketLeast))};
    _howManyRocketsNeed = need;
    // Only an unset count is filled in; a count the player has already changed survives a new
    // calculation.
    if (!_currentRocketsCount) {
        _currentRocketsCount = need.to;
    }
    const int64_t count = *_currentRocketsCount;
    _howManyDamage = RocketsRange{count * kRocketLeast, count * kRocketMost};
    RocketsPlan plan;
    plan.currentWallArmor = hp;
    plan.howManyRocketsNeed = need;
    plan.currentRocketsCount = count;
    plan.howManyDamage = *_howManyDamage;
    // a wall without armour needs no rockets: the bar stays empty rather than dividing by zero
    plan.progress = need.to > 0 ? static_cast<double>(count) * 100 / static_cast<double>(need.to) : 0;
    return plan;
}

void ConfirmationWallsLake::incPowerValue(int64_t delta)
{
    // Without a plan there is no upper limit yet; calculating one also sets the count that delta
    // is then added to.
    if (!_howManyRocketsNeed) {
        calculateRocketsBang();
    }
    const int64_t most = _howManyRocketsNeed->to;
    // The lower limit is applied last and so wins: when the wall needs no rockets, most is 0 and
    // the count still ends at 1.
    _currentRocketsCount = std::max<int64_t>(std::min(_currentRocketsCount.value_or(most) + delta, most), 1);
}

int64_t ConfirmationWallsLake::drawWallDamage() const
{
    if (!_howManyDamage) {
        return 0;
    }
    return engine::random(_howManyDamage->from, _howManyDamage->to);
}

std::string ConfirmationWallsLake::rocketsCaption(const RocketsPlan& plan)
{
    const char* key = plan.currentRocketsCount < 5 ? "rocket.progresspanel" : "rockets.progresspanel";
    return "     " + std::to_string(plan.currentRocketsCount) + " " + LOC(key) + " " +
           std::to_string(plan.howManyDamage.from) + "-" + std::to_string(plan.howManyDamage.to) + ")";
}

std::map<std::string, Resource> ConfirmationWallsLake::wallsPrice() const
{
    return costOf("bombs", _currentRocketsCount.value_or(0));
}

std::map<std::string, Resource> ConfirmationWallsLake::lakePrice() const
{
    // With the starting setting of 50 this is 40 energy, a value of -40.
    return costOf("energy", calculatedLakeChanceValue());
}

GameModuleStock* ConfirmationWallsLake::lakeStock()
{
    GameModel* model = GameModel::existing();
    auto* ship = model ? dynamic_cast<GameShip*>(model->getShip().get()) : nullptr;
    return ship ? ship->stock() : nullptr;
}

void ConfirmationWallsLake::sortByNumericId(std::vector<GameObjectPtr>& units)
{
    // Null units and ids that are not numbers compare as equal to each other, which keeps the
    // ordering consistent. Ids "10", "x", "2" end as "2", "10", "x".
    std::stable_sort(units.begin(), units.end(), [](const GameObjectPtr& a, const GameObjectPtr& b) {
        const std::optional<double> left = a ? numericId(*a) : std::nullopt;
        const std::optional<double> right = b ? numericId(*b) : std::nullopt;
        if (left && right) {
            return *left < *right;
        }
        return left.has_value() && !right.has_value();
    });
}

GameObjectPtr ConfirmationWallsLake::lakeGetUnit()
{
    // Once chosen, the diver stays the same for later calls, so the unit shown and the unit that
    // dives do not differ.
    if (_lakeUnit) {
        return _lakeUnit;
    }
    GameModuleStock* stock = lakeStock();
    ObjectList* crew = stock ? stock->listNamed("spacesuits") : nullptr;
    if (!crew || crew->empty()) {
        return nullptr;
    }
    sortByNumericId(*crew);
    _lakeUnit = crew->front();
    return _lakeUnit;
}

void ConfirmationWallsLake::incLakeChanceValue(int64_t delta)
{
    _lakeChanceValue = std::max(std::min(_lakeChanceValue + delta, kLakeChanceHighest), kLakeChanceLowest);
}

void ConfirmationWallsLake::diverDies(GameModuleStock& stock)
{
    // Needs _lakeUnit to be set; doDive makes sure of it by calling lakeGetUnit first.
    GameObject& diver = *_lakeUnit;
    diver.setBornParams();
    // The pools are emptied after setBornParams, so they end at zero whatever that call gives
    // them. A pool the diver does not have is left alone.
    for (const char* pool : {"armor", "life"}) {
        if (diver.hasCurrentOption(feature(pool))) {
            diver.setCurrentValueForOption(engine::Record(0), feature(pool));
        }
    }
    const ResourceType* type = diver.unitType();
    // _lakeUnit still holds the diver here, so the object outlives its removal from the crew and
    // can go to the trophies.
    stock.removeObject(diver, type ? type->name : std::string());
    stock.addObjectForOption(_lakeUnit, ResourceTypes::type("stock", "trophies"));
}

GameObjectPtr ConfirmationWallsLake::findComponent(GameModuleStock& stock)
{
    const std::vector<int64_t>& ids = lakeComponentIds();
    // The draw is a position from 1 to 10, made an index by taking one off, so each listed id is
    // equally likely although the ids have gaps.
    const int64_t id = ids[static_cast<size_t>(engine::random(1, static_cast<int64_t>(ids.size())) - 1)];
    int64_t typeId = engine::random(1, 2);
    // the hero's heart comes in one kind only
    if (id == 15) {
        typeId = 2;
    }
    GameModel* model = GameModel::existing();
    if (!model || !model->objects) {
        return nullptr;
    }
    const engine::Record entry{{"id", std::to_string(id)}, {"typeId", std::to_string(typeId)}};
    const std::vector<GameObjectPtr> built = model->objects->gameUnits({engine::Record::array({entry}), "components"});
    if (built.empty() || !built.front()) {
        engine::logLine("lake: the components catalogue has no component " + std::to_string(id) + " of type " +
                        std::to_string(typeId) + "; the dive finds nothing");
        return nullptr;
    }
    stock.addObjectForOption(built.front(), ResourceTypes::type("stock", "components"));
    return built.front();
}

DiveResult ConfirmationWallsLake::doDive()
{
    const int64_t s = calculatedLakeChanceValue();
    // Both draws are made before the stock and the crew are looked at, so a dive that cannot take
    // place uses them up as well.
    const int64_t deathDraw = engine::random(1, 100);
    const int64_t findDraw = engine::random(1, 100);
    GameModuleStock* stock = lakeStock();
    if (!stock || !lakeGetUnit()) {
        return {"res_3", nullptr};
    }
    // With the setting at 50, s is 40: the diver dies on a draw up to 20, and otherwise finds
    // something on a second draw up to 40, which is 32 dives in 100. At the lowest setting s is 5,
    // so the limit is -15 and death cannot happen.
    if (deathDraw <= s - 20) {
        diverDies(*stock);
        return {"res_2", nullptr};
    }
    if (findDraw <= s) {
        // A find the catalogue cannot build falls through to "res_3", so "res_1" comes with a
        // component.
        if (GameObjectPtr component = findComponent(*stock)) {
            return {"res_1", std::move(component)};
        }
    }
    return {"res_3", nullptr};
}
