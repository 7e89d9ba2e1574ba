/*
 * Runs the shop as three linked columns, where a tap on a category fills the entries and a tap on
 * an entry fills the page. create builds the window and columns, wires the taps, picks the first
 * page and only then shows the window; oncreate sets up the panels afterwards, or closes the
 * overlay when create refused to open. Selecting and closing are both blocked by boxIsOpening and
 * closing_. Pages report a purchase through didBought, which closeShop hands to the opener.
 */
#include "GameViews/Shop/ShopDetailView.hpp"

#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/Constants.hpp"

#include <engine/log.hpp>
#include <engine/scene.hpp>

namespace {

constexpr float kColumn1Width = 250;
constexpr float kColumn2Width = 200;
constexpr float kColumnGap = 15;
constexpr float kSideMargin = 55;

} // namespace

std::shared_ptr<ShopCategoriesColumn> ShopDetailView::categories() const
{
    return std::static_pointer_cast<ShopCategoriesColumn>(view_1);
}

std::shared_ptr<ShopEntriesColumn> ShopDetailView::entries() const
{
    return std::static_pointer_cast<ShopEntriesColumn>(view_2);
}

std::shared_ptr<ShopPageColumn> ShopDetailView::page() const
{
    return std::static_pointer_cast<ShopPageColumn>(view_3);
}

void ShopDetailView::create(const gameui::OverlayOptions& options)
{
    params_ = options.params;
    if (const auto found = params_.objects.find("boughtShipCallBack"); found != params_.objects.end()) {
        // The pointer form of any_cast gives null for a value of another type instead of throwing,
        // so boughtShipCallBack then stays empty.
        if (const auto* swap = std::any_cast<std::function<void(const ChangeShipParams&)>>(&found->second)) {
            boughtShipCallBack = *swap;
        }
    }
    GameModel* game = GameModel::existing();
    if (game && game->tutorial && game->tutorial->isActive()) {
        // The tutorial keeps no save, so whatever the shop sold would be charged and then lost.
        engine::logLine("shop: not opened while the tutorial runs");
        // Returning here leaves the model, the window and the columns null. oncreate reads the
        // flag to close the overlay, and ondestroy checks for null for the same reason.
        refused_ = true;
        return;
    }
    didBought = false;
    model = std::make_unique<ShopDetailViewModel>();

    gameui::createFade({view.get(), pColor.fade})->show();
    if (game && game->analytics) {
        game->analytics->logGA({"shop", Record{{"eventId", "store:firstVisit"}}});
    }

    gameui::WindowParams frame;
    frame.width = static_cast<float>(0.9 * screenW);
    frame.height = static_cast<float>(0.85 * screenH);
    frame.x = static_cast<float>(centerX);
    frame.y = static_cast<float>(centerY + 0.05 * screenH);
    frame.group = view.get();
    frame.hide = true;
    std::weak_ptr<ShopDetailView> weak = std::static_pointer_cast<ShopDetailView>(shared_from_this());
    // The view owns the window and the window owns this callback, so a strong pointer here would
    // keep both alive for good.
    frame.onclose = [weak] {
        if (const auto self = weak.lock()) {
            self->closeShop();
        }
    };
    shopWindow = gameui::createDefaultWindow(frame);
    shopWindow->name = "shopWindow";
    shopWindow->closeBtn->name = "shopClose";

    const float height = frame.height - 110;
    const float left = -frame.width / 2 + kSideMargin;
    // The 590 is both side margins, the first two columns and the two gaps: 110 + 450 + 30. It
    // must change along with those constants. For a frame 1080 wide the page gets 490, left is
    // -485, the column centres fall at -360, -120 and 240, and the page ends at 485, which is 55
    // short of the frame's edge.
    const float width3 = frame.width - 590;
    view_1 = std::make_shared<ShopCategoriesColumn>(kColumn1Width, height);
    view_2 = std::make_shared<ShopEntriesColumn>(kColumn2Width, height);
    view_3 = std::make_shared<ShopPageColumn>(width3, height);
    view_1->x = left + kColumn1Width / 2;
    view_2->x = left + kColumn1Width + kColumnGap + kColumn2Width / 2;
    view_3->x = left + kColumn1Width + kColumnGap + kColumn2Width + kColumnGap + width3 / 2;
    for (const ShopColumnPtr& column : {view_1, view_2, view_3}) {
        shopWindow->content->insert(column);
    }

    // The categories have to be listed before the start page opens, because customShowObjects
    // looks up its tile in that column.
    showObjects();
    openStartPage();
    shopWindow->show({.animate = "fade"});
}

void ShopDetailView::oncreate(const gameui::OverlayOptions&)
{
    // close() is used and not closeShop(), which works on columns that a refused create never
    // made.
    if (refused_) {
        close();
        return;
    }
    if (isOpen()) {
        configurePanels();
    }
}

void ShopDetailView::configurePanels()
{
    window = shopWindow;
    configurePanelsAs(kPath);
}

void ShopDetailView::ondestroy(const Record&)
{
    if (auto column = page()) {
        column->removeScrollItems();
    }
    if (model) {
        model->finishView();
    }
}

void ShopDetailView::showObjects()
{
    std::weak_ptr<ShopDetailView> weak = std::static_pointer_cast<ShopDetailView>(shared_from_this());
    view_1->onTap = [weak](ShopTile& tile) {
        if (const auto self = weak.lock()) {
            self->selectCategory(tile);
        }
    };
    view_2->onTap = [weak](ShopTile& tile) {
        if (const auto self = weak.lock()) {
            self->selectEntry(tile);
        }
    };
    // Without shop data the columns stay empty; the shop still closes.
    categories()->addScrollItems(model->hasData() ? model->itemsView_1() : std::vector<ShopCategoryRow>{});
}

void ShopDetailView::selectCategory(ShopTile& tile)
{
    if (boxIsOpening || closing_) {
        return;
    }
    // Holds the tile until the method returns, so the reference stays valid even if updating the
    // columns lets go of it.
    const auto keep = tile.shared_from_this();
    view_1->updateWithSelectedItem(&tile);
    page()->removeScrollItems();
    model->finishView();
    entries()->addScrollItems(tile.category, engine::field(tile.item, "objects"));
}

void ShopDetailView::selectEntry(ShopTile& tile)
{
    if (boxIsOpening || closing_) {
        return;
    }
    const auto keep = tile.shared_from_this();
    model->finishView();
    view_2->updateWithSelectedItem(&tile);
    showPageOf(tile);
}

void ShopDetailView::showPageOf(ShopTile& tile)
{
    model->finishView();
    std::weak_ptr<ShopDetailView> weak = std::static_pointer_cast<ShopDetailView>(shared_from_this());
    const ShopPageRow* row = page()->addScrollItems(tile.category, tile.item, weak);
    // Some kinds have a tile but no page by design, so only a missing page of another kind is
    // logged.
    if (!row && !isTileOnlyKind(tile.category)) {
        engine::logLine("shop: no page for the kind \"" + tile.category + "\"");
    }
}

void ShopDetailView::customShowObjects(size_t categoryRow, std::optional<size_t> entryRow)
{
    ShopTile* category = categoryRow > 0 ? view_1->tileAt(categoryRow - 1) : nullptr;
    if (!category) {
        return;
    }
    selectCategory(*category);
    // The entry is looked up only after selectCategory has refilled the second column; an earlier
    // lookup would find a tile of the previous category. Rows count from 1, and row 0 selects
    // nothing.
    if (ShopTile* entry = entryRow && *entryRow > 0 ? view_2->tileAt(*entryRow - 1) : nullptr) {
        selectEntry(*entry);
    }
}

std::optional<size_t> ShopDetailView::surprisesRowOf(const std::string& id) const
{
    const Record& objects = engine::field(engine::field(model->_data, "surprises"), "objects");
    if (!objects.is_array()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (engine::getId(objects[i], "id") == id) {
            return i + 1;
        }
    }
    return std::nullopt;
}

namespace {

// Whether a robots entry's result grants the resource (a features name) or the reagent (a stock reagent id).
bool grants(const Record& entry, const std::string& kind, const std::string& wanted)
{
    const Record result = engine::getRecord(entry, "result");
    if (kind == "resources") {
        return engine::hasField(engine::getRecord(result, "features"), wanted);
    }
    // The record is kept in a local because items() only refers to it and does not hold it through
    // the loop.
    const Record stock = engine::getRecord(result, "stock");
    for (const auto& [group, families] : stock.items()) {
        for (const Record& object : engine::getArray(families, "reagents")) {
            if (engine::getId(object, "id") == wanted) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Returns the first row of the kind that matches. The "moneygenerator" entry answers only to
// "minerals" and is never the fallback. If the "resources" rows are 1 moneygenerator, 2 energy and
// 3 food, then "food" gives 3, "minerals" gives 1, and an unknown or empty name gives 2. Without
// an entry of the kind there is no row, and the caller opens the category alone.
std::optional<size_t> ShopDetailView::robotsRowFor(const std::string& kind, const std::string& wanted) const
{
    const Record& objects = engine::field(engine::field(model->_data, "robots"), "objects");
    if (!objects.is_array()) {
        return std::nullopt;
    }
    std::optional<size_t> first;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Record& entry = objects[i];
        if (engine::getString(entry, "class") != kind) {
            continue;
        }
        const bool moneygenerator = engine::getId(entry, "id") == "moneygenerator";
        if (kind == "resources" && wanted == "minerals" && moneygenerator) {
            return i + 1;
        }
        if (!moneygenerator && !wanted.empty() && grants(entry, kind, wanted)) {
            return i + 1;
        }
        if (!first && !moneygenerator) {
            first = i + 1;
        }
    }
    return first;
}

void ShopDetailView::openStartPage()
{
    const Record& link = engine::field(params_.record, "selectedShopDetail");
    if (!link.is_null()) {
        openDeepLink(link);
        return;
    }
    // Row 1 is the default, and one finished "sciencebox" event among all the mail types is enough
    // to move it to row 2. Null events are skipped.
    size_t entry = 1;
    for (const auto& [type, events] : model->mailEvents()) {
        for (const auto& event : events) {
            if (event && engine::getId(event->data(), "presentId") == "sciencebox" && event->finished()) {
                entry = 2;
            }
        }
    }
    customShowObjects(1, entry);
}

void ShopDetailView::openDeepLink(const Record& link)
{
    if (!link.is_object()) {
        engine::logLine("shop: the page to open is no record: " + engine::dumpRecord(link));
        return;
    }
    const std::string key = engine::getString(link, "key");
    const std::string objects = engine::getId(link, "objects");
    if (key == "mail") {
        std::optional<size_t> entry;
        if (objects == "presents" || objects == "registration") {
            entry = surprisesRowOf(objects);
        }
        customShowObjects(1, entry);
    } else if (key == "machinery" && (objects == "spacesuits" || objects == "robots")) {
        customShowObjects(3);
    } else if (key == "resources" || key == "reagents") {
        // For a link with key "reagents" and objects "12" this opens category 3 on the robots
        // entry that grants reagent 12. Keys that match none of these branches select nothing, and
        // the shop opens with its categories only.
        customShowObjects(3, robotsRowFor(key, objects));
    }
}

void ShopDetailView::closeShop()
{
    if (boxIsOpening || closing_ || !isOpen()) {
        return;
    }
    // Set before the teardown begins, so a second call that arrives while the window closes
    // returns at once, and taps are ignored too.
    closing_ = true;
    // Closing may drop the last outside owner of the view, yet params_ and didBought are still
    // read after close().
    const auto keep = shared_from_this();
    page()->removeScrollItems();
    entries()->removeScrollItems();
    categories()->removeScrollItems();
    // An opener that is no longer the scene on display keeps the panels of the scene that is.
    if (const std::shared_ptr<gameui::ScreenBase> parent = params_.parentView.lock()) {
        const auto* scene = dynamic_cast<const engine::Scene*>(parent.get());
        if (!scene || scene == engine::scenes::currentScene().get()) {
            parent->configurePanels();
        }
    }
    model->finishView();
    if (shopWindow) {
        shopWindow->closeWindow();
    }
    close();
    if (params_.nextViewCallBack) {
        // The handler is moved out and cleared before it runs, so it cannot be called a second
        // time, and it may release the shop without destroying the function being executed.
        const gameui::ViewResultHandler handler = std::move(params_.nextViewCallBack);
        params_.nextViewCallBack = nullptr;
        gameui::ViewResult result;
        result.fromView = kPath;
        result.didBought = didBought;
        handler(result);
    }
}
