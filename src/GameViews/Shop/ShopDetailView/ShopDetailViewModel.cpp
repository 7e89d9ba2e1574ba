/*
 * Takes the shop data into _data once, in the constructor, and answers the pages from that copy
 * and from the running game. Without a game or its managers the methods return empty results, so
 * callers need no check of their own before asking. The constructor logs missing parts and carries
 * on. finishView is the closing step and acts on the shared events, not on this model.
 */
#include "GameViews/Shop/ShopDetailView/ShopDetailViewModel.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Constants.hpp"
#include "Utils/gameui/WeaponInfoIcon.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/random.hpp>

#include <filesystem>

// This order is also the order of the rows from itemsView_1. The list is built on the first call
// and lives on, so the reference stays valid.
const std::vector<std::string>& ShopDetailViewModel::categoryKeys()
{
    static const std::vector<std::string> keys{"surprises", "levels", "robots"};
    return keys;
}

ShopDetailViewModel::ShopDetailViewModel()
{
    GameModel* game = GameModel::existing();
    std::optional<Record> data = game && game->objects ? game->objects->getShopData() : std::nullopt;
    if (!data || !data->is_object()) {
        // A damaged file has been named by the reader already; a missing one or another kind of value is not.
        if (data || !std::filesystem::exists(engine::resourceDir() / kShopFile)) {
            engine::logLine(std::string("shop: ") + kShopFile + " holds no shop data, the shop stays empty");
        }
        // _data stays an empty object, so hasData is false, yet itemsView_1 still gives three rows
        // with empty records.
        return;
    }
    _data = std::move(*data);
    for (const std::string& key : categoryKeys()) {
        if (!engine::field(engine::field(_data, key), "objects").is_array()) {
            engine::logLine("shop: the category \"" + key + "\" has no list of objects");
        }
    }
    if (!platform_iOS) {
        return;
    }
    // Ensures that the [] lookups below reach an existing array.
    if (!engine::field(engine::field(_data, "surprises"), "objects").is_array()) {
        return;
    }
    Record& entries = _data["surprises"]["objects"];
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (engine::getString(*entry, "id") == "promocode") {
            entries.erase(entry);
            // Erasing invalidates the loop's iterator, so the loop has to end here; just the first
            // match is removed.
            break;
        }
    }
}

// A category that is missing or not an object still gets its row, so the column keeps its number
// of tiles.
std::vector<ShopCategoryRow> ShopDetailViewModel::itemsView_1() const
{
    std::vector<ShopCategoryRow> rows;
    for (const std::string& key : categoryKeys()) {
        const Record& category = engine::field(_data, key);
        rows.push_back({key, category.is_object() ? category : Record::object()});
    }
    return rows;
}

std::map<std::string, EventList> ShopDetailViewModel::mailEvents() const
{
    GameModel* game = GameModel::existing();
    if (!game || !game->events) {
        // Keeps the "mailPresent" key with an empty list, so a lookup by that type still finds an
        // entry.
        return {{"mailPresent", {}}};
    }
    return game->events->dataForView("Mails").lists;
}

// It can be const because it changes the events reached through pointers, not the model. Empty
// pointers in the lists are skipped.
void ShopDetailViewModel::finishView() const
{
    for (const auto& [type, events] : mailEvents()) {
        for (const auto& event : events) {
            if (event) {
                event->_timerCallBack = nullptr;
            }
        }
    }
}

std::optional<std::string> ShopDetailViewModel::weaponInfoIcon(const std::string& weaponId)
{
    return gameui::weaponInfoIcon(weaponId);
}

OptionIconParams ShopDetailViewModel::currentOptionIcon(const InfoOption& option)
{
    return option.optionIconParams();
}

// Each call draws again, one of 18 pairs of id and type. gameUnits takes a list, so the single
// draw is wrapped in an array and the first unit built is returned.
GameObjectPtr ShopDetailViewModel::generateComponent() const
{
    GameModel* game = GameModel::existing();
    if (!game || !game->objects) {
        return nullptr;
    }
    const Record drawn{{"id", std::to_string(engine::random(1, 6))}, {"typeId", std::to_string(engine::random(1, 3))}};
    const auto built = game->objects->gameUnits({Record::array({drawn}), "components"});
    return built.empty() ? nullptr : built.front();
}
