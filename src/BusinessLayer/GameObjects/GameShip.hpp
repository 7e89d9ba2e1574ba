#pragma once
// The player's ship: its weapons (the gun first), its stock and buildings modules, and the bomb generator; the
// planet scene treats it as one more producer on the grid.

#include "BusinessLayer/GameObjects/GameModule.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

using ModuleMap = std::map<std::string, GameObjectPtr>;

class GameShip : public GameObject {
public:
    explicit GameShip(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    // The weapons of the catalogue `weaponsStandart`, restored from the saved ones of the same id and type id.
    static WeaponList buildShipWeapons(const GameObject& ship);
    // The live modules on the ship's catalogue modules, each with its saved uniqId and params; plain modules
    // (no lists) when `plain`.
    static ModuleMap buildModules(GameObject& ship, bool plain);
    static Record spineDataOf(const GameObject& ship);
    static const std::optional<std::string>& nextLevelOf(const GameObject& ship);
    static const ModuleMap& modulesOf(const GameObject& ship);
    static GameModule* moduleNamed(const ModuleMap& modules, const ResourceType* type);
    // 1-based; nullptr when there is no such weapon.
    static GameWeapon* weaponAt(const WeaponList& weapons, size_t index);
    static std::string avatarPathOf(const GameObject& ship);
    static InfoViewParams infoViewParamsOf(const GameObject& ship);
    // {upgradeEvent} of the running upgrade of the first weapon or the stock module.
    static std::optional<ActiveEvents> upgradeEventsOf(const WeaponList& weapons, const ModuleMap& modules);

    Record saveData() { return dataForSave(); }
    Record dataForSave() override;
    std::string buildingType() const { return "ship"; }
    const std::optional<std::string>& nextLevel() const;
    std::optional<ActiveEvents> checkActiveEvents() override;
    // The `ship` group.
    const ResourceType* unitType() const override;
    // The ship's generation is its model id.
    const std::string& generation() const { return id(); }
    std::string name() const override;
    std::string description() const override;
    // "stock" or "buildings" by the type's name; nullptr otherwise.
    GameModule* moduleWithType(const ResourceType* type) const;
    GameModuleStock* stock() const;
    GameModuleBuildings* buildings() const;
    const ModuleMap& modules() const;
    const WeaponList& weaponsStandart() const { return _weaponsStandart; }
    GameWeapon* weaponStandart(size_t index = 1) const;
    size_t countOfWeaponStandart() const { return _weaponsStandart.size(); }

    // A new skeleton object from spineData(), playing by the ship rule; nullptr without a loader.
    std::shared_ptr<SkeletonObject> loadSpineObject();
    // The ship rule of setAnimationByType: the type's own pace, else 0.2.
    static double playAnimation(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop);
    SkeletonAnimationType attackAnimationType() const;
    Record spineSlotFirePointNames() const;
    Record spineData() const override { return spineDataOf(*this); }
    static const std::map<std::string, SkeletonAnimationType>& spineAnimationTypes();
    InfoViewParams infoViewParams() override { return infoViewParamsOf(*this); }
    bool hasSpineObject() const override { return false; }
    std::string avatarPath() const { return avatarPathOf(*this); }

    // The generator.
    GenerateCapacity maxGenerateCapacity() const { return {"bombs", 1, 1}; }
    int64_t currentGeneratedValue() const;
    // A lower value also restarts the seconds towards the next bomb.
    void setCurrentGeneratedValue(int64_t value);
    int64_t maxGenerateSeconds() const { return 240; }
    int64_t currentGeneratedSeconds() const;
    void setCurrentGeneratedSeconds(int64_t seconds);
    int64_t currentStoreValue() const { return 0; }
    void setCurrentStoreValue(int64_t) {}

    WeaponList _weaponsStandart;
    // Set by the planet scene; called after the generator changes. Not saved.
    std::function<void(const Record&)> resourceUpdatesTimerCallback;
};
