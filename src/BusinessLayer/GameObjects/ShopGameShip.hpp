#pragma once
// A ship model shown but not owned (the next model, a shop offer, the cloud copy): plain modules, no generator,
// never saved.

#include "BusinessLayer/GameObjects/GameShip.hpp"

class ShopGameShip : public GameObject {
public:
    explicit ShopGameShip(GameObjectInit init);

    const std::optional<std::string>& nextLevel() const;
    std::optional<ActiveEvents> checkActiveEvents() override;
    // The `shopship` group.
    const ResourceType* unitType() const override;
    const std::string& generation() const { return id(); }
    std::string name() const override;
    std::string description() const override;
    GameModule* moduleWithType(const ResourceType* type) const;
    const ModuleMap& modules() const;
    const WeaponList& weaponsStandart() const { return _weaponsStandart; }
    GameWeapon* weaponStandart(size_t index = 1) const;
    size_t countOfWeaponStandart() const { return _weaponsStandart.size(); }
    Record spineData() const override { return GameShip::spineDataOf(*this); }
    InfoViewParams infoViewParams() override { return GameShip::infoViewParamsOf(*this); }
    bool hasSpineObject() const override { return false; }
    std::string avatarPath() const { return GameShip::avatarPathOf(*this); }
    GenerateCapacity maxGenerateCapacity() const { return {"bombs", 1, 1}; }

    WeaponList _weaponsStandart;
};
