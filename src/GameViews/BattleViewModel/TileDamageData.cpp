/*
 * Reads one timed status from its delivered record and a counter of round starts: whether it still
 * runs, which option it carries and by what percent it shifts armour and life. The answers are
 * worked out from the record on every query, so nothing is cached that could go stale. The
 * selection test of a weapon slot lives here too.
 */
#include "GameViews/BattleViewModel/TileDamageData.hpp"

#include "BusinessLayer/Resource.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileWeapon.hpp"

#include "BusinessLayer/GameObjects/GameWeapon.hpp"

TileDamageData::TileDamageData(engine::Record deliveredData, int64_t turns)
    : damageData(deliveredData.is_object() ? std::move(deliveredData) : engine::Record::object()), turnsInActive(turns)
{
}

bool TileDamageData::isActive() const
{
    const auto turns = engine::readNumber(engine::field(damageData, "turns"));
    // With `turns` 2 the status still runs at a counter of 2 and ends at 3.
    return !(turns && static_cast<double>(turnsInActive) > *turns);
}

std::string TileDamageData::option() const
{
    const engine::Record& value = engine::field(damageData, "option");
    return value.is_string() ? value.get<std::string>() : std::string("all");
}

bool TileDamageData::isOption(const std::string& wanted) const
{
    const engine::Record& value = engine::field(damageData, "option");
    // Unlike option(), a record without a text option matches nothing here, not even "all".
    return value.is_string() && value.get<std::string>() == wanted;
}

const engine::Record& TileDamageData::damageAttack() const
{
    return engine::field(damageData, "attack");
}

double TileDamageData::damagePercent() const
{
    const auto parsed = Resource::parseValue(engine::field(damageAttack(), "damage"));
    // A multiplier is not a percent and counts as 0, which leaves the values unchanged.
    return parsed && parsed->number && !parsed->isMultiplier() ? *parsed->number : 0;
}

void TileDamageData::calculateHpValue(std::optional<double>& kHpArmor, std::optional<double>& kHpLife) const
{
    const double d = damagePercent();
    for (std::optional<double>* value : {&kHpArmor, &kHpLife}) {
        if (!*value) {
            continue;
        }
        // A percent of -25 turns 200 into 200 + 2 * -25 = 150; a percent of 0 skips the rounding
        // too.
        if (d != 0) {
            **value = battleRound(**value + **value / 100 * d);
        }
        if (**value < 0) {
            **value = 0;
        }
    }
}

bool TileWeapon::canSelect() const
{
    const int64_t count = weapon ? weapon->count() : 0;
    // A negative count means no limit. An empty slot counts 0 and so is refused.
    return count <= -1 || activatedCount < count;
}
