#pragma once
// The model of one opening of the shop: the shop data read afresh from its file, the list of the categories
// column, the timed presents' events and what the pages share (option icons, a present's random component).

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/GameObjects/InfoOption.hpp"
#include "GameModel/ManagerEvents.hpp"

#include <engine/record.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

// One tile of the categories column: the category's key and its record.
struct ShopCategoryRow {
    std::string category;
    Record item;
};

class ShopDetailViewModel {
public:
    static constexpr const char* kShopFile = "initData/Shop_v3.json";
    // The keys of the three categories, in the order of the categories column.
    static const std::vector<std::string>& categoryKeys();

    // Reads the shop data; on iOS this copy loses its gift-code entry. A missing or damaged file, or a category
    // without its list of entries, is named once on the console and leaves that part empty.
    ShopDetailViewModel();

    // The shop data of this opening: an empty record when the file could not be read.
    Record _data = Record::object();
    bool hasData() const { return !_data.empty(); }

    // surprises, levels, robots, each with its category record (empty when the file lacks it).
    std::vector<ShopCategoryRow> itemsView_1() const;
    // Every mail-present event, finished or not, under the event type's id.
    std::map<std::string, EventList> mailEvents() const;
    // Detaches the presents pages from their events, so a removed page is never called back.
    void finishView() const;
    // The damage icon of a weapon by id, or nothing (the caller keeps the option's own icon).
    static std::optional<std::string> weaponInfoIcon(const std::string& weaponId);
    static OptionIconParams currentOptionIcon(const InfoOption& option);
    // A new random implant component (id 1 to 6, type 1 to 3), or nullptr when the catalogue lacks the draw.
    GameObjectPtr generateComponent() const;
};
