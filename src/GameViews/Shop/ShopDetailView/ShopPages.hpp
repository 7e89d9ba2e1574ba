#pragma once
// The pages of the shop's third column: a panel per page, the page makers by name, and the table that picks
// the maker, the panels and their height for the page kind of the selected entry.

#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>
#include <engine/record.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using engine::Record;

class ShopDetailView;

// What a page maker is given: the column's width, the panel height, and the shop the page belongs to.
struct ShopPageOptions {
    float width = 0;
    float height = 160;
    std::weak_ptr<ShopDetailView> shop{};
};

// One panel of the page column, its origin at the panel's centre; a panel may draw below its height.
class ShopPage : public engine::Group {
public:
    explicit ShopPage(const ShopPageOptions& options) : options_(options) {}

    // Builds the panel for an item, replacing what it showed; the page calls it again to refresh itself.
    virtual void setItem(const Record& item) = 0;
    virtual void setItemSelected(bool) {}

    Record item = Record::object();
    // The animation the panel shows, stopped before the panel goes.
    SkeletonObjectPtr spineObject{};
    float panelWidth() const { return options_.width; }
    float panelHeight() const { return options_.height; }
    // The top edge in the panel's own frame.
    float top() const { return -options_.height / 2; }
    std::shared_ptr<ShopDetailView> shop() const { return options_.shop.lock(); }

protected:
    // A new empty content group in place of the old one.
    engine::Group* freshContent();
    ShopPageOptions options_;
    engine::GroupPtr content_{};
};
using ShopPagePtr = std::shared_ptr<ShopPage>;

// A page maker: a panel of the options' size, or nullptr while the page is not built (the page frame stays empty).
using ShopPageMaker = std::function<ShopPagePtr(const ShopPageOptions&)>;

ShopPagePtr loadRobotItemView(const ShopPageOptions& options);
ShopPagePtr loadAutorunnerItemView(const ShopPageOptions& options);
ShopPagePtr loadMoneygeneratorItemView(const ShopPageOptions& options);
ShopPagePtr loadResourceItemView(const ShopPageOptions& options);
ShopPagePtr loadReagentItemView(const ShopPageOptions& options);
ShopPagePtr loadPresentItemView(const ShopPageOptions& options);
ShopPagePtr loadLevelItemView(const ShopPageOptions& options);
ShopPagePtr loadScienceboxItemView(const ShopPageOptions& options);
ShopPagePtr loadPromocodeItemView(const ShopPageOptions& options);
ShopPagePtr loadRegistrationItemView(const ShopPageOptions& options);
ShopPagePtr loadShipItemViewNew(const ShopPageOptions& options);

// How a page kind is shown: its maker (by name, for the console and the tests), whether it has one panel for
// the entry itself or one per item of the entry's `objects`, and the height of a panel.
struct ShopPageRow {
    std::string makerName;
    ShopPageMaker make;
    bool perItem = false;
    float panelHeight = 160;
};

// The rows by page kind; the money generator has the row "moneygenerator" (an entry of the kind "resources").
// A new page adds its row here.
const std::map<std::string, ShopPageRow>& shopPageRows();
// The row for an entry of a page kind, or nullptr when the kind has no page (the empty page frame).
const ShopPageRow* shopPageRowFor(const std::string& kind, const Record& entry);
// Kinds drawn as a tile that open no page by design.
bool isTileOnlyKind(const std::string& kind);

// The panels' items of an entry under its row: the entry itself, or each item of its `objects`.
std::vector<Record> shopPageItems(const ShopPageRow& row, const Record& entry);

// Whether a ship model stands below the player's ship: both numbers compared as numbers ("10" above "9").
bool shipModelIsBelow(const std::string& model, const std::string& current);
