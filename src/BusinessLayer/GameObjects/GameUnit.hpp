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

// How an enemy is made stronger or weaker for one battle (incUnitFeatures).
struct EnemyScaleParams {
    // Battles started at this pump, this one included; nothing away from a pump.
    std::optional<int64_t> visits;
    // The difficulty factor (levelKoefficient).
    std::optional<double> levelKoef;
    // The battle's handicaps, a record of key -> true ("enemy_armor_-10", "enemy_life_-20", ...).
    Record receivedBattleData;
    // The army level's percent.
    std::optional<double> armorPercent;
};

// How a skeleton description is made: which art ids read the 3.8 runtime, whether an enemy is tinted, and
// whether a `pngfile` becomes a folder under the unit's art.
struct SpineDataRule {
    // Nothing: the version stays as the view parameters give it.
    bool (*threeEightFor)(double artId) = nullptr;
    bool enemyTint = false;
    bool pngFolder = false;
};

class GameUnit : public GameObject {
public:
    explicit GameUnit(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);
    // A record's id or type id as text (ids compare as text); nothing when absent, so an absent type id matches
    // only an absent one.
    static std::optional<std::string> idOf(const Record& record, std::string_view key);

    // The weapons of catalogue entries {id, typeId, params, soundParams}; the saved weapon of the same id and type
    // id, in turn, gives its params, and its uniqId when `restoreUniqIds`. Unknown weapons are left out.
    static WeaponList buildWeapons(const ObjectPorts& ports, const Record& entries, const Record* savedWeapons,
                                   bool restoreUniqIds);

    Record dataForSave() const override;
    Record gameUnitDataForSave() const;
    // The save records of the unit's containers; only units that carry containers have them.
    virtual std::optional<Record> containersStandartForSave() const { return std::nullopt; }

    const Record& tiles() const;
    // Nothing when the catalogue entry has none.
    std::optional<int64_t> generation() const;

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
    // The full name (the citadel's partner page) or the plain one.
    std::string name(bool full) const { return full ? fullName() : name(); }
    using GameObject::name;
    virtual std::string fullName() const { return name(); }
    // The shop's description; empty for the races that have none.
    virtual std::string descriptionShop() const { return {}; }
    // The avatar image in the folder of the kind and the catalogue id (never the art folder).
    std::string avatarPath() const;
    // The SkeletonParams record, built anew on each call.
    Record spineData() const override;
    // The skeleton description by a rule: the art folder of the view parameters' `file` (else the id), the
    // copied view parameters, the version, the enemy tint and the atlas-page folder.
    Record spineDataWithRule(const SpineDataRule& rule) const;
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

    // Makes a freshly built enemy stronger or weaker in place: armor, life and standard weapon 1's damage, in
    // the current values and in level 1 of the catalogue options (GameUnitScaling.cpp).
    void incUnitFeatures(const EnemyScaleParams& params);

    // The running upgrade, converter, dismantling and repair jobs about this unit (all absent when none runs).
    std::optional<ActiveEvents> checkActiveEvents() override;
    Record* installedDetails() override { return &_installedDetails; }

    WeaponList _weaponsStandart;
    WeaponList _weaponsSpecial;
    Record _installedDetails = Record::array();
    // Set while a dismantling or repair job about the unit runs; never saved.
    bool demounting = false;

protected:
    // Live objects of a family built through the object factory; nothing without one.
    std::vector<GameObjectPtr> buildFamily(const Record& records, const std::string& family) const;
    // The information record of the races shown without upgrade, repair or option descriptions.
    InfoViewParams reducedInfoViewParams();
    // A converter look of a new skeleton object at `scale` times the info-view scale.
    ConverterViewParams skeletonConverterLook(double scale);
    // The shop avatar of a droid or crew member; the skeleton (0.15) when its armor is 0 or less.
    ConverterViewParams avatarConverterLook(const std::string& avatarPath, ContentSize size, ContentSize convertSize,
                                            ContentSize offset);
    // The text of the key "<prefix>_<id><suffix>".
    std::string idText(const char* prefix, const char* suffix) const;
};

// The immortal partners: every gray, soldier "34", pandalorecs "3" and "4".
bool isUnitImmortal(const GameObject& unit);

// The difficulty factor that scales the enemy side: 0.5 on the slow difficulty, 2 on the hard one (which wins
// when both are on), else 1.
double levelKoefficient();
