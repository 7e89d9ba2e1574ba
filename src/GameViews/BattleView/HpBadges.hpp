#pragma once
// The small plates on the battle grid: a unit's or obstacle's hit points (and a robber container's chance), and
// while the player aims, what a hit would do (the damage or repair range, the critical chance, the status it
// brings, or the chance that an object in the line of fire stops the shot).

#include "GameViews/BattleViewModel/BattleViewContract.hpp"

#include <engine/display.hpp>

#include <optional>
#include <string>

namespace hpbadge {

struct HpBadgeParams {
    std::optional<HpValues> hp;
    // The robbery chance in percent.
    std::optional<double> response;
};

// The badge's place in the cell's own units: the upper left of the cell.
inline constexpr float kBadgeX = -82.5f, kBadgeY = -35;

engine::GroupPtr createHpBadge(const HpBadgeParams& params);

// `independent`: the acting weapon deals armour and life damage independently.
engine::GroupPtr createAttackInfoBadge(const AttackInfoParams& params, bool independent);

// The low and high of the damage part, or nothing when no pair applies.
std::optional<std::pair<double, double>> damageRange(const AttackOutcome& outcome, bool independent);

// The text of a chance: a space, the percent rounded up and capped at 100, and "%".
std::string chanceText(double percent);

// Statuses without an icon of their own.
bool statusWithoutIcon(const std::string& status);

} // namespace hpbadge
