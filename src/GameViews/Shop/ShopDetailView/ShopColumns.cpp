/*
 * Fills the shop's columns: each addScrollItems first tears down what the column held, then makes
 * a new scroll view and stacks tiles or panels in it from y = 0 downwards. Tiles and panels are
 * held twice, by the scroll view for display and by a vector for lookup, so both must be emptied
 * together. An invisible button over each tile passes its tap to the column's onTap; the tap
 * itself changes no selection, which is the work of updateWithSelectedItem. The kind an entry tile
 * carries is the key by which the page column finds its row.
 */
#include "GameViews/Shop/ShopDetailView/ShopColumns.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"

#include <engine/textfield.hpp>

namespace {

const std::string kShopDir = "GameResources/interface/shop/";

std::string shopImage(const std::string& stem)
{
    return kShopDir + stem + "@2x.png";
}

// The frame of the entries and page columns, 25 larger than the column, without a close button.
gameui::WindowPtr columnFrame(engine::Group* group, float width, float height)
{
    // The caller has to keep the result in the column's frame field, since removeScrollItems takes
    // down only what that field holds.
    gameui::WindowParams frame;
    frame.width = width + 25;
    frame.height = height + 25;
    frame.group = group;
    frame.close = false;
    frame.ignoreTouch = true;
    return gameui::createDefaultWindow(frame);
}

} // namespace

// Works for tiles with either part, both or neither: a category tile has just a caption, a levels
// entry has both, the other entries just a backdrop. The columns call it with false after building
// a tile, which hides the new backdrop.
void ShopTile::setSelected(bool selected)
{
    selected_ = selected;
    if (backdrop) {
        backdrop->isVisible = selected;
    }
    if (caption) {
        caption->setTextColor(selected ? pColor.green : pColor.main);
    }
}

// Can be called on a column that was never filled, as happens at the first addScrollItems. onTap
// stays set, so a refilled column reports taps without being wired again.
void ShopColumn::removeScrollItems()
{
    tiles.clear();
    if (list) {
        list->removeSelf();
        list.reset();
    }
    if (frame) {
        frame->removeSelf();
        frame.reset();
    }
}

// Compares addresses, not records: a tile kept from before a refill matches nothing and leaves
// every tile unselected.
void ShopColumn::updateWithSelectedItem(const ShopTile* tile)
{
    for (const ShopTilePtr& each : tiles) {
        each->setSelected(each.get() == tile);
    }
}

// Needs list to exist already. The y passed in is the tile's top edge, while the tile is placed by
// its centre: y 160 with height 160 puts it at 240.
ShopTilePtr ShopColumn::newTile(const Record& item, const std::string& category, float height, float y)
{
    auto tile = std::make_shared<ShopTile>();
    tile->item = item;
    tile->category = category;
    // Read before the push_back below, so the first tile gets row 0 and row stays equal to its
    // index in tiles.
    tile->row = tiles.size();
    tile->x = columnWidth / 2;
    tile->y = y + height / 2;
    list->insertContent(tile);
    tiles.push_back(tile);
    return tile;
}

namespace {

// The invisible button over a whole tile that reports its tap.
void addTapButton(ShopColumn& column, ShopTile& tile, float width, float height)
{
    // The tile holds the button and the button holds this handler, so a shared pointer here would
    // form a cycle and keep the tile alive for good. The column is captured as a plain pointer and
    // must outlive the handler.
    std::weak_ptr<ShopTile> weak = std::dynamic_pointer_cast<ShopTile>(tile.shared_from_this());
    ShopColumn* owner = &column;
    tile.button =
        ui::createButton({.width = width, .height = height, .group = &tile, .onpress = [weak, owner](ui::Button*) {
                              // The lock keeps the tile alive during the callback, even if the
                              // callback refills the column and clears tiles. isRemoved covers a
                              // tile that still exists but has left the display.
                              const auto tapped = weak.lock();
                              if (tapped && !tapped->isRemoved() && owner->onTap) {
                                  // Called through a copy, so the running function survives if the
                                  // callback assigns a new onTap to the column.
                                  const auto onTap = owner->onTap;
                                  onTap(*tapped);
                              }
                          }});
}

} // namespace

// Makes no column frame, since each tile brings its own window. Three rows give tile centres at y
// 80, 240 and 400.
void ShopCategoriesColumn::addScrollItems(const std::vector<ShopCategoryRow>& rows)
{
    removeScrollItems();
    list = engine::newScrollView(this, 0, 0, columnWidth, columnHeight);
    list->horizontalScrollDisabled = true;
    list->name = "shopCategories";
    float y = 0;
    for (const ShopCategoryRow& row : rows) {
        const ShopTilePtr tile = newTile(row.item, row.category, kTileHeight, y);
        tile->name = "shopCategory_" + row.category;
        const Record view = engine::getRecord(row.item, "viewParams");
        gameui::WindowParams frame;
        frame.width = columnWidth;
        frame.height = kTileHeight;
        frame.group = tile.get();
        frame.close = false;
        frame.ignoreTouch = true;
        frame.caption = gameui::WindowCaption{
            .text = ui::upper(LOC(engine::getString(view, "title"))), .color = pColor.main, .size = 33};
        const gameui::WindowPtr window = gameui::createDefaultWindow(frame);
        // Shares the window's own text object, so setSelected recolours the title drawn in the
        // window.
        tile->caption = window->caption;
        ui::createImageRect({.image = shopImage(engine::getString(view, "image")),
                             .width = 82,
                             .height = 82,
                             .group = tile.get(),
                             .y = 30});
        addTapButton(*this, *tile, columnWidth, kTileHeight);
        tile->setSelected(false);
        y += kTileHeight;
    }
}

// Only the surprises height depends on the platform: on iOS a column 615 high gives (615 - 15) / 3
// = 200. A 0 tells addScrollItems to build no tiles.
float ShopEntriesColumn::tileHeight(const std::string& category) const
{
    if (category == "surprises") {
        return platform_iOS ? (columnHeight - 15) / 3 : 160;
    }
    if (category == "levels") {
        return columnHeight / 2;
    }
    if (category == "robots") {
        return 160;
    }
    return 0;
}

// Robots are grouped by class, so several of them can open the same kind of page; an entry of
// another category is told apart by its own id.
std::string ShopEntriesColumn::pageKindOf(const std::string& category, const Record& entry)
{
    return engine::getString(entry, category == "robots" ? "class" : "id");
}

void ShopEntriesColumn::addScrollItems(const std::string& category, const Record& objects)
{
    removeScrollItems();
    frame = columnFrame(this, columnWidth, columnHeight);
    list = engine::newScrollView(this, 0, 0, columnWidth, columnHeight);
    list->horizontalScrollDisabled = true;
    list->name = "shopEntries";
    const float height = tileHeight(category);
    // The frame and the empty list are already in place here, so an unknown category or a missing
    // array shows as an empty column.
    if (height <= 0 || !objects.is_array()) {
        return;
    }
    float y = 0;
    for (const Record& entry : objects) {
        const std::string kind = pageKindOf(category, entry);
        const ShopTilePtr tile = newTile(entry, kind, height, y);
        // Names count from 1 while row counts from 0: the tile of row 0 is "shopEntry_1".
        tile->name = "shopEntry_" + std::to_string(tile->row + 1);
        y += height;
        // Covers the tile from its top edge to 10 above its bottom. With height 160 it is 150 high
        // around -5, so it runs from -80 to 70; the strip below is centred at 70 and ends at the
        // tile's edge, 80.
        auto backdrop = engine::newRect(tile.get(), 0, -5, columnWidth - 20, height - 10);
        const engine::Color dark = ui::toColor(pColor.black);
        backdrop->setFillColor(dark.r, dark.g, dark.b, 0.55f);
        backdrop->name = "shopEntryBackdrop";
        tile->backdrop = backdrop;
        ui::createImageRect({.image = gameui::interfaceImage("w-b-c"),
                             .width = columnWidth,
                             .height = 20,
                             .group = tile.get(),
                             .y = height / 2 - 10});
        const Record view = engine::getRecord(entry, "viewParams");
        const std::string image = engine::getString(view, "image");
        // An entry without these values is drawn at its plain size in the middle of the tile; the
        // branches below add their own shifts to dy.
        const float scale = static_cast<float>(engine::getNumber(view, "scale", 1));
        const float dx = static_cast<float>(engine::getNumber(view, "xKoefInc", 0));
        const float dy = static_cast<float>(engine::getNumber(view, "yKoefInc", 0));
        ui::ImageRectParams picture{.group = tile.get(), .x = dx, .y = dy, .scale = {scale, scale}};
        if (category == "surprises") {
            picture.image = shopImage(image);
            picture.width = picture.height = 100;
        } else if (category == "levels") {
            picture.image = shopImage(image);
            picture.width = 157.8f;
            picture.height = 75;
            // Makes room for the title at y 45: at scale 1 and no dy the picture spans -57.5 to
            // 17.5.
            picture.y -= 20;
            tile->caption = ui::createText({.text = LOC(engine::getString(view, "title")),
                                            .y = 45,
                                            .size = 20,
                                            .text_align = "center",
                                            .width = columnWidth - 20,
                                            .group = tile.get()});
        } else if (kind == "sale") {
            // Only robots get this far, as tileHeight has turned other categories away, so kind is
            // the entry's class here. Sale pictures carry no machinery prefix.
            picture.image = shopImage(image);
            picture.width = picture.height = 100;
        } else {
            picture.image = shopImage("shop-machinery-" + image);
            picture.width = 125;
            picture.height = 150;
            // Raised clear of the strip, yet inside the tile: the machinery pictures fill their files to the top.
            picture.y -= 5;
        }
        ui::createImageRect(picture);
        addTapButton(*this, *tile, columnWidth, height);
        tile->setSelected(false);
    }
}

// Returns the row that was looked up, even if it yielded no panel; nullptr means the kind has no
// row and just the empty frame is shown.
const ShopPageRow* ShopPageColumn::addScrollItems(const std::string& kind, const Record& entry,
                                                  const std::weak_ptr<ShopDetailView>& shop)
{
    removeScrollItems();
    frame = columnFrame(this, columnWidth, columnHeight);
    list = engine::newScrollView(this, 0, 0, columnWidth, columnHeight);
    list->horizontalScrollDisabled = true;
    list->verticalScrollDisabled = true;
    list->name = "shopPage";
    const ShopPageRow* row = shopPageRowFor(kind, entry);
    if (!row) {
        return nullptr;
    }
    float y = 0;
    for (const Record& item : shopPageItems(*row, entry)) {
        // A row without a maker, or a maker that returns nothing, is skipped before y grows, so it
        // leaves no gap and uses up no panel number.
        ShopPagePtr panel = row->make ? row->make({columnWidth, row->panelHeight, shop}) : nullptr;
        if (!panel) {
            continue;
        }
        panel->x = columnWidth / 2;
        panel->y = y + row->panelHeight / 2;
        panel->name = "shopPanel_" + std::to_string(panels.size() + 1);
        list->insertContent(panel);
        panels.push_back(panel);
        // Filled last, when the panel already has its place, its name and its parent list.
        panel->setItem(item);
        y += row->panelHeight;
    }
    return row;
}

// Being virtual, it also runs at the start of each refill, so changing the page drops the focus
// and stops the animations too.
void ShopPageColumn::removeScrollItems()
{
    // The account and gift-code pages' fields lose the keyboard with their page.
    engine::textfield::setFocus(nullptr);
    for (const ShopPagePtr& panel : panels) {
        if (panel->spineObject) {
            // Done while panels still holds the pages; after the clear below there would be no way
            // left to reach their spine objects from here.
            panel->spineObject->clearTracks();
            panel->spineObject->removeEventListeners();
        }
    }
    panels.clear();
    // The qualified call runs the base version, which removes the list the panels were inserted
    // in; an unqualified one would call this method again without end.
    ShopColumn::removeScrollItems();
}
