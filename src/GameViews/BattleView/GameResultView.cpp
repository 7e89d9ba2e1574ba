/*
 * Shows how a battle ended: a veil, a sound and a window whose strip scrolls sideways through
 * objects, resources and buildings. The constructor opens the window and then calls
 * createStockView, which turns the entries of params_ into items, places them by a running index
 * and starts their skeletons last. The view keeps its own copy of the parameters, so the strip can
 * be rebuilt and the callback is still there when the cross is pressed. The skeletons in viewItems
 * are stopped through enableSpineAnimations before the display objects around them are removed,
 * whether by a rebuild, by close() or by the destructor.
 */
#include "GameViews/BattleView/GameResultView.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/ui.hpp"

#include <engine/log.hpp>

#include <algorithm>

GameResultView::GameResultView(engine::Group& parent, const BattleResultParams& params) : params_(params)
{
    audio::playSound("battle", "finishBattle");
    veil = gameui::createFade({&parent});
    veil->name = "resultVeil";
    veil->show(100, 10);

    gameui::WindowParams w;
    w.height = 620;
    w.y = static_cast<float>(centerY + 40);
    w.group = &parent;
    w.caption = gameui::WindowCaption{params.title};
    // Built hidden, so that it first appears through the pop animation started by show() below.
    w.hide = true;
    window = gameui::createDefaultWideWindow(w);
    window->name = "gameResultView";
    closeBtn = window->closeBtn;
    closeBtn->name = "battle.resultClose";
    // This is half the strip width computed in createStockView, less 50, so the cross follows the
    // width of the screen just as the strip does.
    closeBtn->x = static_cast<float>(screenW / 2 - originX) - 50;
    window->onclose = [this] {
        // Copied to the stack before anything else, because the callback may lead to this view
        // being destroyed, and params_ with it, while the function is still running.
        const std::function<void()> done = params_.onComplete;
        close();
        if (done) {
            done();
        }
    };
    gameui::ShowOptions pop;
    pop.animate = "popfrom";
    pop.time = 100;
    pop.x = static_cast<float>(centerX);
    pop.y = static_cast<float>(centerY);
    window->show(pop);
    createStockView();
}

GameResultView::~GameResultView()
{
    enableSpineAnimations(false, true);
}

void GameResultView::createStockView()
{
    if (scrollView) {
        // A rebuild detaches the old skeletons from their items before the strip that holds them
        // is removed.
        enableSpineAnimations(false, true);
        scrollView->removeSelf();
        scrollView.reset();
    }
    viewItems.clear();
    const float stripW = static_cast<float>(screenW - 2 * originX);
    scrollView = engine::newScrollView(window->content.get(), 0, 20, stripW, kStripHeight);
    scrollView->verticalScrollDisabled = true;
    scrollView->name = "resultStrip";
    engine::Group& strip = scrollView->content();

    int k = 0;
    float lastStep = kObjectStep;
    // The index k starts at 1 and runs on through all three kinds, and null entries are skipped
    // before they reach it, so they leave no gap. With two objects and then a resource the centres
    // are 310 * 0.625 = 193.75, 310 * 1.625 = 503.75 and 290 * 2.625 = 761.25.
    const auto place = [&](Item item, float step) {
        ++k;
        lastStep = step;
        item.group->x = itemCentre(step, k);
        item.group->y = kStripHeight / 2;
        item.group->name = "resultItem_" + std::to_string(k);
        strip.insert(item.group);
        viewItems.push_back(std::move(item));
    };
    for (const auto& object : params_.resultItems) {
        if (object) {
            place(createResultUnitItem(*object), kObjectStep);
        }
    }
    for (const Resource& resource : params_.resultResources) {
        place(createResultResourceItem(resource), kResourceStep);
    }
    for (const auto& building : params_.resultBuildings) {
        if (building) {
            place(createResultBuildingItem(*building), kObjectStep);
        }
    }
    // Spacers: room before the first item and after the last, and one as wide as the strip.
    auto spacerBefore = engine::newRect(&strip, -80, kStripHeight / 2, 160, 10);
    spacerBefore->setFillColor(0, 0, 0, 0);
    // Two objects give 503.75 + 160 = 663.75 as the right edge. The spacer after them is 40 wide,
    // so the strip scrolls over 703.75 or over its visible width, whichever is larger. Without
    // items the edge is 0 and the visible width decides.
    float right = k > 0 ? itemCentre(lastStep, k) + lastStep / 2 : 0;
    auto spacerAfter = engine::newRect(&strip, right + lastStep / 16, kStripHeight / 2, lastStep / 8, 10);
    spacerAfter->setFillColor(0, 0, 0, 0);
    auto filler = engine::newRect(&strip, stripW / 2, kStripHeight / 2, stripW, 10);
    filler->setFillColor(0, 0, 0, 0);
    scrollView->scrollWidth = std::max(stripW, right + lastStep / 8);
    enableSpineAnimations(true);
}

GameResultView::Item GameResultView::createResultUnitItem(GameObject& object)
{
    Item item;
    item.group = std::make_shared<engine::Group>();
    const InfoViewParams info = object.infoViewParams();
    const std::optional<DescriptionView>& description = info.descriptionView;
    // A skeleton wins over a picture: it is scaled on top of its own scale, 1.3 times when no
    // spineScale is given, and plays its death once without looping.
    if (description && description->spineObject) {
        item.spineObject = description->spineObject;
        const float s = static_cast<float>(1.3 * description->spineScale.value_or(1));
        item.spineObject->group()->xScale *= s;
        item.spineObject->group()->yScale *= s;
        item.spineObject->group()->y = 60;
        item.group->insert(item.spineObject->group());
        item.spineObject->setAnimationByType({"death", {}}, false);
        return item;
    }
    const std::string avatar = description ? description->avatarPath.value_or("") : std::string();
    const ContentSize size = description && description->avatarSize ? *description->avatarSize : ContentSize{200, 200};
    // A missing picture is only logged; the item is still returned and keeps its place in the
    // strip.
    if (avatar.empty()) {
        engine::logLine("BattleView: result item " + object.id() + " has no picture");
    }
    ui::createImageRect({.image = avatar,
                         .width = static_cast<float>(size.width),
                         .height = static_cast<float>(size.height),
                         .group = item.group.get()});
    return item;
}

GameResultView::Item GameResultView::createResultResourceItem(const Resource& resource)
{
    Item item;
    item.group = std::make_shared<engine::Group>();
    const ResourceType* type = resource._resourceType;
    // A resource without a type or price view gets an empty icon name, but its amount is still
    // shown.
    const std::string icon = type && type->priceView ? type->priceView->icon : std::string();
    ui::createImageRect(
        {.image = gameui::interfaceImage(icon), .width = 150, .height = 150, .group = item.group.get(), .y = -60});
    ui::createText({.text = engine::asString(resource.getValue()),
                    .y = 90,
                    .size = 50,
                    .font = pFont.titleFont,
                    .color = pColor.red,
                    .group = item.group.get()});
    return item;
}

GameResultView::Item GameResultView::createResultBuildingItem(GameObject& building)
{
    Item item;
    item.group = std::make_shared<engine::Group>();
    auto* live = dynamic_cast<GameBuilding*>(&building);
    const std::string avatar = live ? live->avatarPath() : std::string();
    ui::createImageRect({.image = avatar, .width = 250, .height = 250, .group = item.group.get(), .y = -60});
    // A building above its first generation is shown as losing one generation, not as lost.
    // Generation 3 reads "-1" and the localized word, while generation 1, or an object that is not
    // a GameBuilding, reads "- " and its name.
    const bool fallsBack = live && live->generation() > 1;
    const std::string text = fallsBack ? "-1 " + LOC("generation") : "- " + building.name();
    ui::createText(
        {.text = text, .y = 120, .size = 50, .font = pFont.titleFont, .color = pColor.red, .group = item.group.get()});
    return item;
}

// Items shown as pictures have no skeleton and are skipped. With release the pointer is cleared
// too, so a later call passes over the item; release has no effect when turning on.
void GameResultView::enableSpineAnimations(bool on, bool release)
{
    for (Item& item : viewItems) {
        if (!item.spineObject) {
            continue;
        }
        if (on) {
            item.spineObject->addEventListeners();
            continue;
        }
        item.spineObject->clearTracks();
        item.spineObject->removeEventListeners();
        if (release) {
            item.spineObject->group()->removeSelf();
            item.spineObject.reset();
        }
    }
}

void GameResultView::close()
{
    // The skeletons are stopped before their window goes. They stay in viewItems until the
    // destructor releases them.
    enableSpineAnimations(false);
    if (window) {
        window->removeSelf();
    }
}
