#pragma once
// The citadel's rules behind its window: the crew (of every planet and house) and the partners it lists, the
// evolutions a crew member's catalogue entry offers, the components an evolution needs against the stock, the
// evolution itself (the crew member replaced by one of the target entry, keeping its name, rank, missions and
// current personal values) and the hand-off of a missing component to the factory's recipe. The window checks
// and charges the price; the rules charge nothing.

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Resource.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/record.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

struct ResourceType;

struct CitadelCrewItem {
    GameObjectPtr item{};
};

// The living crew members, then the partners; `count` counts the crew members only.
struct CitadelCrewList {
    std::vector<CitadelCrewItem> result{};
    int64_t count = 0;
};

struct EvolutionComponent {
    std::string id{};
    std::string typeId{};
    int64_t count = 0;
};

// A catalogue evolution entry with the list it came from ("improve" or "retrain").
struct EvolutionRecord {
    std::string id{};
    std::vector<EvolutionComponent> components{};
    // resource name -> signed amount; a cost is negative
    Record price = Record::object();
    std::string category{};
};

struct EvolutionChoice {
    // the target crew member, built for the preview and stored nowhere
    GameObjectPtr unit{};
    EvolutionRecord evolution{};
};

struct EvolutionDetail {
    GameObjectPtr selectedUnit{};
    GameObjectPtr newUnit{};
    std::vector<Resource> price{};
};

struct ComponentNeed {
    // a component of the needed class and type, for its look
    GameObjectPtr unit{};
    int64_t needCount = 0;
    int64_t currentCount = 0;

    bool met() const { return currentCount >= needCount; }
};

class CitadelViewModel {
public:
    // `unit` of the params is the citadel or the fort.
    explicit CitadelViewModel(const gameui::SceneParams& params);

    CitadelCrewList itemsView_1() const;
    // The `maxarmy` of the building's catalogue features, 0 without one.
    int64_t armyCapacity() const;
    // The crew member's improves, then its retrains; selects the crew member.
    std::vector<EvolutionChoice> itemsView_2(const GameObjectPtr& unit);
    // Selects the evolution and its target.
    EvolutionDetail itemsView_3(const GameObjectPtr& unitTo, const EvolutionRecord& evolution);
    ComponentCounts getComponentsCounts() const;
    std::vector<ComponentNeed> componentsForUpdate() const;
    // Every need met (no selected evolution meets none).
    bool canImprove() const;
    // Replaces the selected crew member by the selected target and saves the ship; onComplete(true) when done,
    // onComplete(false) (one console line) when there is nothing to evolve or a component is short.
    void doImprove(const std::function<void(bool)>& onComplete = {});
    std::string buttonConvertTitle() const;
    // The factory's `componentId` for a needed component: the recipe that makes it consumes the type below.
    static Record componentDataToFactory(const GameObject& unit);
    static std::vector<const ResourceType*> shopUnitInfoOptions();
    static std::optional<std::string> weaponInfoIcon(const std::string& weaponId);
    void finishView() {}

    // The evolution entries of a crew member's catalogue, improves first.
    static std::vector<EvolutionRecord> evolutionsOf(const GameObject& unit);

    GameObjectPtr _citadel{};
    GameObjectPtr _selectedUnit{};
    std::optional<EvolutionRecord> _selectedEvolution{};
    GameObjectPtr _newUnit{};
    std::function<void(const gameui::ShowViewParams&)> gameModelShowView{};

private:
    // the looks of the selected evolution's needs, in its order; nullptr for a class the catalogue lacks
    std::vector<GameObjectPtr> needLooks_{};
};
