#pragma once
// A live building on a planet's grid: its weapons, installed implants, its cell and planet, its production
// values (what waits to be collected and what is left of its store), its next level, and how it looks.

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/Producer.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct BuildingNameOptions {
    // The full name key ("b_f_...").
    bool full = false;
};

struct BuildingAvatarOptions {
    bool selected = false;
};

class GameBuilding : public GameObject, public Producer {
public:
    explicit GameBuilding(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    Record dataForSave() const override;
    Record gameBuildingDataForSave() const;

    const Record& tiles() const;
    int64_t generation() const;
    // The catalogue `defaultFeatures`, or nullptr.
    const Record* defaultFeatures() const;
    // The catalogue id of the next level; nothing for the last level.
    std::optional<std::string> nextLevel() const;
    // Resource name -> the signed amount building the next level changes it by (costs are negative).
    std::map<std::string, Resource> nextLevelPrice() const;

    // {the first resource of `capacity`, its cap, 4}; nothing without a capacity.
    std::optional<GenerateCapacity> maxGenerateCapacity() const override;
    int64_t currentStoreValue() const override;
    // Never stores less than 0.
    void setCurrentStoreValue(int64_t value) override;
    int64_t currentGeneratedValue() const override;
    void setCurrentGeneratedValue(int64_t value) override;

    Resource* getCurrentObjectForOption(const ResourceType* type) override;
    Resource* gameBuildingGetCurrentObjectForOption(const ResourceType* type);
    bool incCurrentValueForOption(double delta, const ResourceType* type) override;
    bool gameBuildingIncCurrentValueForOption(double delta, const ResourceType* type);
    bool setCurrentValueForOption(const Record& value, const ResourceType* type) override;
    bool gameBuildingSetCurrentValueForOption(const Record& value, const ResourceType* type);
    bool hasCurrentOption(const ResourceType* type) const override;
    bool gameBuildingHasCurrentOption(const ResourceType* type) const;
    bool hasDefaultOption(const ResourceType* type) const override;
    bool gameBuildingHasDefaultOption(const ResourceType* type) const;
    Resource* getMaxObjectForOption(const ResourceType* type) override;
    Resource* gameBuildingGetMaxObjectForOption(const ResourceType* type);

    const WeaponList& weaponsStandart() const { return _weaponsStandart; }
    const WeaponList& weaponsSpecial() const { return _weaponsSpecial; }
    size_t countOfWeaponSpecials() const { return _weaponsSpecial.size(); }
    // 1-based; nullptr when there is no such weapon.
    GameWeapon* weaponStandart(size_t index = 1) const;
    size_t countOfWeaponStandart() const { return _weaponsStandart.size(); }
    // Standard weapon 1 takes damage and attack range; the building itself every other option.
    GameObject* selfUpdateObjectForType(const ResourceType* type) override;

    std::string name() const override { return name(BuildingNameOptions{}); }
    std::string name(const BuildingNameOptions& options) const;
    std::string description() const override;
    // The view file of the catalogue entry ("farm_1"); the same for every level of a kind.
    std::string viewFile() const;
    // "citadel", "energy", "farm", "plant", "house", "factory", "fort", "pvo", "kseno"; nothing for another view.
    std::optional<std::string> buildingType() const;
    Record spineData() const override;
    std::string avatarPath(const BuildingAvatarOptions& options = {}) const;
    Record spineSlotFirePointNames() const;
    // A new skeleton object from spineData(), playing by the unit rule; nullptr without a loader.
    std::shared_ptr<SkeletonObject> loadSpineObject();
    SkeletonAnimationType attackAnimationType(std::optional<int64_t> btnkey = std::nullopt) const;
    static const std::map<std::string, SkeletonAnimationType>& spineAnimationTypes();
    Record* installedDetails() override { return &_installedDetails; }

    WeaponList _weaponsStandart;
    WeaponList _weaponsSpecial;
    Record _installedDetails = Record::array();

protected:
    // The kind's name in text keys and art folders ("human"): the unit type's name here.
    virtual std::string kindName() const;
};
