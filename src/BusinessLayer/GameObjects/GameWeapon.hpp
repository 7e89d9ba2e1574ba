#pragma once
// A live weapon: forwards its catalogue weapon's attack data and computes the damage of one hit.

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"

#include <optional>
#include <utility>

struct DamageRequest {
    // Tiles from the attacker; below 1 counts as 1.
    std::optional<double> distance;
    // Row of the attack matrix; below 1 counts as 1.
    std::optional<double> area;
    // The mean of the damage range instead of a random draw.
    bool theoretical = false;
    double numberOfShoots = 1;
    bool isCritical = false;
};

struct DamageResult {
    // Damage to armor and life (negative: repair, healing); nothing without that share.
    std::optional<double> kHpArmor;
    std::optional<double> kHpLife;
    // The delivered effect, for hits in area 1.
    std::optional<Record> kHpSpecial;
    struct Theoretical {
        // (low, high) of the damage at this distance and area, times the shots.
        std::optional<std::pair<double, double>> kHpArmor;
        std::optional<std::pair<double, double>> kHpLife;
    } theoreticalAttackInfo;
};

class GameWeapon : public GameObject {
public:
    explicit GameWeapon(GameObjectInit init);

    std::string name() const override;
    // The kind named "weapon" (no vocabulary entry).
    const ResourceType* unitType() const override;
    static const ResourceType& weaponKind();

    const BaseWeapon& weapon() const;
    int64_t attackArea() const { return weapon().attackArea(); }
    bool friendlyFire() const { return weapon().friendlyFire(); }
    bool damageDistributionIndepended() const { return weapon().damageDistributionIndepended(); }
    bool damageLifeFirst() const { return weapon().damageLifeFirst(); }
    int64_t attackDistance() const { return weapon().attackDistance(); }
    std::optional<double> accuracyAtDistance(std::optional<double> d) const { return weapon().accuracyAtDistance(d); }
    const Record& attack() const { return weapon().attack(); }
    int64_t strikes() const { return weapon().strikes(); }
    Record damageDistribution() const { return weapon().damageDistribution(); }
    WeaponOptions weaponOptions() const { return weapon().weaponOptions(); }
    bool canDestroyOption(const ResourceType* type) const { return weapon().canDestroyOption(type); }
    bool canHillOption(const ResourceType* type) const { return weapon().canHillOption(type); }
    const Record& deliveredData() const { return weapon().deliveredData(); }
    int64_t count() const { return weapon().count(); }
    const Record& info() const { return weapon().info(); }

    // The live object's record, with the uses per battle and the strikes (shoots, count, strikes) kept in its
    // params: a restored weapon reads them from there, not from its owner's entry.
    Record dataForSave() const override;

    // An upgrade of consumption also moves damage and bombs to their next level.
    void finishUpdateForOptionType(const ResourceType* type) override;
    DamageResult calculateDamage(const DamageRequest& request);
};
