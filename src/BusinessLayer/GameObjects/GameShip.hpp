#pragma once
// The player's ship: the ship base with modules that hold lists, the bomb generator, and its save record; the
// planet scene treats it as one more producer on the grid.

#include "BusinessLayer/GameObjects/GameShipBase.hpp"

#include <functional>

class GameShip : public GameShipBase, public Producer {
public:
    explicit GameShip(GameObjectInit init);
    ~GameShip() override;

    static GameObjectPtr newWithData(GameObjectInit init);

    Record saveData() const { return dataForSave(); }
    Record dataForSave() const override;
    // The `ship` group.
    const ResourceType* unitType() const override;
    std::string description() const override;

    // The generator.
    std::optional<GenerateCapacity> maxGenerateCapacity() const override { return GenerateCapacity{"bombs", 1, 1}; }
    int64_t currentGeneratedValue() const override;
    // A lower value also restarts the seconds towards the next bomb.
    void setCurrentGeneratedValue(int64_t value) override;
    int64_t maxGenerateSeconds() const { return 240; }
    int64_t currentGeneratedSeconds() const;
    void setCurrentGeneratedSeconds(int64_t seconds);
    int64_t currentStoreValue() const override { return 0; }
    void setCurrentStoreValue(int64_t) override {}
};
