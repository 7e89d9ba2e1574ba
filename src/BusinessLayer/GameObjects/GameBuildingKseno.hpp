#pragma once
// An alien building (family "kseno"): a player's building without the house operations. The vocabulary has no
// buildings type for it, so its texts and art are found under the family's own name.

#include "BusinessLayer/GameObjects/GameBuilding.hpp"

class GameBuildingKseno : public GameBuilding {
public:
    explicit GameBuildingKseno(GameObjectInit init) : GameBuilding(std::move(init)) {}

    static GameObjectPtr newWithData(GameObjectInit init);

    // The `kseno` type of the buildings group: none in this vocabulary.
    const ResourceType* unitType() const override;

protected:
    std::string kindName() const override { return "kseno"; }
};
