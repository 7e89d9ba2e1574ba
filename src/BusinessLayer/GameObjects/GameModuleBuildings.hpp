#pragma once
// The ship's register of every building on every planet (the list "human"), with the index of the last embryo
// name given.

#include "BusinessLayer/GameObjects/GameModule.hpp"

// What a producer makes and up to how much: resource name `k`, cap `v`, and the bubble's step.
struct GenerateCapacity {
    std::string k;
    double v = 0;
    double bubbleValue = 0;

    bool operator==(const GenerateCapacity&) const = default;
};

class GameModuleBuildings : public GameModule {
public:
    explicit GameModuleBuildings(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    // The `buildings` type of the ship group.
    const ResourceType* unitType() const override;
    // The next embryo name key, "e1" to "e30", in turn.
    std::string generateEmbriName();
    // The production timer; the ship starts it once it is built.
    void startTimer();
};
