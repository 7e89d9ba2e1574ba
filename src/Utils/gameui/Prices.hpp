#pragma once
// How the game shows amounts of resources: the display order, price rows of icons and amounts (costs and gains
// alike) and the price button, the big button carrying a price row.

#include "BusinessLayer/Resource.hpp"
#include "Utils/gameui/Buttons.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gameui {

// energy 1, food 2, metals 3, bombs 4, science 5, armor 6, seconds 7; 0 for names outside the table.
int resourceRank(std::string_view name);

template <class V> struct SortedFeature {
    std::string key{};
    V value;
};

// Higher rank first; names outside the order follow the ranked ones in their given order.
template <class Map> auto sortFeatures(const Map& features)
{
    using V = typename Map::mapped_type;
    std::vector<SortedFeature<V>> sorted{};
    for (const auto& [key, value] : features) {
        sorted.push_back({key, value});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const SortedFeature<V>& a, const SortedFeature<V>& b) {
        return resourceRank(a.key) > resourceRank(b.key);
    });
    return sorted;
}

struct PriceViewOptions {
    // "center" or "bottom"
    std::string verticalAligment = "center";
    // "priceView" or "infoView"
    std::string priceViewParamsView = "priceView";
    std::optional<PaletteColor> priceTextColor{};
    bool showQuestResourcesResult = false;
};

struct PriceObjectParams {
    std::vector<Resource> prices{};
    float w = 40, h = 40;
    // icon size; texts are 0.7 of it
    float s = 40;
    engine::Group* group = nullptr;
    PriceViewOptions priceViewOptions{};
};

// The text of an amount in a price row: seconds as MM:SS, others as a number with the type's postFix, gains
// with a "+" (never for crash).
std::string priceText(const Resource& resource, const std::string& postFix);

class PriceObject : public engine::Group {
public:
    struct Item {
        std::shared_ptr<engine::ImageRect> image;
        ui::TextObjectPtr text;
        std::string postFix;
    };
    // by type name
    std::map<std::string, Item> prices{};

    // Each listed value, rounded to a whole number, with the postFix; no sign.
    void updatePrices(const std::vector<Resource>& list);
    // Each listed raw stored value (a number or a text such as "-20/150") with the postFix.
    void setSpecialPrices(const std::vector<Resource>& list);
};
using PriceObjectPtr = std::shared_ptr<PriceObject>;

// A type without a view record is left out with a console line.
PriceObjectPtr createPriceObject(const PriceObjectParams& params);

struct PriceButtonParams {
    // caption, icon, position, group and the rest of the big button
    DefaultButtonParams button{};
    float w = 400, h = 104;
    std::function<void(ui::Button*)> onPress{};
    std::optional<std::vector<Resource>> priceData{};
    float s = 40;
    PriceViewOptions priceViewOptions{};
};

class PriceButton : public DefaultButton {
public:
    PriceObjectPtr price{};
};

std::shared_ptr<PriceButton> createPriceButton(const PriceButtonParams& params);

} // namespace gameui
