#pragma once
// A timed status on a battle unit: the delivered data of the weapon that caused it and the round starts it has
// counted.

#include <engine/record.hpp>

#include <string>

class TileDamageData {
public:
    explicit TileDamageData(engine::Record deliveredData, int64_t turnsInActive = 0);

    void didTurn() { ++turnsInActive; }
    // False once it has counted more round starts than its `turns`; a status without `turns` stays.
    bool isActive() const;
    // The delivered option, "all" without one.
    std::string option() const;
    bool isOption(const std::string& option) const;
    const engine::Record& damageAttack() const;
    // Changes the armour and life values by the status's damage percent; negatives become 0.
    void calculateHpValue(std::optional<double>& kHpArmor, std::optional<double>& kHpLife) const;
    // The percent of `attack.damage`, read as a value (a range gives its mean); 0 without one.
    double damagePercent() const;

    engine::Record damageData;
    int64_t turnsInActive = 0;
};
