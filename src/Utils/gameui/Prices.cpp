/*
 * Turns lists of resources into rows of icons and amounts, and puts such a row on a big button.
 * createPriceObject sorts the list, lays the items out from right to left and files each under its
 * resource name. updatePrices and setSpecialPrices later look items up by that name and rewrite
 * just the text, so positions stay as first laid out. createPriceButton builds the button first,
 * because the row is inserted into its drawContent, and fits the caption last, when the row can be
 * measured.
 */
#include "Utils/gameui/Prices.hpp"

#include "Utils/Helpers.hpp"

#include <engine/log.hpp>

#include <cmath>
#include <cstdio>

namespace gameui {

namespace {

// A value of which other than "infoView" selects the price view. The pointer leads into the type's
// own record, so it must not outlive that record.
const ResourceViewParams* viewOf(const Resource& resource, const std::string& which)
{
    const ResourceType* type = resource._resourceType;
    if (!type) {
        return nullptr;
    }
    const auto& view = which == "infoView" ? type->infoView : type->priceView;
    return view ? &*view : nullptr;
}

// Empty when the value can't be read as a number; the caller decides what that means. Building a
// row counts it as 0, while updatePrices leaves the old text alone.
std::optional<double> numberOf(const Resource& resource)
{
    return engine::readNumber(resource.getValue());
}

// A caption too long for the room left of the price row beside it shrinks until it ends short of the row.
void fitCaption(PriceButton& button)
{
    if (!button.caption || !button.price || button.price->numChildren() == 0) {
        return;
    }
    const engine::Bounds caption = button.caption->localBounds();
    const float left = button.caption->x + caption.xMin;
    // The row must start 12 units after the caption ends. With the caption's left edge at -180 and
    // the row's at 60, room is 228, so a caption 285 wide is scaled to 0.8. With no room at all
    // the scale stays, since a factor of zero or less would collapse or mirror the text.
    const float room = button.price->x + button.price->localBounds().xMin - 12 - left;
    const float shown = caption.xMax - caption.xMin;
    if (shown > room && room > 0) {
        const float k = room / shown;
        button.caption->xScale = k;
        button.caption->yScale = k;
    }
}

} // namespace

int resourceRank(std::string_view name)
{
    // The position here plus one is the rank, so reordering the table reorders the rows and
    // sortFeatures alike.
    static constexpr std::string_view order[] = {"energy", "food", "metals", "bombs", "science", "armor", "seconds"};
    for (size_t i = 0; i < std::size(order); ++i) {
        if (order[i] == name) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

std::string priceText(const Resource& resource, const std::string& postFix)
{
    // a resource posted without a value (the one a player lacks) shows its icon alone
    if (resource.getValue().is_null()) {
        return {};
    }
    const double v = numberOf(resource).value_or(0);
    if (resource.name() == "seconds") {
        char text[40];
        // Minutes don't roll over into hours: 3725 gives 62:05. Both parts are floored first
        // because the format would round, turning 59.7 seconds into 60.
        std::snprintf(text, sizeof text, "%02.0f:%02.0f", std::floor(v / 60), std::floor(std::fmod(v, 60.0)));
        return text;
    }
    std::string text = engine::numberToText(v) + postFix;
    if (v > 0 && resource.name() != "crash") {
        text = "+" + text;
    }
    return text;
}

PriceObjectPtr createPriceObject(const PriceObjectParams& params)
{
    auto row = std::make_shared<PriceObject>();
    const PriceViewOptions& options = params.priceViewOptions;
    std::vector<Resource> sorted = params.prices;
    // The row grows leftward, so the highest rank, sorted first, ends up rightmost and unranked
    // names end up at the left. The stable sort keeps equal ranks in their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Resource& a, const Resource& b) {
        return resourceRank(a.name()) > resourceRank(b.name());
    });
    const float s = params.s;
    int k = 0;
    for (const Resource& resource : sorted) {
        const ResourceViewParams* view = viewOf(resource, options.priceViewParamsView);
        if (!view) {
            engine::logLine("price row: no " + options.priceViewParamsView + " for \"" + resource.name() + "\"");
            continue;
        }
        const engine::Bounds soFar = row->numChildren() ? row->localBounds() : engine::Bounds{0, 0, 0, 0};
        // The right end of the row is x 0. After a first item 90 wide, the next one's right edge
        // is at -92. k counts drawn items, so a skipped resource leaves no gap.
        const float right = -(soFar.xMax - soFar.xMin) - 2.0f * static_cast<float>(k);
        ++k;
        PriceObject::Item item;
        item.postFix = view->postFix;
        const double value = numberOf(resource).value_or(0);
        // In this mode a gain shows its icon alone, moved 30 to the left. Its text object is still
        // made, empty, so later updates have something to write to.
        const bool hideGain = options.showQuestResourcesResult && value > 0;
        item.image = ui::createImageRect({.image = interfaceImage(view->icon),
                                          .width = s,
                                          .height = s,
                                          .group = row.get(),
                                          .x = hideGain ? right - 30 : right,
                                          .align = {1, 0.5f}});
        if (view->tint) {
            const engine::Color tint = ui::toColor(*view->tint);
            item.image->setFillColor(tint.r, tint.g, tint.b, tint.a);
        }
        // The icon is aligned by its right edge, so its left edge, where the amount ends, is s
        // further left.
        const float iconLeft = item.image->x - s;
        item.text = ui::createText({.text = hideGain ? std::string() : priceText(resource, view->postFix),
                                    .x = resource.name() == "seconds" ? iconLeft + 5 : iconLeft,
                                    .size = 0.7f * s,
                                    .font = pFont.textFont,
                                    .color = options.priceTextColor.value_or(pColor.black),
                                    .align = {1, 0.5f},
                                    .group = row.get()});
        row->prices[resource.name()] = std::move(item);
    }
    // The row's origin is its right end, which lies 15 inside the button's right edge: x is 185
    // for a width of 400.
    row->x = params.w / 2 - 15;
    if (options.verticalAligment == "bottom") {
        row->y = 0.12f * params.h;
    } else {
        row->y = -0.033f * row->localBounds().height();
    }
    if (params.group) {
        params.group->insert(row);
    }
    return row;
}

void PriceObject::updatePrices(const std::vector<Resource>& list)
{
    for (const Resource& resource : list) {
        const auto item = prices.find(resource.name());
        const std::optional<double> value = numberOf(resource);
        // A name without an item in this row, or a value that is no number, leaves the shown text
        // as it was.
        if (item == prices.end() || !value) {
            continue;
        }
        // halves round upward
        item->second.text->setText(engine::numberToText(std::floor(*value + 0.5)) + item->second.postFix);
    }
}

void PriceObject::setSpecialPrices(const std::vector<Resource>& list)
{
    for (const Resource& resource : list) {
        const auto item = prices.find(resource.name());
        const Record& raw = resource.rawValue();
        if (item == prices.end() || raw.is_null()) {
            continue;
        }
        const std::string text = raw.is_string() ? raw.get<std::string>() : engine::asString(raw);
        item->second.text->setText(text + item->second.postFix);
    }
}

std::shared_ptr<PriceButton> createPriceButton(const PriceButtonParams& params)
{
    DefaultButtonParams b = params.button;
    // Size and press handler come from the outer params and replace whatever params.button holds
    // for them.
    b.width = params.w;
    b.height = params.h;
    b.onpress = params.onPress;
    auto button = std::make_shared<PriceButton>();
    buildDefaultButton(button, b);
    if (params.priceData) {
        button->price = createPriceObject({.prices = *params.priceData,
                                           .w = params.w,
                                           .h = params.h,
                                           .s = params.s,
                                           .group = button->drawContent.get(),
                                           .priceViewOptions = params.priceViewOptions});
        // a row aligned to the bottom lies under the caption, not beside it
        if (params.priceViewOptions.verticalAligment != "bottom") {
            fitCaption(*button);
        }
    }
    return button;
}

} // namespace gameui
