#pragma once
// What every ship answers, the player's own (GameShip) and one only shown (ShopGameShip): its weapons (the gun
// first), its stock and buildings modules, its skeleton and its views.

#include "BusinessLayer/GameObjects/GameModule.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

using ModuleMap = std::map<std::string, GameObjectPtr>;

class GameShipBase : public GameObject {
public:
    // Builds the weapons of the catalogue `weaponsStandart`, restored from the saved ones of the same id and type
    // id, and the live modules on the ship's catalogue modules, each with its saved uniqId and params: plain
    // modules (no lists) when `plainModules`.
    GameShipBase(GameObjectInit init, bool plainModules);

    std::string buildingType() const { return "ship"; }
    const std::optional<std::string>& nextLevel() const;
    // {upgradeEvent} of the running upgrade of the first weapon or the stock module.
    std::optional<ActiveEvents> checkActiveEvents() override;
    // The ship's generation is its model id.
    const std::string& generation() const { return id(); }
    std::string name() const override;
    // "stock" or "buildings" by the type's name; nullptr otherwise.
    GameModule* moduleWithType(const ResourceType* type) const;
    // The modules with lists; nullptr on a ship with plain modules.
    GameModuleStock* stock() const;
    GameModuleBuildings* buildings() const;
    const ModuleMap& modules() const;
    const WeaponList& weaponsStandart() const { return _weaponsStandart; }
    // 1-based; nullptr when there is no such weapon.
    GameWeapon* weaponStandart(size_t index = 1) const;
    size_t countOfWeaponStandart() const { return _weaponsStandart.size(); }

    // A new skeleton object from spineData(), playing by the ship rule; nullptr without a loader.
    std::shared_ptr<SkeletonObject> loadSpineObject() override;
    // The ship rule of setAnimationByType: the type's own pace, else 0.2.
    static double playAnimation(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop);
    SkeletonAnimationType attackAnimationType() const;
    Record spineSlotFirePointNames() const;
    Record spineData() const override;
    static const std::map<std::string, SkeletonAnimationType>& spineAnimationTypes();
    InfoViewParams infoViewParams() override;
    bool hasSpineObject() const override { return false; }
    std::string avatarPath() const;
    GenerateCapacity maxGenerateCapacity() const { return {"bombs", 1, 1}; }

    WeaponList _weaponsStandart;

private:
    WeaponList buildWeapons() const;
    ModuleMap buildModules(bool plain);
};
