#pragma once
// A catalogue weapon: one weapon entry with one of its types. Holds its own attack record (the type's flags and
// distribution laid over the entry's), the attack matrix, accuracy by distance and the special effect.

#include "BusinessLayer/BaseObjects/BaseObject.hpp"

#include <optional>
#include <string>

// The special effects a hit may deliver; the battle compares deliveredData().option with them.
struct SpecialBaseWeaponOptions {
    std::string all = "all";
    std::string selfbomb = "selfbomb";
    std::string aiming = "aiming";
    std::string invisible = "invisible";
    std::string protected_ = "protected";
    std::string defense = "defense";
    std::string paralyzed = "paralyzed";
    std::string teleport = "teleport";
    std::string selftesla = "selftesla";
    std::string cloud = "cloud";
    std::string radiation = "radiation";
    std::string selfsting = "selfsting";
    std::string selfflame = "selfflame";
    std::string telepat = "telepat";
    std::string control = "control";

    // Every name, in the order above.
    std::vector<std::string> names() const;
};

struct WeaponOptions {
    bool canCheckResponse = false;
    bool canDestroyArmor = false;
    bool canDestroyLife = false;
    bool canHillArmor = false;
    bool canHillLife = false;
    std::optional<std::string> specialOption;
};

class BaseWeapon : public BaseObject {
public:
    explicit BaseWeapon(const BaseData& data);

    static const SpecialBaseWeaponOptions specialBaseWeaponOptions;

    // Number of rows of the attack matrix.
    int64_t attackArea() const;
    int64_t strikes() const { return _strikes; }
    bool friendlyFire() const;
    bool damageDistributionIndepended() const;
    bool damageLifeFirst() const;
    // Length of row 1 of the attack matrix (1 without one).
    int64_t attackDistance() const;
    // The hit chance at a distance: below 1 counts as 1, beyond the list as its last entry; nothing without
    // an accuracy list.
    std::optional<double> accuracyAtDistance(std::optional<double> distance) const;
    const Record& attack() const { return _attack; }
    // {armor, life, response} in percent; null when the weapon has none.
    Record damageDistribution() const;
    WeaponOptions weaponOptions() const;
    bool canDestroyOption(const ResourceType* type) const;
    bool canHillOption(const ResourceType* type) const;
    const Record& deliveredData() const { return _deliveredData; }
    int64_t count() const { return _count; }
    const Record& info() const { return _info; }

    std::string _title;
    int64_t _shoots = 1;
    // Uses per battle; -1 is unlimited.
    int64_t _count = -1;
    int64_t _strikes = 1;
    Record _info = Record::object();
    Record _attack;
    Record _deliveredData;

private:
    // The share of the distribution named by the type's name, or nothing.
    std::optional<double> share(const ResourceType* type) const;
    void buildTypeOptions(const BaseData& data, const Record& typeRecord);
};
