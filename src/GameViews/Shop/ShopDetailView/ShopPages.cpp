/*
 * Turns a selected shop entry into the panels that show it. The kind and the entry pick a row of a
 * fixed table, the row decides whether the entry itself or its `objects` become the panels' items,
 * and the row's maker creates a panel for each. The panel helpers here let setItem run repeatedly
 * on one panel, by replacing its content group and stopping its old animation first.
 */
#include "GameViews/Shop/ShopDetailView/ShopPages.hpp"

#include <engine/log.hpp>

engine::Group* ShopPage::freshContent()
{
    if (content_) {
        content_->removeSelf();
    }
    content_ = engine::newGroup(this);
    return content_.get();
}

void ShopPage::dropSpineObject()
{
    if (spineObject) {
        // Tracks and listeners go before the pointer, as another holder could keep the object
        // alive after the reset.
        spineObject->clearTracks();
        spineObject->removeEventListeners();
        spineObject.reset();
    }
}

const std::map<std::string, ShopPageRow>& shopPageRows()
{
    // Built on the first call and kept for the whole run, so the row pointers handed out by
    // shopPageRowFor stay valid.
    static const std::map<std::string, ShopPageRow> rows{
        {"workers", {"loadRobotItemView", loadRobotItemView, false, 160}},
        {"soldiers", {"loadRobotItemView", loadRobotItemView, false, 160}},
        {"spacesuits", {"loadRobotItemView", loadRobotItemView, false, 160}},
        {"pandalorec", {"loadRobotItemView", loadRobotItemView, false, 160}},
        {"autorunner", {"loadAutorunnerItemView", loadAutorunnerItemView, false, 160}},
        {"moneygenerator", {"loadMoneygeneratorItemView", loadMoneygeneratorItemView, false, 160}},
        {"resources", {"loadResourceItemView", loadResourceItemView, false, 160}},
        {"reagents", {"loadReagentItemView", loadReagentItemView, false, 160}},
        {"presents", {"loadPresentItemView", loadPresentItemView, true, 276}},
        {"levels", {"loadLevelItemView", loadLevelItemView, true, 160}},
        {"sciencebox", {"loadScienceboxItemView", loadScienceboxItemView, true, 552}},
        {"promocode", {"loadPromocodeItemView", loadPromocodeItemView, true, 160}},
        {"registration", {"loadRegistrationItemView", loadRegistrationItemView, true, 160}},
        {"shopships", {"loadShipItemViewNew", loadShipItemViewNew, false, 160}},
    };
    return rows;
}

bool isTileOnlyKind(const std::string& kind)
{
    return kind == "sale";
}

const ShopPageRow* shopPageRowFor(const std::string& kind, const Record& entry)
{
    const std::string key =
        kind == "resources" && engine::getId(entry, "id") == "moneygenerator" ? "moneygenerator" : kind;
    // The money generator is an entry of the resources, never a kind of its own.
    if (kind == "moneygenerator") {
        return nullptr;
    }
    const auto& rows = shopPageRows();
    const auto row = rows.find(key);
    return row == rows.end() ? nullptr : &row->second;
}

std::vector<Record> shopPageItems(const ShopPageRow& row, const Record& entry)
{
    if (!row.perItem) {
        return {entry};
    }
    std::vector<Record> items;
    // An empty `objects` gives no items, and so no panels.
    for (const Record& item : engine::getArray(entry, "objects")) {
        items.push_back(item);
    }
    return items;
}
