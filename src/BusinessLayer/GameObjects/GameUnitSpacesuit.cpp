/*
 * Keeps a crew member's personal values and mission progress. A mission counter set through
 * setCurrentValueForOption goes to setMission, which may raise the mission's level and add medals;
 * if rankData then gives another rank, an achievement is posted and giveRankBonus runs. Each
 * personal value lives in two places, level 1 of the base object and the current option, and
 * birth, rank and death write both. Saving stores the maxima among the custom parameters, and the
 * constructor puts them back into level 1.
 */
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"

#include "BusinessLayer/ResultInfo.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <cctype>

namespace {

const ResourceType* feature(const std::string& name)
{
    return ResourceTypes::type("features", name);
}

// The custom parameter that keeps a personal value's maximum across saves: "maxLife" for life.
std::string maxKey(const std::string& name)
{
    // The name must not be empty, as its first letter is read. The cast to unsigned char is needed
    // because std::toupper is undefined for negative values.
    return "max" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))) +
           name.substr(1);
}

void setLevelOne(GameObject& unit, const std::string& name, const Record& value)
{
    if (std::vector<OptionLevel>* levels = unit.baseObject().levelsForOption("features", name);
        levels && !levels->empty()) {
        levels->front().resource.setValue(value);
    }
}

double currentNumber(GameObject& unit, const ResourceType* type)
{
    const Resource* current = unit.getCurrentObjectForOption(type);
    // A missing option counts as 0.
    return current ? engine::asNumber(current->getValue()) : 0;
}

} // namespace

GameUnitSpacesuit::GameUnitSpacesuit(GameObjectInit init) : GameUnit(std::move(init))
{
    for (const std::string& name : personalFeatures()) {
        // A maximum that is missing or not a number leaves the base object's level 1 as it was.
        if (const Record* max = engine::findField(_customParams, maxKey(name)); max && max->is_number()) {
            setLevelOne(*this, name, *max);
        }
    }
}

const std::vector<std::string>& GameUnitSpacesuit::personalFeatures()
{
    static const std::vector<std::string> names = {"life", "response", "accuracy", "intellect"};
    return names;
}

std::string GameUnitSpacesuit::name() const
{
    return LOC(engine::getString(_customParams, "name"));
}

Record GameUnitSpacesuit::spineData() const
{
    // Art ids 5, 8 and 11 pass the rule, 9 and 10 do not; the embryo uses the same art rule with
    // other flags.
    return spineDataWithRule({[](double art) { return art == 5 || art == 8 || art >= 11; }, true, true});
}

ConverterViewParams GameUnitSpacesuit::converterViewParams()
{
    return avatarConverterLook("GameResources/interface/shop/shop-machinery-spacesuit-" + id() + "@2x.png",
                               {171.429, 171.429}, {120, 120}, {0, 20});
}

SaleshopViewParams GameUnitSpacesuit::saleshopViewParams() const
{
    return {
        "GameResources/interface/shop/shop-machinery-spacesuit-" + id() + "@2x.png", {200, 200}, {120, 120}, {0, 15}};
}

std::map<std::string, CurrentOption*> GameUnitSpacesuit::missions()
{
    std::map<std::string, CurrentOption*> found;
    if (auto group = _currentOptions.find("missions"); group != _currentOptions.end()) {
        for (auto& [name, option] : group->second) {
            // The pointers lead into _currentOptions: changes made through them reach the unit,
            // and they must not outlive it.
            found.emplace(name, &option);
        }
    }
    return found;
}

RankData GameUnitSpacesuit::rankData() const
{
    const CurrentOption* medal = currentOptionFor(feature("medal"));
    const double count = medal ? engine::asNumber(medal->resource.getValue()) : 0;
    const std::vector<const ResourceType*>& ranks = ResourceTypes::ranksInOrder();
    RankData data;
    // The first rank is the fallback when the count is below its threshold; with no ranks at all
    // the rank stays null and the key empty.
    const ResourceType* rank = ranks.empty() ? nullptr : ranks.front();
    for (size_t i = 0; i < ranks.size(); ++i) {
        const double from = ranks[i]->medals.value_or(0);
        const bool last = i + 1 == ranks.size();
        // A rank covers its own threshold up to, but not including, the next. With thresholds 0, 5
        // and 12, a count of 5 gives the second rank and maxMedals 12. Testing last first keeps i
        // + 1 inside the list.
        if (count >= from && (last || count < ranks[i + 1]->medals.value_or(0))) {
            rank = ranks[i];
            if (!last) {
                data.maxMedals = Resource::newWithData(
                    ranks[i + 1], Record{{"value", numberRecord(ranks[i + 1]->medals.value_or(0))}});
            }
            break;
        }
    }
    data.rank = Resource::newWithData(rank, Record{{"value", numberRecord(count)}});
    data.rankKey = rank ? rank->name : std::string();
    return data;
}

bool GameUnitSpacesuit::setCurrentValueForOption(const Record& value, const ResourceType* type)
{
    // Only missions are handled here; a null type is passed on with the rest.
    if (!type || type->parentType != "missions") {
        return gameUnitSetCurrentValueForOption(value, type);
    }
    if (CurrentOption* mission = currentOptionFor(type)) {
        setMission(*mission, type, value);
    }
    // True is returned for a mission even if the unit lacks it or its counter did not move.
    return true;
}

void GameUnitSpacesuit::setMission(CurrentOption& mission, const ResourceType* type, const Record& value)
{
    const std::vector<OptionLevel>* levels = baseObject().levelsForOption("missions", type->name);
    const int64_t reached = mission.index;
    // At the last level the counter stays as it is.
    if (!levels || reached < 1 || reached >= static_cast<int64_t>(levels->size())) {
        return;
    }
    // The counter is stored even when it does not reach the next level.
    mission.resource.setValue(value);
    const double counter = engine::asNumber(mission.resource.getValue());
    auto threshold = [&](int64_t level) {
        return engine::asNumber((*levels)[static_cast<size_t>(level - 1)].rawValue());
    };
    if (counter < threshold(reached + 1)) {
        return;
    }
    int64_t step = 1;
    // One call climbs two levels at most. With thresholds 1, 5 and 10, a mission at level 1 whose
    // counter becomes 12 goes straight to level 3 and earns two medals.
    if (reached + 2 <= static_cast<int64_t>(levels->size()) && counter >= threshold(reached + 2)) {
        step = 2;
    }
    mission.index = reached + step;

    // The rank must be read before the medals are added, or the comparison below would find no
    // change.
    const std::string before = rankData().rankKey;
    if (CurrentOption* medal = currentOptionFor(feature("medal"))) {
        // One medal for each level climbed.
        medal->resource.setValue(numberRecord(engine::asNumber(medal->resource.getValue()) + step));
    }
    const RankData after = rankData();
    if (after.rankKey == before) {
        return;
    }
    postAchievement({{name() + " " + LOC("unit.gotRank") + " " + after.rank.title(), std::nullopt, std::nullopt}});
    // Runs once per call, even if two medals crossed two ranks.
    giveRankBonus();
}

void GameUnitSpacesuit::giveRankBonus()
{
    static const std::pair<const char*, double> bonuses[] = {
        {"life", 10}, {"response", 2}, {"accuracy", 3}, {"intellect", 5}};
    for (const auto& [name, bonus] : bonuses) {
        const ResourceType* type = feature(name);
        // A value the unit does not have is skipped, not created.
        if (!hasCurrentOption(type)) {
            continue;
        }
        const Record raised = numberRecord(currentNumber(*this, type) + bonus);
        setLevelOne(*this, name, raised);
        gameUnitSetCurrentValueForOption(raised, type);
    }
}

void GameUnitSpacesuit::newBornUnitParamsFromEmbrion(GameObject& source)
{
    Record born = Record::object();
    for (const std::string& name : personalFeatures()) {
        const ResourceType* type = feature(name);
        const Resource* value = source.getCurrentObjectForOption(type);
        // A value the source lacks keeps what this unit already had and is left out of the born
        // values.
        if (!value) {
            continue;
        }
        const Record number = numberRecord(engine::asNumber(value->getValue()));
        setLevelOne(*this, name, number);
        gameUnitSetCurrentValueForOption(number, type);
        born[name] = number;
    }
    // Replaces the whole earlier set; setBornParams reads it back later.
    _customParams["bornParams"] = std::move(born);
}

void GameUnitSpacesuit::setBornParams()
{
    const Record* born = engine::findField(_customParams, "bornParams");
    // A unit without recorded born values keeps its present ones.
    if (!born || !born->is_object()) {
        return;
    }
    for (const auto& [name, value] : born->items()) {
        const std::vector<OptionLevel>* levels = baseObject().levelsForOption("features", name);
        // Names and values come from stored data, so an entry without levels, or one that is
        // neither number nor text, is passed over.
        if (!levels || levels->empty() || !(value.is_number() || value.is_string())) {
            continue;
        }
        setLevelOne(*this, name, value);
        gameUnitSetCurrentValueForOption(value, feature(name));
    }
}

Record GameUnitSpacesuit::dataForSave() const
{
    Record record = gameUnitDataForSave();
    // A reference into record, so what is written here is part of the result.
    Record& custom = record["params"]["customParams"];
    for (const std::string& name : personalFeatures()) {
        // The value of the level reached: the option's maximum.
        const std::vector<OptionLevel>* levels = baseObject().levelsForOption("features", name);
        const CurrentOption* option = currentOptionFor(feature(name));
        // The index counts from 1 and must fit the list before it is used. A life of 120 at level
        // 1 is saved as maxLife 120, which the constructor writes back to level 1.
        if (levels && option && option->index >= 1 && option->index <= static_cast<int64_t>(levels->size())) {
            custom[maxKey(name)] =
                numberRecord(engine::asNumber((*levels)[static_cast<size_t>(option->index - 1)].resource.getValue()));
        }
    }
    return record;
}
