/*
 * Builds the small plates of the battle grid as display groups without a parent, which the caller
 * positions and inserts. Both builders compose their result from plateLine, which fits a
 * three-piece plate to the width of its text, using one set of measures for badges and another for
 * previews. A badge shows whichever values are given. A preview settles on one subject, in this
 * order: a status, the chance of a barrier, or the damage range, which damageRange works out and
 * which may have the critical chance beside it. Nothing is kept between calls.
 */
#include "GameViews/BattleView/HpBadges.hpp"

#include "Utils/gameui/Buttons.hpp"
#include "Utils/ui.hpp"

#include <engine/record.hpp>

#include <algorithm>
#include <cmath>

namespace hpbadge {

namespace {

constexpr const char* kPlate = "GameResources/interface/battle/b-info";

// Measures of one line. The caps keep their width, and only the middle piece stretches with the
// text.
struct LineStyle {
    float textSize;
    float plateHeight;
    float capWidth;
    float iconSize;
};
constexpr LineStyle kBadgeLine{21, 20, 12, 30};
constexpr LineStyle kPreviewPart{18, 30, 18, 45};

// A value on a three-piece plate with its icon over the left cap; the text is drawn last.
engine::GroupPtr plateLine(engine::Group* parent, const std::string& text, const PaletteColor& colour,
                           const std::string& icon, bool green, const LineStyle& style, float iconDy = 0)
{
    // The text is created before the plate and outside the group, since its measured width decides
    // the size of the plate.
    auto line = engine::newGroup(parent);
    auto shown = ui::createText({.text = text, .size = style.textSize, .font = pFont.textFont, .color = colour});
    shown->x = 5;
    const float w = shown->textObject->width;
    const std::string plate = std::string(kPlate) + (green ? "g" : "");
    // With a text 40 wide and caps of 12, the cap centres lie at -26 and 26 and the whole plate is
    // 64 wide.
    const float c = style.capWidth, h = style.plateHeight;
    ui::createImageRect(
        {.image = plate + "-l@2x.png", .width = c, .height = h, .group = line.get(), .x = -w / 2 - c / 2});
    // An empty text can measure 0, so the middle piece is kept at least 1 wide.
    ui::createImageRect({.image = plate + "-c@2x.png", .width = std::max(w, 1.0f), .height = h, .group = line.get()});
    ui::createImageRect(
        {.image = plate + "-r@2x.png", .width = c, .height = h, .group = line.get(), .x = w / 2 + c / 2});
    auto picture = ui::createImageRect(
        {.image = icon, .width = style.iconSize, .height = style.iconSize, .group = line.get(), .y = iconDy});
    // Four fifths of the icon lie left of the text's edge: of a 30 wide icon, 24 reach out over
    // the cap and 6 over the middle piece.
    picture->anchorX = 0.8f;
    picture->x = -w / 2;
    line->insert(shown);
    return line;
}

std::string whole(double value)
{
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return engine::numberToText(static_cast<int64_t>(std::llround(value)));
}

} // namespace

std::string chanceText(double percent)
{
    // 33.2 gives " 34%" and 120 gives " 100%". Rounding up keeps a small chance such as 0.1 from
    // being shown as 0%.
    return " " + whole(std::min(100.0, std::ceil(percent))) + "%";
}

bool statusWithoutIcon(const std::string& status)
{
    for (const char* bare : {"all", "selftesla", "cloud", "radiation", "selfsting", "selfflame"}) {
        if (status == bare) {
            return true;
        }
    }
    return false;
}

// Life moves 24 down only when there is an armour line above it. The response line sits at the
// same height as the first hit point line, so callers pass either hp or response, not both.
engine::GroupPtr createHpBadge(const HpBadgeParams& params)
{
    auto badge = std::make_shared<engine::Group>();
    badge->name = "unitInfo";
    const bool armour = params.hp && params.hp->kHpArmor;
    if (armour) {
        plateLine(badge.get(), whole(*params.hp->kHpArmor), pColor.white,
                  "GameResources/interface/battle/b-shield@2x.png", false, kBadgeLine)
            ->name = "hpArmor";
    }
    if (params.hp && params.hp->kHpLife) {
        auto line = plateLine(badge.get(), whole(*params.hp->kHpLife), pColor.white,
                              "GameResources/interface/battle/b-life@2x.png", false, kBadgeLine);
        line->y = armour ? 24 : 0;
        line->name = "hpLife";
    }
    if (params.response) {
        plateLine(badge.get(), whole(*params.response) + "%", pColor.white, gameui::interfaceImage("info-robber"),
                  false, kBadgeLine)
            ->name = "hpResponse";
    }
    return badge;
}

// A part counts only when the outcome has both a damage range and hit points of that kind. For
// life 3~8 and armour 4~6, independent damage takes the larger value at each end, 4~8, while
// shared damage adds them to 7~14. A single part is returned as it is.
std::optional<std::pair<double, double>> damageRange(const AttackOutcome& outcome, bool independent)
{
    const bool life = outcome.toDamageLife && outcome.kHpLife;
    const bool armour = outcome.toDamageArmor && outcome.kHpArmor;
    if (!life && !armour) {
        return std::nullopt;
    }
    if (life && armour) {
        if (independent) {
            return std::pair{std::max(outcome.toDamageLife->first, outcome.toDamageArmor->first),
                             std::max(outcome.toDamageLife->second, outcome.toDamageArmor->second)};
        }
        return std::pair{outcome.toDamageLife->first + outcome.toDamageArmor->first,
                         outcome.toDamageLife->second + outcome.toDamageArmor->second};
    }
    return life ? *outcome.toDamageLife : *outcome.toDamageArmor;
}

engine::GroupPtr createAttackInfoBadge(const AttackInfoParams& params, bool independent)
{
    auto preview = std::make_shared<engine::Group>();
    preview->name = "attackInfoView";
    if (params.damageData && params.damageData->kHpSpecial) {
        const std::string status = engine::getString(*params.damageData->kHpSpecial, "option");
        // A status without an icon gives an empty group and not null, so the caller can place the
        // result without a check.
        if (statusWithoutIcon(status) || status.empty()) {
            return preview;
        }
        auto icon = ui::createImageRect({.image = "GameResources/animations/" + status + "/b-" + status + ".png",
                                         .width = 60,
                                         .height = 60,
                                         .group = preview.get()});
        const engine::Color black = ui::toColor(pColor.black);
        icon->setFillColor(black.r, black.g, black.b, black.a);
        icon->name = "previewStatus";
        return preview;
    }
    engine::GroupPtr critical;
    if (params.critical) {
        critical = plateLine(preview.get(), chanceText(*params.critical), pColor.white,
                             gameui::interfaceImage("info-critical"), false, kPreviewPart);
        critical->name = "previewCritical";
    }
    // The barrier's chance replaces the damage: the preview returns before any range is worked
    // out.
    if (params.barriers && params.accuracy) {
        plateLine(preview.get(), chanceText(*params.accuracy), pColor.red, gameui::interfaceImage("info-accuracy"),
                  false, kPreviewPart)
            ->name = "previewBarrier";
        return preview;
    }
    // Missing data, or an outcome where neither part counts, is shown as 0~0.
    const std::pair<double, double> range =
        params.damageData ? damageRange(*params.damageData, independent).value_or(std::pair{0.0, 0.0})
                          : std::pair{0.0, 0.0};
    // A negative low end means repair. The range -3 to -5 is written as 3~5, on the green plate
    // with the repair icon.
    const bool repair = range.first < 0;
    auto damage = plateLine(preview.get(), " " + whole(std::fabs(range.first)) + "~" + whole(std::fabs(range.second)),
                            pColor.white, gameui::interfaceImage(repair ? "info-repair" : "info-damage"), repair,
                            kPreviewPart, 2);
    damage->name = repair ? "previewRepair" : "previewDamage";
    // Both plates were built around the same middle, so each moves away by half its own width.
    // Widths of 100 and 60 give shifts of -50 and +30, which puts them side by side.
    if (critical) {
        damage->x -= damage->localBounds().width() / 2;
        critical->x += critical->localBounds().width() / 2;
    }
    return preview;
}

} // namespace hpbadge
