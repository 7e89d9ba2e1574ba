#pragma once
// The ship's hold: one list per type of the stock group (crew, partners, trophies, containers, reagents,
// components, embryos) plus a list per unit type added; its options are the hull armor and the resource caps.

#include "BusinessLayer/GameObjects/GameModule.hpp"

#include <cstdint>
#include <map>
#include <string>

// One kind of component in the stock: how many there are and the first of them in stock order.
struct ComponentCount {
    int64_t count = 0;
    GameObjectPtr first{};
};
// Component id -> type id -> its count.
using ComponentCounts = std::map<std::string, std::map<std::string, ComponentCount>>;
// The count of that id and type id in the counts, 0 when they hold none.
int64_t countOf(const ComponentCounts& counts, const std::string& id, const std::string& typeId);

class GameModuleStock : public GameModule {
public:
    explicit GameModuleStock(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    // The `stock` type of the ship group.
    const ResourceType* unitType() const override;
    // Refuses (false) an empty container for "containers"; anything else is appended to its list.
    bool addObjectForOption(const GameObjectPtr& object, const ResourceType* type) override;

    // The components of the classes up to maxClass (the implants, 1 to 6), counted by id and type id.
    ComponentCounts componentCounts(int maxClass = 6);
    // The trophies the factory dismantles, in stock order: all but the player's own dead crew, which the house
    // revives (a crew member not drawn as an enemy).
    std::vector<GameObjectPtr> factoryTrophies();
    static bool isFactoryTrophy(const GameObject& trophy);
};
