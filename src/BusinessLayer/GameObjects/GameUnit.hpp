#pragma once
// A live unit of any side and race: its weapons, installed implants and custom parameters, its save record, and
// how it looks (skeleton parameters, animation names, the records of the information screens).

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/SkeletonLoader.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using WeaponList = std::vector<std::shared_ptr<GameWeapon>>;

class GameUnit : public GameObject {
public:
    explicit GameUnit(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    // The weapons of catalogue entries {id, typeId, params, soundParams}; the saved weapon of the same id and type
    // id, in turn, gives its params, and its uniqId when `restoreUniqIds`. Unknown weapons are left out.
    static WeaponList buildWeapons(const ObjectPorts& ports, const Record& entries, const Record* savedWeapons,
                                   bool restoreUniqIds);

    Record dataForSave() const override;
    Record gameUnitDataForSave() const;
    // The save records of the unit's containers; only units that carry containers have them.
    virtual std::optional<Record> containersStandartForSave() const { return std::nullopt; }

    const Record& tiles() const;
    int64_t generation() const;

    const WeaponList& weaponsStandart() const { return _weaponsStandart; }
    const WeaponList& weaponsSpecial() const { return _weaponsSpecial; }
    // 1-based; nullptr when there is no such weapon.
    GameWeapon* weaponStandart(size_t index = 1) const;
    size_t countOfWeaponStandart() const { return _weaponsStandart.size(); }
    size_t countOfWeaponSpecials() const { return _weaponsSpecial.size(); }
    // Standard weapon 1 takes damage and attack range; the unit itself every other option.
    GameObject* selfUpdateObjectForType(const ResourceType* type) override;

    Resource* getCurrentObjectForOption(const ResourceType* type) override;
    Resource* gameUnitGetCurrentObjectForOption(const ResourceType* type);
    bool incCurrentValueForOption(double delta, const ResourceType* type) override;
    bool gameUnitIncCurrentValueForOption(double delta, const ResourceType* type);
    bool setCurrentValueForOption(const Record& value, const ResourceType* type) override;
    bool gameUnitSetCurrentValueForOption(const Record& value, const ResourceType* type);
    bool hasCurrentOption(const ResourceType* type) const override;
    bool gameUnitHasCurrentOption(const ResourceType* type) const;
    bool hasDefaultOption(const ResourceType* type) const override;
    bool gameUnitHasDefaultOption(const ResourceType* type) const;
    Resource* getMaxObjectForOption(const ResourceType* type) override;
    Resource* gameUnitGetMaxObjectForOption(const ResourceType* type);

    // The race classes name the kind; until one does, the family the unit was built for names it.
    const ResourceType* unitType() const override;
    std::string description() const override { return {}; }
    // The avatar image in the folder of the kind and the catalogue id (never the art folder).
    std::string avatarPath() const;
    // The SkeletonParams record, built anew on each call.
    Record spineData() const override;
    // A new skeleton object from spineData(), playing by the unit rule; nullptr without a loader.
    std::shared_ptr<SkeletonObject> loadSpineObject() override;
    // The unit rule of setAnimationByType: idle at a random pace, anything else at 0.8.
    static double playAnimation(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop);
    static const std::map<std::string, SkeletonAnimationType>& spineAnimationTypes();
    // Button 1 (and no button) gives attack1; another button the `spineSlotAttackNames` entry of its number.
    virtual SkeletonAnimationType attackAnimationType(std::optional<int64_t> btnkey = std::nullopt) const;
    // The same rule over any object's view parameters (buildings play their attacks by it too).
    static SkeletonAnimationType attackAnimationTypeFor(const Record& viewParams, std::optional<int64_t> btnkey);
    // Standard weapon 1 for damage and attack range when there is one, else `self`.
    static GameObject* updateTargetFor(GameObject& self, const WeaponList& weaponsStandart, const ResourceType* type);
    // The `spineSlotFirePointNames` list of the view parameters, else ["firepoint"].
    Record spineSlotFirePointNames() const;
    InfoViewParams infoViewParams() override;
    ConverterViewParams converterViewParams() override { return {}; }

    // The running upgrade, converter, dismantling and repair jobs about this unit (all absent when none runs).
    std::optional<ActiveEvents> checkActiveEvents() override;
    Record* installedDetails() override { return &_installedDetails; }

    WeaponList _weaponsStandart;
    WeaponList _weaponsSpecial;
    Record _installedDetails = Record::array();
    // Set while a dismantling or repair job about the unit runs; never saved.
    bool demounting = false;
};

// The immortal partners: every gray, soldier "34", pandalorecs "3" and "4".
bool isUnitImmortal(const GameObject& unit);
