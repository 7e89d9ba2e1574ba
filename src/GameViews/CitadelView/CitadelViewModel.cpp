/*
 * Works out who among the crew can evolve into what, at which cost, and carries the evolution out
 * on the stock's object lists. The selection builds up in steps: itemsView_2 remembers the crew
 * member, itemsView_3 remembers the chosen evolution with its target and component samples, and
 * componentsForUpdate, canImprove and doImprove then read that state. Component counts are taken
 * from the stock at each request, while the target and the samples stay as built until the next
 * choice. The resource price is only listed for the caller here; doImprove uses up components and
 * charges no price.
 */
#include "GameViews/CitadelView/CitadelViewModel.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/ConverterView/ConverterViewModel.hpp"
#include "GameViews/FactoryView/FactoryViewModel.hpp"
#include "Utils/gameui/WeaponInfoIcon.hpp"

#include <engine/log.hpp>

#include <algorithm>

namespace {

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// Numbers are turned into text too, so an id may be written either way in the data. A missing
// field, or one that is an object or an array, gives an empty string.
std::string textOf(const Record& record, std::string_view key)
{
    const Record* value = engine::findField(record, key);
    return value && (value->is_string() || value->is_number()) ? engine::asString(*value) : std::string();
}

// The builder takes a list, so the one entry is wrapped in an array. Null means there is no game
// or nothing was built: itemsView_2 drops such a choice, while itemsView_3 keeps the null in its
// place.
GameObjectPtr buildOne(const std::string& family, const Record& entry)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->objects) {
        return nullptr;
    }
    const auto built = game->objects->gameUnits({Record::array({entry}), family});
    return built.empty() ? nullptr : built.front();
}

// An object that is not a GameUnit, or has no generation, ranks as 0 in the crew sort.
int64_t generationOf(const GameObjectPtr& unit)
{
    const auto* crew = dynamic_cast<const GameUnit*>(unit.get());
    return crew ? crew->generation().value_or(0) : 0;
}

bool sameKind(const GameObjectPtr& component, const EvolutionComponent& need)
{
    return component && component->id() == need.id && component->typeId().value_or("") == need.typeId;
}

} // namespace

CitadelViewModel::CitadelViewModel(const gameui::SceneParams& params)
{
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so _citadel
    // is set only when the parameter holds exactly a GameObjectPtr.
    if (const auto unit = params.objects.find("unit"); unit != params.objects.end()) {
        if (const auto* building = std::any_cast<GameObjectPtr>(&unit->second)) {
            _citadel = *building;
        }
    }
}

// The count covers the living crew only, though partners are appended to the same result: 3 living
// members and 2 partners give 5 entries and a count of 3. Without a stock the list is empty.
CitadelCrewList CitadelViewModel::itemsView_1() const
{
    CitadelCrewList list;
    GameModuleStock* stock = factoryStock();
    if (!stock) {
        return list;
    }
    std::vector<GameObjectPtr> crew;
    if (const ObjectList* members = stock->listNamed("spacesuits")) {
        for (const GameObjectPtr& member : *members) {
            if (member && !ConverterViewModel::objectIsDead(member)) {
                crew.push_back(member);
            }
        }
    }
    // Each name is fetched once here, so the sort does not call name() on every comparison.
    std::vector<std::pair<GameObjectPtr, std::string>> named;
    named.reserve(crew.size());
    for (const GameObjectPtr& member : crew) {
        named.emplace_back(member, member->name());
    }
    // Higher generations come first, then names in ascending order; full ties keep their stock
    // order. Generation 2 "Bo", 3 "Al" and 2 "An" come out as Al, An, Bo.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        const int64_t ga = generationOf(a.first), gb = generationOf(b.first);
        return ga != gb ? ga > gb : a.second < b.second;
    });
    for (const auto& [member, name] : named) {
        list.result.push_back({member});
    }
    list.count = static_cast<int64_t>(named.size());
    if (const ObjectList* partners = stock->listNamed("partners")) {
        for (const GameObjectPtr& partner : *partners) {
            if (partner) {
                list.result.push_back({partner});
            }
        }
    }
    return list;
}

int64_t CitadelViewModel::armyCapacity() const
{
    const auto* building = dynamic_cast<const GameBuilding*>(_citadel.get());
    const Record* features = building ? building->defaultFeatures() : nullptr;
    return features ? static_cast<int64_t>(engine::getNumber(*features, "maxarmy", 0)) : 0;
}

std::vector<EvolutionRecord> CitadelViewModel::evolutionsOf(const GameObject& unit)
{
    std::vector<EvolutionRecord> found;
    if (!unit.baseObject().convertationData) {
        return found;
    }
    const Record& evolution = unit.baseObject().convertationData->evolution;
    // The order of this list sets the order of the choices: improvements before retrainings. A
    // category that is absent or not an array is skipped.
    for (const char* category : {"improve", "retrain"}) {
        const Record* entries = engine::findField(evolution, category);
        if (!entries || !entries->is_array()) {
            continue;
        }
        for (const Record& entry : *entries) {
            EvolutionRecord record;
            record.id = textOf(entry, "id");
            record.category = category;
            for (const Record& need : engine::getArray(entry, "components")) {
                record.components.push_back({textOf(need, "id"), textOf(need, "typeId"),
                                             static_cast<int64_t>(engine::getNumber(need, "count", 0))});
            }
            if (const Record* price = engine::findField(entry, "price"); price && price->is_object()) {
                record.price = *price;
            }
            found.push_back(std::move(record));
        }
    }
    return found;
}

std::vector<EvolutionChoice> CitadelViewModel::itemsView_2(const GameObjectPtr& unit)
{
    // Stored before the null check, so passing null clears the selected crew member.
    _selectedUnit = unit;
    std::vector<EvolutionChoice> choices;
    if (!unit) {
        return choices;
    }
    for (EvolutionRecord& record : evolutionsOf(*unit)) {
        GameObjectPtr target = buildOne("spacesuits", Record{{"id", record.id}});
        // the catalogue has told the console of a target it lacks
        if (!target) {
            continue;
        }
        // The record is moved only after its id has served to build the target.
        choices.push_back({std::move(target), std::move(record)});
    }
    return choices;
}

EvolutionDetail CitadelViewModel::itemsView_3(const GameObjectPtr& unitTo, const EvolutionRecord& evolution)
{
    _selectedEvolution = evolution;
    _newUnit = unitTo;
    // built once per choice: a class the catalogue lacks is told to the console once
    needLooks_.clear();
    for (const EvolutionComponent& need : evolution.components) {
        // A null is kept on purpose: needLooks_ must match the evolution's components index by
        // index, as componentsForUpdate pairs them by position.
        needLooks_.push_back(buildOne("components", Record{{"id", need.id}, {"typeId", need.typeId}}));
    }
    EvolutionDetail detail{_selectedUnit, _newUnit, {}};
    for (const auto& [name, amount] : evolution.price.items()) {
        const ResourceType* type = feature(name.c_str());
        if (!type) {
            engine::logLine("CitadelView: the price names the unknown resource " + name);
            continue;
        }
        detail.price.push_back(Resource::newWithData(type, Record{{"value", engine::asNumber(amount, 0)}}));
    }
    return detail;
}

ComponentCounts CitadelViewModel::getComponentsCounts() const
{
    GameModuleStock* stock = factoryStock();
    return stock ? stock->componentCounts() : ComponentCounts{};
}

// Needs come in the order of the evolution's components, with the amount wanted and the amount in
// stock now. No chosen evolution gives an empty list.
std::vector<ComponentNeed> CitadelViewModel::componentsForUpdate() const
{
    std::vector<ComponentNeed> needs;
    if (!_selectedEvolution) {
        return needs;
    }
    const ComponentCounts counts = getComponentsCounts();
    const std::vector<EvolutionComponent>& wanted = _selectedEvolution->components;
    for (size_t k = 0; k < wanted.size(); ++k) {
        const EvolutionComponent& need = wanted[k];
        needs.push_back(
            {k < needLooks_.size() ? needLooks_[k] : nullptr, need.count, countOf(counts, need.id, need.typeId)});
    }
    return needs;
}

bool CitadelViewModel::canImprove() const
{
    if (!_selectedEvolution || !_newUnit || !_selectedUnit) {
        return false;
    }
    const std::vector<ComponentNeed> needs = componentsForUpdate();
    // A component that could not be built blocks the evolution even if its count is met. An
    // evolution that needs no components passes, since all_of is true for an empty list.
    return std::all_of(needs.begin(), needs.end(), [](const ComponentNeed& need) { return need.unit && need.met(); });
}

void CitadelViewModel::doImprove(const std::function<void(bool)>& onComplete)
{
    GameModuleStock* stock = factoryStock();
    ObjectList* crew = stock ? stock->listNamed("spacesuits") : nullptr;
    ObjectList* components = stock ? stock->listNamed("components") : nullptr;
    const GameObjectPtr old = _selectedUnit;
    auto* next = dynamic_cast<GameUnitSpacesuit*>(_newUnit.get());
    // Everything is checked before the first change, so a refusal leaves the stock as it was and
    // reports false. The selected unit must still be in the crew list.
    if (!crew || !components || !old || !next || !canImprove() ||
        std::find(crew->begin(), crew->end(), old) == crew->end()) {
        engine::logLine("CitadelView: nothing to evolve, or a needed component is short");
        if (onComplete) {
            onComplete(false);
        }
        return;
    }
    for (const EvolutionComponent& need : _selectedEvolution->components) {
        for (int64_t k = 0; k < need.count; ++k) {
            // The search starts again for each piece because erase invalidates iterators into the
            // list. A need with count 2 removes the first two matching components.
            const auto used = std::find_if(components->begin(), components->end(),
                                           [&](const GameObjectPtr& component) { return sameKind(component, need); });
            if (used != components->end()) {
                components->erase(used);
            }
        }
    }

    Record& custom = next->customParams();
    for (const char* key : {"planetId", "name", "houseUniqId"}) {
        // A key the old unit lacks is not written, so the new unit keeps whatever it has there.
        if (const Record* value = engine::findField(old->customParams(), key)) {
            custom[key] = *value;
        }
    }
    if (const auto missions = old->currentOptions().find("missions"); missions != old->currentOptions().end()) {
        auto& taken = next->currentOptions()["missions"];
        // Missions are merged by name: one that both units have takes the old unit's entry, and
        // the new unit's others stay.
        for (const auto& [name, option] : missions->second) {
            taken[name] = option;
        }
    }
    next->newBornUnitParamsFromEmbrion(*old);
    const ResourceType* medal = feature("medal");
    const Resource* medals = old->getCurrentObjectForOption(medal);
    // A unit with no medal entry carries over 0. The count is written after
    // newBornUnitParamsFromEmbrion, so that call cannot overwrite it; 4 medals put 4 in both the
    // first medal level, if there is one, and the current value.
    const Record count = medals ? medals->getValue() : Record(0);
    if (std::vector<OptionLevel>* levels = next->baseObject().levelsForOption("features", "medal");
        levels && !levels->empty()) {
        levels->front().resource.setValue(count);
    }
    next->setCurrentValueForOption(count, medal);

    // The new unit joins and the old one leaves before the save, so the saved ship holds the
    // finished swap. The callback gets true only after that, with the selection already on the new
    // unit.
    crew->push_back(_newUnit);
    stock->removeObject(*old, "spacesuits");
    _selectedUnit = _newUnit;
    if (GameModel* game = GameModel::existing()) {
        game->saveShip();
    }
    if (onComplete) {
        onComplete(true);
    }
}

// With no evolution chosen the title falls back to the improve one.
std::string CitadelViewModel::buttonConvertTitle() const
{
    return _selectedEvolution && _selectedEvolution->category == "retrain" ? "t.citadel.retrain" : "t.citadel.improve";
}

// The factory is pointed at the type one below the component's own: typeId 3 is passed as 2. A
// missing or non-numeric typeId counts as 1 and is passed as 0.
Record CitadelViewModel::componentDataToFactory(const GameObject& unit)
{
    const double typeId = engine::asNumber(Record(unit.typeId().value_or("1")), 1);
    return Record{{"id", unit.id()}, {"typeId", engine::numberToText(typeId - 1)}};
}

std::vector<const ResourceType*> CitadelViewModel::shopUnitInfoOptions()
{
    return {feature("armor"), feature("damage"), feature("hill")};
}

std::optional<std::string> CitadelViewModel::weaponInfoIcon(const std::string& weaponId)
{
    return gameui::weaponInfoIcon(weaponId);
}
