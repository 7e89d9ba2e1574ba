/*
 * Draws the factory window as three columns: categories, the chosen category's entries, and a
 * detail panel with an action button. A tap moves to the right: tapCategory asks the model for
 * entries, tapEntry asks it for a detail, and showDetail picks the panel. A paid action checks the
 * price, runs the model's job and then charges; crafting and dismantling also rebuild the columns
 * and replay taps to restore the selection. Finished loot arrives from the model through
 * onProgress. The steps share the columns, detail_ and the model's selection, and closing_ turns
 * away taps and reports once closing has begun.
 */
#include "GameViews/FactoryView.hpp"

#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameContainer.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>

#include <cmath>
#include <map>

namespace {

constexpr float kNarrowW = 200;
constexpr float kMargin = 25;
constexpr float kGap = 20;
constexpr float kCategoryH = 180;
constexpr float kTileSize = 180;
// The step is the tile size plus 10 of free space, so neighbouring entry tiles do not touch.
constexpr float kTileStep = 190;
constexpr float kButtonY = 235;
constexpr float kButtonW = 480;
constexpr float kButtonH = 104;
constexpr float kSlotSize = 100;
constexpr float kLootTile = 120;
const std::string kBadge = "GameResources/interface/shop/shop-surprises-promocode@2x.png";

// Gives nullptr when there is no game, no tutorial or an inactive one, so callers need a single
// null test. The game owns the pointer; callers fetch it again in later callbacks instead of
// keeping it.
ManagerTutorial* runningTutorial()
{
    GameModel* game = GameModel::existing();
    return game && game->tutorial && game->tutorial->isActive() ? game->tutorial.get() : nullptr;
}

const ResourceType* feature(const std::string& name)
{
    return ResourceTypes::type("features", name);
}

// The loot panel's title stands higher over two rows of components.
float twoRowsTitleY(size_t components)
{
    return components > 2 ? -265 : -230;
}

// The caption key of a category tile.
std::string categoryCaption(const std::string& category)
{
    static const std::map<std::string, std::string> keys{
        {"demount", "t.factory.demount"}, {"craft", "t.factory.craft"}, {"containers", "t.factory.containers"}};
    // A category that is not in the table falls back to its own name as the caption key, so a new
    // one still gets a tile.
    const auto found = keys.find(category);
    return found == keys.end() ? category : found->second;
}

// The components of a loot's ids the catalogue knows, in loot order.
std::vector<GameObjectPtr> lootComponents(const Record& componentsData)
{
    // The list can come out shorter than the loot, because unknown entries are skipped. Positions
    // in it therefore must not be matched with positions in the loot data. Without a game, an
    // object manager or an array it is empty.
    std::vector<GameObjectPtr> built;
    GameModel* game = GameModel::existing();
    if (!game || !game->objects || !componentsData.is_array()) {
        return built;
    }
    for (const Record& entry : componentsData) {
        // Entries are looked up one at a time, so an unknown one can be named in the log and
        // skipped while the rest of the loot is still built.
        const auto one = game->objects->gameUnits({Record::array({entry}), "components"});
        if (one.empty()) {
            engine::logLine("FactoryView: the loot component " + engine::getString(entry, "id") + "/" +
                            engine::getString(entry, "typeId") + " is not in the catalogue");
            continue;
        }
        built.push_back(one.front());
    }
    return built;
}

} // namespace

// Builds the window and its empty columns, fills the first, applies the opener's preselection and
// then starts the fade. It calls shared_from_this, so a shared_ptr must already own the view; it
// cannot run from the constructor.
void FactoryView::create(const gameui::OverlayOptions& options)
{
    params_ = options.params;
    model_ = std::make_unique<FactoryViewModel>(params_);
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    // The view owns the model and the model owns this callback. A strong capture would close that
    // circle and keep both alive, hence the weak pointer.
    model_->converterModelShowProgress = [weak](const FactoryProgress& report) {
        if (const auto self = weak.lock()) {
            self->onProgress(report);
        }
    };
    // A do-nothing handler is installed because calling an empty std::function throws, and this
    // view has no use for the model's requests to show another view.
    model_->gameModelShowView = [](const gameui::ShowViewParams&) {};

    const float W = static_cast<float>(0.9 * screenW), H = static_cast<float>(0.9 * screenH);
    window_ = gameui::createScreenWindow(view.get(), W, H, "factory", [weak] {
        if (const auto self = weak.lock()) {
            self->closeView();
        }
    });
    engine::Group* content = window_->content.get();

    const float top = -H / 2 + 40;
    const float columnH = H - 80;
    float left = -W / 2 + kMargin;
    for (size_t k = 0; k < 3; ++k) {
        ColumnView& column = columns_[k];
        // The first two columns are 200 wide and the third takes what is left up to the right
        // margin. With W = 1000 the left edges are -475, -255 and -35, which gives the third a
        // width of 500 - 25 + 35 = 510.
        column.width = k < 2 ? kNarrowW : W / 2 - kMargin - left;
        // The entries are the one list whose length depends on the player's stock, so the middle
        // column is a scroll view and its group is the scroll's content.
        if (k == 1) {
            column.scroll = engine::newScrollView(content, left + kNarrowW / 2, 0, kNarrowW, columnH);
            column.scroll->horizontalScrollDisabled = true;
            column.scroll->name = "factoryColumn2";
            column.group = column.scroll->contentPtr();
        } else {
            column.group = engine::newGroup(content);
            column.group->x = left + column.width / 2;
            // The first column starts at the top and its tiles run downwards from there. The third
            // is centred vertically, so positions in the detail panel count from the middle and
            // negative y lies above it.
            column.group->y = k == 0 ? top : 0;
            column.group->name = "factoryColumn" + std::to_string(k + 1);
        }
        left += column.width + kGap;
    }
    showObjects();

    // The opener may preselect something, and componentId takes precedence over bubblecategoryId.
    // The taps need the category tiles that showObjects has just made, so this cannot move above
    // that call.
    if (const auto component = params_.record.find("componentId"); component != params_.record.end()) {
        tapCategoryId(2);
        const std::string id = engine::getString(*component, "id");
        const std::string typeId = engine::getString(*component, "typeId");
        // Without a positive typeId the crafting category is opened but no entry is selected.
        // Otherwise both id and typeId must match, and if no stack does, the third column stays
        // empty.
        if (engine::asNumber(Record(typeId), 0) > 0) {
            tapTile(1, [&](const EntryView& tile) {
                return tile.item && tile.item->stack && tile.item->stack->id == id &&
                       tile.item->stack->typeId == typeId;
            });
        }
    } else if (const auto bubble = params_.record.find("bubblecategoryId"); bubble != params_.record.end()) {
        // A value that is not a number becomes 0. If no category has the id, nothing is selected,
        // the second column stays empty and the following tapTile has nothing to press.
        tapCategoryId(static_cast<int>(engine::asNumber(*bubble, 0)));
        tapTile(1);
    }
    // The tutorial waits for the end of the fade. The view may be gone by then, so it is reached
    // through the weak pointer.
    window_->show({.animate = "fade", .onComplete = [weak] {
                       if (const auto self = weak.lock()) {
                           self->startTutorial();
                       }
                   }});
}

void FactoryView::configurePanels()
{
    window = window_;
    configurePanelsAs(kPath);
}

void FactoryView::ondestroy(const Record&)
{
    // Covers a view destroyed without closeView. After closeView the skeleton lists are already
    // empty and the loop does nothing.
    for (ColumnView& column : columns_) {
        for (const SkeletonObjectPtr& skeleton : column.skeletons) {
            skeleton->removeEventListeners();
        }
        column.skeletons.clear();
    }
}

// ---- columns

void FactoryView::emptyColumn(ColumnView& column)
{
    // Listeners are removed while the column still holds the skeletons; afterwards the list no
    // longer reaches them. Whoever adds a skeleton to a column must therefore also put it in that
    // column's list, as addTrophySkeleton does.
    for (const SkeletonObjectPtr& skeleton : column.skeletons) {
        skeleton->removeEventListeners();
    }
    column.skeletons.clear();
    column.viewItems.clear();
    if (column.group) {
        column.group->removeAll();
    }
    // detail_ and shownLoot_ describe what stands in the third column, so they are reset together
    // with it. The column is recognised by its address, which means callers must pass the member
    // itself and not a copy.
    if (&column == &columns_[2]) {
        detail_ = nullptr;
        shownLoot_ = nullptr;
    }
}

// Rebuilds the category tiles and leaves the other two columns empty with nothing selected.
// Callers that want a selection back must tap the category first and an entry second, because the
// second column has no tiles until the category is tapped.
void FactoryView::showObjects()
{
    emptyColumn(columns_[1]);
    emptyColumn(columns_[2]);
    if (columns_[1].scroll) {
        columns_[1].scroll->scrollToPosition(0, 0);
    }
    ColumnView& first = columns_[0];
    emptyColumn(first);
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    const bool tutorial = runningTutorial() != nullptr;
    // Tiles are placed by their middle, so the first stands at half its height: 90, then 285, then
    // 480, each step being the height of 180 plus 15.
    float y = kCategoryH / 2;
    for (const FactoryCategory& category : model_->itemsView_1()) {
        auto tile = std::make_shared<EntryView>();
        tile->category = category;
        tile->group = gameui::createFramedTile(first.group.get(), kNarrowW, kCategoryH, 0, y);
        tile->group->name = "factoryCategory_" + category.category;
        tile->backdrop = engine::newRect(tile->group.get(), 0, 0, kNarrowW - 24, kCategoryH - 24);
        tile->backdrop->setFillColor(0, 0, 0, 0.45f);
        tile->backdrop->isVisible = false;
        ui::createImageRect({.image = gameui::interfaceImage(category.image),
                             .width = 90,
                             .height = 90,
                             .group = tile->group.get(),
                             .y = -25});
        tile->caption = ui::createText({.text = ui::upper(LOC(categoryCaption(category.category))),
                                        .y = 52,
                                        .size = 30,
                                        .font = pFont.titleFont,
                                        .text_align = "center",
                                        .width = kNarrowW - 20,
                                        .group = tile->group.get()});
        // The tile stores this function, so capturing the tile strongly would make it own itself
        // and outlive its column. Both weak pointers must still be alive for the tap to do
        // anything.
        std::weak_ptr<EntryView> weakTile = tile;
        tile->manualyTapPress = [weak, weakTile] {
            const auto self = weak.lock();
            const auto held = weakTile.lock();
            if (self && held) {
                self->tapCategory(held);
            }
        };
        // The button gets its own copy of the handler. A touch and a tap made by the code through
        // manualyTapPress therefore run the same path.
        tile->button = ui::createButton({.width = kNarrowW,
                                         .height = kCategoryH,
                                         .group = tile->group.get(),
                                         .onpress = [press = tile->manualyTapPress](ui::Button*) { press(); }});
        tile->button->name = "factoryCategoryButton_" + category.category;
        // the tutorial chooses the category itself
        tile->button->ignoreTouch(tutorial);
        first.viewItems.push_back(tile);
        y += kCategoryH + 15;
    }
}

// Selects a category by its id, as if it had been tapped. Elsewhere in the code, 1 is used for
// dismantling, 2 for crafting and 3 for containers; an id without a tile changes nothing.
void FactoryView::tapCategoryId(int id)
{
    tapTile(0, [id](const EntryView& tile) { return tile.category && tile.category->id == id; });
}

// Presses the first tile that passes the test, or the first tile of the column when no test is
// given. An empty column or a test that nothing passes is silently ignored.
void FactoryView::tapTile(size_t column, const std::function<bool(const EntryView&)>& test)
{
    // Works on a copy of the list, so the loop stays valid and the pressed tile stays alive even
    // if its handler empties the column.
    const std::vector<EntryViewPtr> tiles = columns_[column].viewItems;
    for (const EntryViewPtr& tile : tiles) {
        if (!test || test(*tile)) {
            tile->manualyTapPress();
            return;
        }
    }
}

void FactoryView::tapCategory(const EntryViewPtr& tile)
{
    if (closing_ || !tile->category) {
        return;
    }
    for (const EntryViewPtr& other : columns_[0].viewItems) {
        const bool selected = other == tile;
        other->backdrop->isVisible = selected;
        other->caption->setTextColor(selected ? pColor.green : pColor.main);
    }
    emptyColumn(columns_[1]);
    emptyColumn(columns_[2]);
    // The model's previous selection is finished before the new category's entries are requested,
    // and both columns that showed it are already empty by then.
    model_->finishView();
    fillEntries(model_->itemsView_2(*tile->category));
}

void FactoryView::fillEntries(const std::vector<FactoryEntry>& entries)
{
    ColumnView& second = columns_[1];
    // For three entries the tiles stand at 95, 285 and 475 and y ends at 665. That end value
    // becomes the scroll height and leaves 100 free below the last tile, whose lower edge is at
    // 565.
    float y = kTileStep / 2;
    for (const FactoryEntry& entry : entries) {
        second.viewItems.push_back(addEntryTile(entry, y));
        y += kTileStep;
    }
    if (second.scroll) {
        second.scroll->scrollHeight = y;
        second.scroll->scrollToPosition(0, 0);
    }
}

FactoryView::EntryViewPtr FactoryView::addEntryTile(const FactoryEntry& entry, float y)
{
    ColumnView& second = columns_[1];
    auto tile = std::make_shared<EntryView>();
    tile->item = entry;
    // x is half the column width because the scroll content counts from its left edge, whereas the
    // first column's group already stands at the middle of its column.
    tile->group = gameui::createFramedTile(second.group.get(), kTileSize, kTileSize, kNarrowW / 2, y);
    tile->group->name = "factoryEntry_" + entry.key;
    tile->backdrop = engine::newRect(tile->group.get(), 0, 0, kTileSize - 24, kTileSize - 24);
    tile->backdrop->setFillColor(0, 0, 0, 0.45f);
    tile->backdrop->isVisible = false;
    engine::Group* group = tile->group.get();
    const std::string& category = model_->_category;
    // An entry is either a stack, drawn with its own picture, or a group of objects represented by
    // its first member. Trophies get an animated skeleton, other objects their avatar.
    if (entry.stack) {
        ui::createImageRect({.image = entry.stack->fileName, .width = 110, .height = 110, .group = group, .y = -10});
    } else if (category == "demount" && !entry.group.empty()) {
        GameObject& trophy = *entry.group.front();
        const ConverterViewParams look = trophy.converterViewParams();
        // The tile shows the figure at 60% of its converter scale; without one, 0.6 * 0.3 = 0.18.
        // The skeleton is registered with the second column, so changing the category releases it.
        addTrophySkeleton(group, trophy, 0.6 * look.spineScale.value_or(0.3), -20, 12, second);
        auto* unit = dynamic_cast<GameUnit*>(&trophy);
        // The badge marks a trophy whose dismantling has begun, so it can be told from the others
        // before it is selected.
        if (unit && unit->demounting) {
            ui::createImageRect({.image = kBadge, .width = 56, .height = 56, .group = group, .x = 52, .y = -52})->name =
                "factoryBadge";
        }
    } else if (!entry.group.empty()) {
        const ConverterViewParams look = entry.group.front()->converterViewParams();
        const ContentSize size = look.avatarSize.value_or(ContentSize{73.6, 77.6});
        ui::createImageRect({.image = look.avatarPath.value_or(""),
                             .width = static_cast<float>(size.width),
                             .height = static_cast<float>(size.height),
                             .group = group,
                             .y = -5});
    }
    const int64_t count = entry.stack ? entry.stack->count : static_cast<int64_t>(entry.group.size());
    // A stack shows its number even at one, as "x1", while a group shows it from two upwards. The
    // text object is created even when blank, because tapEntry rewrites it later.
    const bool counted = entry.stack || count > 1;
    tile->countText = ui::createText({.text = counted ? "x" + std::to_string(count) : "",
                                      .x = kTileSize / 2 - 22,
                                      .y = kTileSize / 2 - 30,
                                      .size = 26,
                                      .align = {1, 0.5f},
                                      .group = group});
    tile->countText->name = "factoryCount";
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    std::weak_ptr<EntryView> weakTile = tile;
    tile->manualyTapPress = [weak, weakTile] {
        const auto self = weak.lock();
        const auto held = weakTile.lock();
        if (self && held) {
            self->tapEntry(held);
        }
    };
    tile->button = ui::createButton({.width = kTileSize,
                                     .height = kTileSize,
                                     .group = group,
                                     .onpress = [press = tile->manualyTapPress](ui::Button*) { press(); }});
    tile->button->name = "factoryEntryButton_" + entry.key;
    return tile;
}

void FactoryView::tapEntry(const EntryViewPtr& tile)
{
    if (closing_ || !tile->item) {
        return;
    }
    const FactoryEntry& entry = *tile->item;
    // Crafting stacks are left out of the recount below: their number comes from the stack, and
    // selecting one takes nothing out of it.
    const bool grouped = model_->_category == "demount" || model_->_category == "containers";
    for (const EntryViewPtr& other : columns_[1].viewItems) {
        other->backdrop->isVisible = other == tile;
        if (grouped && other->item) {
            const size_t size = other->item->group.size();
            // the selected one is out on the third column
            const size_t shown = other == tile ? size - 1 : size;
            // With a group of three the selected tile reads "x2" and goes back to "x3" when
            // another is tapped. Groups of one stay blank, and the size test also keeps size - 1
            // from being shown for an empty group, where the unsigned value would wrap.
            other->countText->setText(size > 1 ? "x" + std::to_string(shown) : "");
        }
    }
    emptyColumn(columns_[2]);
    model_->finishView();
    if (!entry.group.empty()) {
        // A container opened earlier in this view shows its stored result again instead of a new
        // offer. Results are found by object pointer, so this works for the very container that
        // was opened, when it heads its group.
        if (const auto opened = demountedResults_.find(entry.group.front()); opened != demountedResults_.end()) {
            showContainerResult(opened->second);
            return;
        }
    }
    showDetail(model_->itemsView_3(entry));
}

// ---- the third column

void FactoryView::newDetailPanel()
{
    emptyColumn(columns_[2]);
    detail_ = engine::newGroup(columns_[2].group.get());
    detail_->name = "factoryDetail";
}

void FactoryView::showDetail(const FactoryDetail& detail)
{
    const std::string& category = model_->_category;
    if (category == "craft") {
        // A crafting entry without an offer has no button, just the text that the component is at
        // its highest level.
        if (detail.craft) {
            showCraftOffer(*detail.craft);
        } else {
            newDetailPanel();
            ui::createText({.text = LOC("factory.maxcomponentlevel"),
                            .size = 30,
                            .text_align = "center",
                            .width = columns_[2].width - 60,
                            .group = detail_.get()})
                ->name = "factoryTopType";
        }
    } else if (category == "demount" && detail.job) {
        auto* unit = dynamic_cast<GameUnit*>(detail.job->unit.get());
        if (unit && unit->demounting) {
            // A trophy already being dismantled gets an empty panel instead of an offer. The model
            // is then asked to check the running event, and onProgress fills the panel when a
            // finish is reported for this trophy.
            newDetailPanel();
            model_->checkForActiveProgressEvent();
        } else {
            showDemountOffer(*detail.job);
        }
    } else if (category == "containers" && detail.job) {
        showContainerOffer(*detail.job);
    }
}

// Adds the panel's button, which stands at the same place in each panel. Its fixed name is what
// showMask searches for, so renaming it would leave the tutorial without a target. An empty price
// leaves the price data unset.
void FactoryView::addActionButton(const std::string& caption, bool withIcon, const std::vector<Resource>& price,
                                  std::function<void()> onpress, bool enabled)
{
    gameui::PriceButtonParams button;
    button.w = kButtonW;
    button.h = kButtonH;
    button.button.group = detail_.get();
    button.button.y = kButtonY;
    button.button.caption = {.text = LOC(caption)};
    if (withIcon) {
        button.button.iconParams = gameui::IconParams{.icon = "icon-convert"};
    }
    if (!price.empty()) {
        button.priceData = price;
    }
    button.onPress = [onpress = std::move(onpress)](ui::Button*) { onpress(); };
    auto made = gameui::createPriceButton(button);
    made->name = "factoryAction";
    // A disabled button is dimmed and ignores touches but still shows its price. payCraft tests
    // canConvert again for itself.
    if (!enabled) {
        made->ignoreTouch(true);
        made->alpha = 0.5f;
    }
}

void FactoryView::showCraftOffer(const CraftOffer& offer)
{
    newDetailPanel();
    engine::Group* panel = detail_.get();
    const float slotY = -70;
    const float step = 135;
    // The slots are 135 apart and start at -270. With four ingredients they stand at -270, -135, 0
    // and 135 and the result lands at 270, so the row is centred; fewer ingredients leave it
    // shifted to the left.
    float x = -2 * step;
    // The helper reads x by reference, so advancing x in the loop moves the next slot and the next
    // sign together.
    auto slotWindow = [&](const std::string& image, std::optional<int> needCount, const std::string& name) {
        auto slot = engine::newGroup(panel);
        slot->x = x;
        slot->y = slotY;
        slot->name = name;
        gameui::createDefaultWindow(
            {.width = kSlotSize, .height = kSlotSize, .group = slot.get(), .type = "info", .close = false});
        ui::createImageRect({.image = image, .width = 80, .height = 80, .group = slot.get()});
        // The count and "/1" meet at the same x, one aligned to its right end and the other to its
        // left, so they read as one text such as "0/1". A count of one is green and other values
        // are red; the result slot passes no count.
        if (needCount) {
            auto count = ui::createText({.text = std::to_string(*needCount),
                                         .x = -4,
                                         .y = kSlotSize / 2 + 25,
                                         .size = 28,
                                         .color = *needCount == 1 ? pColor.green : pColor.red,
                                         .align = {1, 0.5f},
                                         .group = slot.get()});
            count->name = "factorySlotCount";
            ui::createText(
                {.text = "/1", .x = -4, .y = kSlotSize / 2 + 25, .size = 28, .align = {0, 0.5f}, .group = slot.get()});
        }
    };
    auto sign = [&](const char* text) {
        ui::createText({.text = text, .x = x + step / 2, .y = slotY, .size = 40, .group = panel});
    };
    for (size_t k = 0; k < offer.needResult.size(); ++k) {
        slotWindow(offer.needResult[k].fileName, offer.needResult[k].needCount, "factorySlot_" + std::to_string(k + 1));
        // A plus follows each ingredient but the last, which is followed by the equals sign
        // leading to the result.
        sign(k + 1 < offer.needResult.size() ? "+" : "=");
        x += step;
    }
    slotWindow(offer.result.fileName, std::nullopt, "factoryCraftResult");
    // The button outlives the offer passed in here, so its handler keeps its own copy of the
    // result.
    const CraftResult result = offer.result;
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    addActionButton(
        "t.factory.create", true, result.price,
        [weak, result] {
            if (const auto self = weak.lock()) {
                self->payCraft(result);
            }
        },
        result.canConvert);
}

SkeletonObjectPtr FactoryView::addTrophySkeleton(engine::Group* group, GameObject& unit, double scale, float x, float y,
                                                 ColumnView& owner)
{
    SkeletonObjectPtr spine = gameui::placeObjectSkeleton(group, unit, scale, x, y);
    // If no skeleton can be placed, nothing is registered and the tile or panel is simply left
    // without a figure.
    if (!spine) {
        return nullptr;
    }
    spine->addEventListeners();
    // at() throws for a missing key, so the animation table must contain "death".
    spine->setAnimationByType(GameUnit::spineAnimationTypes().at("death"), false);
    owner.skeletons.push_back(spine);
    return spine;
}

void FactoryView::showDemountOffer(const JobOffer& offer)
{
    newDetailPanel();
    const Record spine = offer.unit->spineData();
    // A figure without its own scale uses 1 and is drawn at 0.35, and one with spineConfVScale 2
    // at 0.7. A missing vertical offset counts as 0.
    const double scale = 0.35 * engine::getNumber(spine, "spineConfVScale", 1);
    const auto offsetY = static_cast<float>(engine::getNumber(spine, "spineConfOffsetY", 0));
    addTrophySkeleton(detail_.get(), *offer.unit, scale, -75, offsetY, columns_[2]);
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    addActionButton("t.factory.demount", true, offer.price, [weak] {
        if (const auto self = weak.lock()) {
            self->payDemount();
        }
    });
}

void FactoryView::showContainerOffer(const JobOffer& offer)
{
    newDetailPanel();
    engine::Group* panel = detail_.get();
    // The avatar is drawn at twice its converter size; without a size the fallback gives 147.2 by
    // 155.2.
    const ConverterViewParams look = offer.unit->converterViewParams();
    const ContentSize size = look.avatarSize.value_or(ContentSize{73.6, 77.6});
    ui::createImageRect({.image = look.avatarPath.value_or(""),
                         .width = static_cast<float>(2 * size.width),
                         .height = static_cast<float>(2 * size.height),
                         .group = panel,
                         .y = -200});
    ui::createText({.text = LOC("t.factory.contopen"), .y = -95, .size = 28, .group = panel});
    const char* kinds[] = {"energy", "food", "metals"};
    // The three choices stand at -200, 0 and 200. The word between them is placed 100 to the right
    // of the first two, at -100 and 100, which is why the last one adds none.
    for (int k = 0; k < 3; ++k) {
        const float x = static_cast<float>(k - 1) * 200;
        // The picture depends on both the resource and the container's id, so each container id
        // needs its own three images.
        ui::createImageRect({.image = "GameResources/interface/shop/shop-resources-" + std::string(kinds[k]) + "-" +
                                      offer.unit->id() + "@2x.png",
                             .width = 100,
                             .height = 100,
                             .group = panel,
                             .x = x,
                             .y = 0});
        // A container that holds no such option shows 0 instead of dropping the choice.
        const Resource* held = offer.unit->getCurrentObjectForOption(feature(kinds[k]));
        const double value = held ? engine::asNumber(held->getValue()) : 0;
        ui::createText(
            {.text = engine::numberToText(value), .x = x, .y = 75, .size = 30, .color = pColor.green, .group = panel})
            ->name = std::string("factoryChoice_") + kinds[k];
        if (k < 2) {
            ui::createText({.text = LOC("txt.or"), .x = x + 100, .y = 0, .size = 26, .group = panel});
        }
    }
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    addActionButton("t.factory.open", true, offer.price, [weak] {
        if (const auto self = weak.lock()) {
            self->payContainer();
        }
    });
}

// Draws a component with its main value below. An object that is not a component draws nothing,
// and one without a shown feature is just its picture.
void FactoryView::addComponentTile(engine::Group* group, const GameObjectPtr& object, float x, float y, float size)
{
    auto* component = dynamic_cast<GameComponent*>(object.get());
    if (!component) {
        return;
    }
    auto tile = engine::newGroup(group);
    tile->x = x;
    tile->y = y;
    tile->name = "factoryComponentTile";
    ui::createImageRect({.image = component->avatarPath(), .width = size, .height = size, .group = tile.get()});
    const Resource* shown = component->shownFeature();
    if (!shown) {
        return;
    }
    const double number = engine::asNumber(shown->getValue());
    const std::string value = engine::numberToText(number);
    // The caption follows the picture's size: 84 below the middle for a tile of 120, and 69 for
    // one of 90.
    const float below = size / 2 + 24;
    // Implants get their name and the value in two centred lines and end here, without the icon
    // and sign of the other components.
    if (component->isImplant()) {
        ui::createText({.text = LOC(component->name()) + "\n" + value + " " + LOC("generationw"),
                        .y = below + 12,
                        .size = 20,
                        .text_align = "center",
                        .width = 170,
                        .group = tile.get()});
        return;
    }
    if (const ResourceType* type = shown->_resourceType; type && type->infoView) {
        ui::createImageRect({.image = gameui::interfaceImage(type->infoView->icon),
                             .width = 36,
                             .height = 36,
                             .group = tile.get(),
                             .x = -24,
                             .y = below});
    }
    // The plus is added for values above zero; zero and negative values are printed as
    // numberToText gives them.
    ui::createText({.text = (number > 0 ? "+" : "") + value,
                    .x = -2,
                    .y = below,
                    .size = 24,
                    .align = {0, 0.5f},
                    .group = tile.get()});
}

void FactoryView::showFinishDemount(const std::vector<GameObjectPtr>& components, const Record& resources,
                                    const std::shared_ptr<GameEvent>& event)
{
    newDetailPanel();
    // Set after newDetailPanel, which clears it along with the old panel.
    shownLoot_ = event;
    engine::Group* panel = detail_.get();
    ui::createText({.text = LOC("converter.got") + ":",
                    .y = twoRowsTitleY(components.size()),
                    .size = 34,
                    .font = pFont.titleFont,
                    .group = panel})
        ->name = "factoryLootTitle";
    // one in the middle, two side by side, three as two over one, four as two over two
    const size_t shown = std::min<size_t>(components.size(), 4);
    const bool twoRows = shown > 2;
    const float across = 200, down = 150;
    const float size = twoRows ? 90 : kLootTile;
    // Two rows need smaller tiles and a higher start. With three components the first two stand at
    // x -100 and 100, y -175, and the third alone at x 0, y -25.
    const float topY = twoRows ? -175 : -90;
    for (size_t k = 0; k < shown; ++k) {
        const size_t row = k / 2;
        const size_t inRow = row == 0 ? std::min<size_t>(shown, 2) : shown - 2;
        const float x = inRow == 1 ? 0 : (k % 2 == 0 ? -across / 2 : across / 2);
        addComponentTile(panel, components[k], x, topY + static_cast<float>(row) * down, size);
    }
    // one item per loot resource: "+value" and the resource's panel icon
    std::vector<std::pair<std::string, double>> items;
    // Resources that are not an array give no items, and the row is left out.
    if (resources.is_array()) {
        for (const Record& entry : resources) {
            items.emplace_back(engine::getString(entry, "key"), engine::getNumber(entry, "value"));
        }
    }
    const float rowY = twoRows ? 145 : 110;
    const float itemW = 170;
    // Centres the row: three items of 170 start at -255 + 85 = -170 and continue at 0 and 170.
    float x = -itemW * static_cast<float>(items.size()) / 2 + itemW / 2;
    for (const auto& [key, value] : items) {
        ui::createText({.text = "+" + engine::numberToText(value),
                        .x = x + 10,
                        .y = rowY,
                        .size = 34,
                        .color = pColor.green,
                        .align = {1, 0.5f},
                        .group = panel})
            ->name = "factoryLootResource";
        const ResourceType* type = feature(key);
        if (type && type->resourcePanelView) {
            ui::createImageRect({.image = gameui::interfaceImage(type->resourcePanelView->icon),
                                 .width = 44,
                                 .height = 44,
                                 .group = panel,
                                 .x = x + 40,
                                 .y = rowY});
        }
        x += itemW;
    }
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    // The button does not keep the event alive. If the event is gone when the button is pressed,
    // the press does nothing.
    std::weak_ptr<GameEvent> weakEvent = event;
    addActionButton("t.factory.get", false, {}, [weak, weakEvent] {
        const auto self = weak.lock();
        const auto held = weakEvent.lock();
        if (self && held) {
            self->takeLoot(held);
        }
    });
}

void FactoryView::showContainerResult(const ContainerResult& result)
{
    newDetailPanel();
    engine::Group* panel = detail_.get();
    const double value = engine::asNumber(result.resource.getValue());
    ui::createText({.text = "+" + engine::numberToText(value),
                    .x = -70,
                    .y = -210,
                    .size = 40,
                    .color = pColor.green,
                    .align = {1, 0.5f},
                    .group = panel})
        ->name = "factoryGranted";
    ui::createImageRect({.image = "GameResources/interface/price-" + result.resource.name() + "@2x.png",
                         .width = 36,
                         .height = 36,
                         .group = panel,
                         .x = -45,
                         .y = -210});
    ui::createImageRect({.image = result.resImage, .width = 110, .height = 110, .group = panel, .x = 70, .y = -210});
    ui::createText({.text = LOC("t.factory.bonus"), .y = -110, .size = 28, .group = panel});
    // The component is optional; without one the panel shows the granted resource and the bonus
    // title alone.
    if (result.component) {
        addComponentTile(panel, result.component, 0, 10, kLootTile);
    }
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    addActionButton("t.factory.done", false, {}, [weak] {
        if (const auto self = weak.lock()) {
            self->containerDone();
        }
    });
}

// Receives the model's reports and reacts to finished dismantling alone. A report for a trophy
// that is not selected changes nothing on screen; selecting that trophy later makes showDetail ask
// the model again.
void FactoryView::onProgress(const FactoryProgress& report)
{
    if (closing_ || report.member != "finish" || !report.event || report.event->type() != "demountConverter") {
        return;
    }
    const Record results = engine::getRecord(report.event->data(), "results");
    const std::vector<GameObjectPtr> components = lootComponents(engine::field(results, "componentsData"));
    // the loot shows where the dismantled trophy is: the third column while it is selected
    const std::optional<ActiveEvents> active =
        model_->_unitdemount ? model_->_unitdemount->checkActiveEvents() : std::nullopt;
    // The event itself is compared, so loot of another trophy cannot replace the panel of the
    // selected one.
    if (!active || active->demountConverterEvent != report.event) {
        return;
    }
    showFinishDemount(components, engine::field(results, "resources"), report.event);
}

// ---- jobs

bool FactoryView::canPay(const std::vector<Resource>& price)
{
    const ResourceType* lacking = FactoryViewModel::lackingResource(price);
    if (!lacking) {
        return true;
    }
    ResultInfo info;
    info.title = LOC("main.notEnoughtResource");
    info.resources.push_back(Resource::newWithData(lacking, Record::object()));
    postResultEvent("showBattleResult", info);
    return false;
}

void FactoryView::charge(const std::vector<Resource>& price)
{
    GameModel* game = GameModel::existing();
    if (!game) {
        return;
    }
    if (!game->incMainResources(IncMainResourcesParams{price, {}}).value) {
        engine::logLine("FactoryView: the price checked before the job could not be charged after it");
    }
}

// The result is a reference to the copy inside the button's handler. showObjects removes that
// button, so the result must not be read after that call.
void FactoryView::payCraft(const CraftResult& result)
{
    if (closing_ || !result.canConvert || !canPay(result.price)) {
        return;
    }
    // The columns are rebuilt after both the job and the charge, so the stacks and the offers are
    // read from the changed state.
    model_->doCreateComponent(result);
    charge(result.price);
    showObjects();
    tapCategoryId(2);
}

void FactoryView::payDemount()
{
    const std::vector<Resource> price = FactoryViewModel::demountPrice();
    // The trophy is held in a local because rebuilding and tapping the category finish the model's
    // current selection, while the search below still needs to know which trophy it was.
    const GameObjectPtr trophy = model_->_unitdemount;
    if (closing_ || !trophy || !canPay(price)) {
        return;
    }
    model_->doDemount();
    charge(price);
    showObjects();
    tapCategoryId(1);
    // Selects the same trophy again, provided it is the first member of its tile. It now counts as
    // being dismantled, which leads showDetail to the progress path.
    tapTile(1, [&](const EntryView& tile) {
        return tile.item && !tile.item->group.empty() && tile.item->group.front() == trophy;
    });
}

void FactoryView::payContainer()
{
    // Held locally because the container is still needed after the job, as the key under which its
    // result is stored.
    const GameObjectPtr container = model_->_containerDemount;
    if (closing_ || !container) {
        return;
    }
    const std::vector<Resource> price = FactoryViewModel::containerPrice(container->id());
    if (!canPay(price)) {
        return;
    }
    std::optional<ContainerResult> opened;
    // The callback writes to a local by reference, so the model must call it before doContainer
    // returns. If it does not, opened stays empty and no result is shown.
    model_->doContainer([&](const ContainerResult& result) { opened = result; });
    charge(price);
    if (!opened) {
        return;
    }
    // Stored before it is shown, so tapping the container again brings back this result through
    // tapEntry. The second column is not rebuilt until containerDone.
    demountedResults_[container] = *opened;
    showContainerResult(*opened);
}

void FactoryView::takeLoot(const std::shared_ptr<GameEvent>& event)
{
    if (closing_) {
        return;
    }
    model_->takeLoot(event);
    // After the loot is taken the list is rebuilt and the first trophy, if there is one, is
    // selected.
    showObjects();
    tapCategoryId(1);
    tapTile(1);
}

void FactoryView::containerDone()
{
    showObjects();
    tapCategoryId(3);
}

// ---- the tutorial's step

void FactoryView::showMask(const TutorialStep& step, std::function<void(const std::string&)> callback)
{
    // At most one mask exists, so the previous one is closed before the next is built.
    closeMask();
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(step);
    params.group = view.get();
    // both steps point at the third column's button: the dismantling, then the loot's
    if (detail_) {
        if (engine::DisplayObject* button = detail_->findByName("factoryAction")) {
            const std::weak_ptr<engine::DisplayObject> target = button->weak_from_this();
            params.targets = {{"rect_19", target}, {"rect_20", target}};
        }
    }
    // the mask, and the tap area calling this, may go while the callback runs: it runs from its own copy
    auto held = std::make_shared<std::function<void(const std::string&)>>(std::move(callback));
    params.callback = [held](const std::string& key) {
        const auto keep = held;
        const std::string tapped = key;
        if (*keep) {
            (*keep)(tapped);
        }
    };
    tutorialMask = gameui::addManualScreen(params);
    tutorialMask->name = "factoryTutorialMask";
}

void FactoryView::closeMask()
{
    if (tutorialMask) {
        // The member is emptied before the mask closes, so a closeMask reached again during
        // closing finds nothing left to do.
        const gameui::ManualScreenPtr mask = std::move(tutorialMask);
        mask->closeManualScreen();
    }
}

void FactoryView::startTutorial()
{
    ManagerTutorial* tutorial = runningTutorial();
    // Goes on only when the tutorial stands exactly at this view's step; at another step the
    // window opens as usual.
    if (closing_ || !tutorial || tutorial->currentId != std::optional<std::string>(kTutorialStep)) {
        return;
    }
    const std::optional<TutorialStep> step = tutorial->getCurrent();
    if (!step) {
        return;
    }
    // These taps build the dismantling offer first, because showMask looks for the button in the
    // panel that exists when it is called.
    tapCategoryId(1);
    tapTile(1);
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    showMask(*step, [weak](const std::string& key) {
        const auto self = weak.lock();
        // Other keys are ignored and the mask stays, so the step goes on only through the
        // dismantling target.
        if (!self || key != "rect_19") {
            return;
        }
        self->closeMask();
        self->tutorialDemounted();
    });
}

void FactoryView::tutorialDemounted()
{
    GameModel* game = GameModel::existing();
    if (game && game->analytics) {
        game->analytics->logGA({"design", Record{{"eventId", "tutor:step9"}}});
    }
    // Taken before the rebuild for the same reason as in payDemount; the second step also needs it
    // to find the loot.
    const GameObjectPtr trophy = model_->_unitdemount;
    if (trophy) {
        // the tutorial's dismantling is free
        model_->doDemount();
        showObjects();
        tapCategoryId(1);
        tapTile(1, [&](const EntryView& tile) {
            return tile.item && !tile.item->group.empty() && tile.item->group.front() == trophy;
        });
    } else {
        engine::logLine("FactoryView: the tutorial finds no trophy to dismantle");
    }
    ManagerTutorial* tutorial = runningTutorial();
    // The tutorial is advanced even when no trophy was found. Without a next step no second mask
    // appears and the window is left as it stands.
    const std::optional<TutorialStep> next =
        tutorial ? tutorial->gotCallback({"rect_19"}).tutorial : std::optional<TutorialStep>{};
    if (!next) {
        return;
    }
    std::weak_ptr<FactoryView> weak = std::static_pointer_cast<FactoryView>(shared_from_this());
    // The mask's handler does not own the trophy. If it has gone by the time of the tap, the
    // tutorial still advances and the loot step is skipped.
    std::weak_ptr<GameObject> weakTrophy = trophy;
    // Unlike the first mask, this one accepts whatever key is tapped.
    showMask(*next, [weak, weakTrophy](const std::string&) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (ManagerTutorial* running = runningTutorial()) {
            running->gotCallback({"rect_20"});
        }
        self->closeMask();
        const GameObjectPtr held = weakTrophy.lock();
        // The event is read from the trophy and not from the panel, so taking the loot does not
        // depend on what the third column shows at that moment.
        const std::optional<ActiveEvents> active = held ? held->checkActiveEvents() : std::nullopt;
        if (active && active->demountConverterEvent) {
            self->model_->takeLoot(active->demountConverterEvent);
        }
        self->showObjects();
        self->tapCategoryId(1);
        self->tapTile(1);
    });
}

// ---- closing

void FactoryView::closeView()
{
    // A second call, for example one caused by closing the window below, ends here.
    if (closing_ || !isOpen()) {
        return;
    }
    // Set before anything is torn down, so handlers that run during the steps below see it and
    // return.
    closing_ = true;
    // Closing may release the last outside owner of this view; the local pointer keeps its members
    // valid until the end of the method.
    const auto keep = shared_from_this();
    closeMask();
    for (ColumnView& column : columns_) {
        emptyColumn(column);
    }
    // The parent may already be gone; if it is still there, it takes the panels back before this
    // window closes.
    if (const auto parent = params_.parentView.lock()) {
        parent->configurePanels();
    }
    model_->finishView();
    if (window_) {
        window_->closeWindow();
    }
    close();
    if (params_.nextViewCallBack) {
        gameui::ViewResult result;
        result.fromView = kPath;
        result.params = model_->resultParams();
        // Calls a local copy, so the handler can finish even if it changes or clears the view's
        // parameters. It runs last, after this view has closed.
        const auto handler = params_.nextViewCallBack;
        handler(result);
    }
}
