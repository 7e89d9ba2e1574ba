#pragma once
// The shop's three columns: the categories, the entries of the selected category as tiles, and the page of the
// selected entry. Each column lists its tiles or panels, removes them, and marks the selected tile.

#include "GameViews/Shop/ShopDetailView/ShopDetailViewModel.hpp"
#include "GameViews/Shop/ShopDetailView/ShopPages.hpp"
#include "Utils/gameui/Windows.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/record.hpp>
#include <engine/scroll.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A tile of the categories or the entries column.
class ShopTile : public engine::Group {
public:
    // The category record (column 1) or the entry (column 2).
    Record item = Record::object();
    // Column 1: the category key; column 2: the page kind the tile opens.
    std::string category{};
    // 0-based place in its column.
    size_t row = 0;
    // The dark backdrop of a selected entry; nullptr in column 1.
    engine::DisplayObjectPtr backdrop{};
    // Turns green while selected (categories and levels entries); nullptr for the other entries.
    ui::TextObjectPtr caption{};
    ui::ButtonPtr button{};
    bool selected() const { return selected_; }
    void setSelected(bool selected);

private:
    bool selected_ = false;
};
using ShopTilePtr = std::shared_ptr<ShopTile>;

class ShopColumn : public engine::Group {
public:
    ShopColumn(float width, float height) : columnWidth(width), columnHeight(height) {}

    float columnWidth, columnHeight;
    // The column's frame (entries and page columns) and its list.
    gameui::WindowPtr frame{};
    std::shared_ptr<engine::ScrollView> list{};
    std::vector<ShopTilePtr> tiles{};
    // A tap on a tile, with the tile.
    std::function<void(ShopTile&)> onTap{};

    // Removes the tiles or panels, the list and the frame.
    virtual void removeScrollItems();
    // Marks the tile selected and every other one not; nullptr selects none.
    void updateWithSelectedItem(const ShopTile* tile);
    // The tile of that row, or nullptr.
    ShopTile* tileAt(size_t row) const { return row < tiles.size() ? tiles[row].get() : nullptr; }

protected:
    ShopTilePtr newTile(const Record& item, const std::string& category, float height, float y);
};
using ShopColumnPtr = std::shared_ptr<ShopColumn>;

// Column 1: one framed tile per category, its caption and picture.
class ShopCategoriesColumn : public ShopColumn {
public:
    using ShopColumn::ShopColumn;
    static constexpr float kTileHeight = 160;
    void addScrollItems(const std::vector<ShopCategoryRow>& rows);
};

// Column 2: the entries of a category in its frame; the tile kind follows the category.
class ShopEntriesColumn : public ShopColumn {
public:
    using ShopColumn::ShopColumn;
    // The tile height of a category's entries; 0 for a category without a tile kind.
    float tileHeight(const std::string& category) const;
    // The page kind an entry of the category opens.
    static std::string pageKindOf(const std::string& category, const Record& entry);
    void addScrollItems(const std::string& category, const Record& objects);
};

// Column 3: the page of the selected entry, its panels stacked at their height in a list that does not scroll.
class ShopPageColumn : public ShopColumn {
public:
    using ShopColumn::ShopColumn;
    std::vector<ShopPagePtr> panels{};
    // The page of the entry for its kind: its row's panels, or the empty frame. The row used, or nullptr.
    const ShopPageRow* addScrollItems(const std::string& kind, const Record& entry,
                                      const std::weak_ptr<ShopDetailView>& shop);
    // Drops the keyboard focus and stops the panels' animations before removing them.
    void removeScrollItems() override;
};
