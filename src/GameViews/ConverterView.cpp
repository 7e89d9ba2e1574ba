/*
 * Runs the house window: a scrolling column of entries, and beside it whatever the tapped entry
 * calls for, be it the converter panel, a living member's features and missions, or the house
 * upgrade page. create builds the window and its containers, showObjects fills the column from the
 * model, and tapEntry clears the former detail before showing another. An improvement rebuilds the
 * column, so indices into crewEntries_ hold only until the next showObjects. Tutorial steps lie
 * over this as a mask whose keys lead to the same methods as taps, and closeScreen runs its course
 * once.
 */
#include "GameViews/ConverterView.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/ConverterView/ConverterPanel.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>

#include <cmath>

using namespace houselayout;

namespace {

constexpr const char* kEmbryoPicture = "GameResources/units/embrion_person@2x.png";
// Length of a full mission bar; the filled part is a share of it.
constexpr float kBarLength = 200;

void logDesign(const char* eventId)
{
    GameModel* game = GameModel::existing();
    if (game && game->analytics) {
        game->analytics->logGA({"design", Record{{"eventId", eventId}}});
    }
}

// A non-null result means a tutorial is active right now, which is how tutorialActive uses it. The
// model owns the manager, so the pointer is for immediate use and not for keeping.
ManagerTutorial* runningTutorial()
{
    GameModel* game = GameModel::existing();
    return game && game->tutorial && game->tutorial->isActive() ? game->tutorial.get() : nullptr;
}

template <class T> std::optional<T> objectParam(const gameui::SceneParams& params, const char* key)
{
    const auto found = params.objects.find(key);
    if (found == params.objects.end()) {
        return std::nullopt;
    }
    // any_cast converts nothing: a value stored under the key as another type, even a related
    // pointer type, is treated like a missing one.
    if (const auto* value = std::any_cast<T>(&found->second)) {
        return *value;
    }
    return std::nullopt;
}

// A skeleton playing its animation, stopped by whoever keeps it.
SkeletonObjectPtr addFigure(engine::Group* group, GameObject& unit, double scale, float x, float y,
                            const std::string& animation, bool loop)
{
    // The event listeners are left to the caller, as crew figures get theirs only after the whole
    // column has been built.
    SkeletonObjectPtr spine = gameui::placeObjectSkeleton(group, unit, scale, x, y);
    if (!spine) {
        return nullptr;
    }
    spine->setAnimationByType({animation, std::nullopt}, loop);
    return spine;
}

void stopSkeleton(const SkeletonObjectPtr& spine)
{
    // Null is accepted because an entry whose figure could not be made still has its place in the
    // column.
    if (spine) {
        spine->clearTracks();
        spine->removeEventListeners();
    }
}

} // namespace

// x and y are the middle of the frame: callers pass the centre of the area they want to enclose.
std::shared_ptr<engine::RoundedRect> houselayout::addFrame(engine::Group* group, float x, float y, float w, float h)
{
    auto frame = engine::newRoundedRect(group, x, y, w, h, 14);
    const engine::Color fill = ui::toColor(pColor.shadow);
    const engine::Color stroke = ui::toColor(pColor.main);
    frame->setFillColor(fill.r, fill.g, fill.b, 0.35f);
    frame->setStrokeColor(stroke.r, stroke.g, stroke.b, 0.6f);
    frame->strokeWidth = 2;
    return frame;
}

engine::Group* ConverterView::content() const
{
    // Falls back to the screen's own group as long as there is no window.
    return window_ ? window_->content.get() : view.get();
}

bool ConverterView::tutorialActive() const
{
    return runningTutorial() != nullptr;
}

void ConverterView::create(const gameui::OverlayOptions& options)
{
    const gameui::SceneParams& params = options.params;
    model_ = std::make_unique<ConverterViewModel>(params);
    nextViewCallBack_ = params.nextViewCallBack;
    parentView_ = params.parentView;
    // A callback taking the whole action goes before a plain one, which is wrapped to receive the
    // action as a record.
    if (auto callback = objectParam<gameui::ConfirmationCallback>(params, "buttonCallback")) {
        buttonCallback_ = std::move(*callback);
    } else if (params.buttonCallback) {
        // The closure gets a copy of its own because options is only a reference, and the button
        // may be pressed long after create has returned.
        auto plain = params.buttonCallback;
        buttonCallback_ = [plain](const gameui::ConfirmationAction& action) { plain(action.record()); };
    }
    startObject_ = objectParam<GameObjectPtr>(params, "object");
    if (const Record* option = engine::findField(params.record, "componentOptionName"); option && option->is_string()) {
        componentOptionName_ = option->get<std::string>();
    }

    gameui::createFade({view.get(), pColor.fade})->show();
    gameui::WindowParams frame;
    frame.width = kWindowW;
    frame.height = kWindowH;
    frame.x = static_cast<float>(centerX);
    frame.y = static_cast<float>(centerY);
    frame.group = view.get();
    // The window stays hidden while its content is built and appears through show at the end.
    frame.hide = true;
    frame.onclose = [this] { onCloseTapped(); };
    window_ = gameui::createDefaultWindow(frame);
    window_->name = "houseWindow";
    window_->closeBtn->name = "houseClose";

    engine::Group* area = content();
    ui::createText({.text = ui::upper(LOC("t.h.crew")),
                    .x = kCrewX,
                    .y = kTop + 38,
                    .size = 30,
                    .font = pFont.titleFont,
                    .color = pColor.green,
                    .group = area})
        ->name = "houseCrewTitle";
    // The frame is 12 larger than the list both ways, which leaves a margin of 6 on each side.
    addFrame(area, kCrewX, (kListTop + kListBottom) / 2, kCrewW + 12, kListH + 12);
    crewList_ = engine::newScrollView(area, kCrewX, (kListTop + kListBottom) / 2, kCrewW, kListH);
    crewList_->horizontalScrollDisabled = true;
    crewList_->name = "houseCrewList";

    implantsFrame_ = addFrame(area, kSideX, (kListTop + kListBottom) / 2, kSideW + 12, kListH + 12);
    implantsFrame_->isVisible = false;
    implantsTitle_ = ui::createText({.text = ui::upper(LOC("t.implants")),
                                     .x = kSideX,
                                     .y = kTop + 38,
                                     .size = 26,
                                     .font = pFont.titleFont,
                                     .color = pColor.green,
                                     .group = area});
    implantsTitle_->name = "houseImplantsTitle";
    implantsTitle_->isVisible = false;
    implantsList_ = engine::newScrollView(area, kSideX, (kListTop + kListBottom) / 2, kSideW, kListH);
    implantsList_->horizontalScrollDisabled = true;
    implantsList_->name = "houseImplantsList";

    // showObjects, called further down, uses the panel and both groups without testing them for
    // null, so all three have to be made before it.
    converterView = std::make_shared<ConverterPanel>(*this);
    converterView->name = "converterView";
    area->insert(converterView);
    features_ = engine::newGroup(area);
    missions_ = engine::newGroup(area);

    model_->converterModelShowProgress = [this](ConverterProgress& progress) {
        if (converterView) {
            converterView->showProgress(progress);
        }
    };
    // a house unit never has a finished job waiting: nothing to confirm
    model_->converterModelShowCheckButton = [](const std::shared_ptr<GameEvent>&) {};

    showObjects();
    // The first dead member is opened without a tap. Its entry is brought to the top by moving the
    // content up by the rows before it: index 2 scrolls to -2 * kEntryH.
    for (size_t i = 0; i < crewEntries_.size(); ++i) {
        if (ConverterViewModel::objectIsDead(crewEntries_[i].item)) {
            tapEntry(i);
            crewList_->scrollToPosition(0, -kEntryH * static_cast<float>(i));
            break;
        }
    }

    // The fade ends later, when the screen may already be gone or closing, so the callback holds
    // it weakly and tests both.
    std::weak_ptr<gameui::ScreenBase> weak = screenSelf();
    window_->show({.animate = "fade", .onComplete = [weak] {
                       auto self = std::dynamic_pointer_cast<ConverterView>(weak.lock());
                       if (!self || self->closing_) {
                           return;
                       }
                       // Two tests, because the parameter may be missing altogether or be present
                       // with a null object.
                       if (self->startObject_ && *self->startObject_) {
                           self->converterView->setContainer(*self->startObject_);
                       }
                       if (self->componentOptionName_) {
                           for (size_t i = 0; i < self->tiles_.size(); ++i) {
                               const ImplantTile& tile = self->tiles_[i];
                               // A tile with nothing on offer is passed over even when its name
                               // matches. The first match ends the callback, so the tutorial step
                               // below is then not shown.
                               if (tile.offer.count > 0 && tile.offer.feature.name() == *self->componentOptionName_) {
                                   self->tapTile(i);
                                   return;
                               }
                           }
                       }
                       ManagerTutorial* tutorial = runningTutorial();
                       if (tutorial && tutorial->currentId == "c_5") {
                           if (const std::optional<TutorialStep> step = tutorial->getCurrent()) {
                               // The scrolling comes before the step, because the mask's holes are
                               // tied to the entries' buttons and should find them in their final
                               // place.
                               self->crewList_->scrollToPosition(0, self->crewList_->minY());
                               self->showTutorialStep(*step);
                           }
                       }
                   }});
}

void ConverterView::configurePanels()
{
    window = window_;
    configurePanelsAs(kPath);
}

void ConverterView::ondestroy(const Record&)
{
    // Ends whatever could still act on the window: timers, the mask and the playing skeletons.
    // closeScreen leaves the skeletons to this method.
    timers_.cancelAll();
    closeTutorialMask();
    stopCrewSkeletons();
    removeUpgradePage();
    if (converterView) {
        converterView->setContainer(nullptr);
        converterView->stopSkeletons();
    }
}

// ---- the crew column

void ConverterView::stopCrewSkeletons()
{
    for (CrewEntry& entry : crewEntries_) {
        stopSkeleton(entry.spine);
    }
}

void ConverterView::showObjects()
{
    // This has to come before crewEntries_ is cleared, since the entries are what the old
    // skeletons are reached by.
    stopCrewSkeletons();
    removeUpgradePage();
    converterView->setContainer(nullptr);
    clearDetail();

    // The position is read before the content is removed, so that a rebuild leaves the player
    // where they were; only the first build starts at the top.
    const engine::Point scrolled = crewList_->getContentPosition();
    crewList_->content().removeAll();
    crewEntries_.clear();
    const std::vector<HouseListSection> sections = model_->objects();
    // The index runs on across the sections, so it is at once the row in the column and the place
    // in crewEntries_.
    size_t index = 0;
    for (const HouseListSection& section : sections) {
        for (const HouseListItem& item : section.array) {
            buildCrewEntry(item, index++);
        }
    }
    crewList_->scrollHeight = kEntryH * static_cast<float>(index);
    crewList_->scrollToPosition(0, crewBuilt_ ? scrolled.y : 0);
    crewBuilt_ = true;
    // Listeners are added in a pass of their own, after the column's height and position are
    // settled.
    for (CrewEntry& entry : crewEntries_) {
        if (entry.spine) {
            entry.spine->addEventListeners();
        }
    }
}

// Appends exactly one entry per call, even for an item with neither unit nor figure. The tap
// handler captures the index, so a skipped entry would make the later buttons open the wrong item.
void ConverterView::buildCrewEntry(const HouseListItem& item, size_t index)
{
    CrewEntry entry;
    entry.item = item;
    engine::Group* list = &crewList_->content();
    // The middle of the row: index 0 lies half a row down, index 2 two and a half.
    const float y = kEntryH * static_cast<float>(index) + kEntryH / 2;
    ui::ButtonParams box;
    // The button brings only the tap area; frame, light, figure and caption go into its
    // drawContent and so move with it.
    box.image_default = ui::kNullImage;
    box.width = kCrewW - 10;
    box.height = kEntryH - 10;
    box.x = kCrewW / 2;
    box.y = y;
    box.group = list;
    box.onpress = [this, index](ui::Button*) { tapEntry(index); };
    entry.button = ui::createButton(box);
    entry.button->name = "houseEntry_" + std::to_string(index + 1);
    engine::Group* inside = entry.button->drawContent.get();
    auto frame = engine::newRoundedRect(inside, 0, 0, kCrewW - 14, kEntryH - 14, 12);
    const engine::Color stroke = ui::toColor(pColor.main);
    frame->setFillColor(0, 0, 0, 0);
    frame->setStrokeColor(stroke.r, stroke.g, stroke.b, 0.5f);
    frame->strokeWidth = 2;
    entry.light = engine::newRect(inside, 0, 0, kCrewW - 18, kEntryH - 18);
    const engine::Color lit = ui::toColor(pColor.bselect);
    entry.light->setFillColor(lit.r, lit.g, lit.b, 0.45f);
    // Dark until selectEntryOf picks this entry.
    entry.light->isVisible = false;
    entry.light->name = "houseEntryLight_" + std::to_string(index + 1);

    std::string caption;
    if (item.houseimprove) {
        caption = LOC("embrion");
        auto picture = ui::createImageRect(
            {.image = kEmbryoPicture, .width = 70, .height = 130, .group = inside, .x = 0, .y = 18});
        picture->setFillColor(0.55f, 0.55f, 0.55f, 1);
    } else if (item.unit) {
        caption = item.unit->name();
        const Record look = item.unit->spineData();
        const double scale = engine::getNumber(look, "spineConfVScale", 0.2);
        const float lower = static_cast<float>(engine::getNumber(look, "spineConfOffsetY", 0));
        // loop also serves as the sign of a body below: an animation that plays only once belongs
        // to a unit lying down.
        const auto [animation, loop] = ConverterViewModel::animationForObject(item.unit);
        // a body lies across the box, its head to the right: it is drawn higher and to the left
        const float feet = loop ? kEntryH / 2 - 14 : kEntryH / 2 - 60;
        entry.spine = addFigure(inside, *item.unit, scale, loop ? 0 : -30, feet + lower, animation, loop);
        // Without a skeleton the unit's avatar stands in at 70 percent of its size, so the default
        // 70 by 130 is drawn 49 by 91.
        if (!entry.spine) {
            const ConverterViewParams params = item.unit->converterViewParams();
            const ContentSize size = params.avatarConvertSize.value_or(ContentSize{70, 130});
            ui::createImageRect({.image = params.avatarPath.value_or(kEmbryoPicture),
                                 .width = static_cast<float>(size.width * 0.7),
                                 .height = static_cast<float>(size.height * 0.7),
                                 .group = inside,
                                 .x = 0,
                                 .y = 18});
        }
    }
    entry.caption = ui::createText({.text = caption,
                                    .x = 0,
                                    .y = -kEntryH / 2 + 30,
                                    .size = 22,
                                    .font = pFont.titleFont,
                                    .color = pColor.main,
                                    .group = inside});
    crewEntries_.push_back(std::move(entry));
}

void ConverterView::selectEntryOf(const GameObjectPtr& unit, bool upgradeEntry)
{
    for (CrewEntry& entry : crewEntries_) {
        // With upgradeEntry set, the unit is not looked at. The test of unit itself keeps a null
        // argument from matching the entries that have no unit, so passing null without the flag
        // puts out every light.
        entry.selected = upgradeEntry ? entry.item.houseimprove : (unit && entry.item.unit == unit);
        entry.light->isVisible = entry.selected;
        entry.caption->setTextColor(entry.selected ? pColor.green : pColor.main);
    }
}

void ConverterView::clearDetail()
{
    // Only the children go; the two groups stay in the window and are filled again by showFeatures
    // and setMissions.
    features_->removeAll();
    missions_->removeAll();
}

void ConverterView::tapEntry(size_t index)
{
    // Tutorial steps and the opening code call this as well as the buttons, so the index is
    // checked here; a tap while the screen closes does nothing.
    if (index >= crewEntries_.size() || closing_) {
        return;
    }
    // A copy and not a reference, so the item stays valid even if a call below should rebuild
    // crewEntries_.
    const HouseListItem item = crewEntries_[index].item;
    removeUpgradePage();
    putReagentToBack();
    if (item.houseimprove) {
        // The panel is emptied first, because the upgrade page takes the place of the converter's
        // content.
        converterView->setContainer(nullptr);
        selectEntryOf(nullptr, true);
        clearDetail();
        showUpgradePage();
    } else if (item.unit && item.unit->unitType() && item.unit->unitType()->name == "embrions") {
        converterView->setContainer(item.unit);
        clearDetail();
    } else if (ConverterViewModel::objectIsDead(item)) {
        converterView->setContainer(item.unit, true);
        clearDetail();
    } else if (item.unit) {
        // A living member has nothing to convert: the panel is emptied, and features and missions
        // fill the space instead.
        converterView->setContainer(nullptr);
        selectEntryOf(item.unit);
        missions_->removeAll();
        model_->finishView();
        // The order matters: showFeatures hands the unit to the model, while setMissions takes no
        // argument and relies on what the model holds.
        showFeatures(item.unit);
        setMissions();
    }
}

// Finds the entry by the same object or by the same custom name. The name lets a unit that took an
// embryo's place in the list still be found after a conversion. An empty name matches nothing, and
// without a match the selection stays as it is.
void ConverterView::selectUnitEntry(const GameObjectPtr& unit, const std::string& name)
{
    for (size_t i = 0; i < crewEntries_.size(); ++i) {
        const GameObjectPtr& listed = crewEntries_[i].item.unit;
        if (!listed) {
            continue;
        }
        const Record* listedName = engine::findField(listed->customParams(), "name");
        if (listed == unit || (!name.empty() && listedName && engine::asString(*listedName) == name)) {
            tapEntry(i);
            crewList_->scrollToPosition(0, -kEntryH * static_cast<float>(i));
            return;
        }
    }
}

// ---- a living crew member

void ConverterView::showFeatures(const GameObjectPtr& unit)
{
    features_->removeAll();
    const std::vector<InfoOption> options = model_->personalsItemsView_2(unit);
    // Each tile takes a quarter of the list's height, so the frame has room for four options.
    const float tileH = kListH / 4;
    addFrame(features_.get(), kSideX, (kListTop + kListBottom) / 2, kSideW + 12, kListH + 12);
    for (size_t i = 0; i < options.size(); ++i) {
        const InfoOption& option = options[i];
        const float y = kListTop + tileH * static_cast<float>(i) + tileH / 2;
        auto tile = engine::newGroup(features_.get());
        tile->name = "houseFeature_" + std::to_string(i + 1);
        tile->x = kSideX;
        tile->y = y;
        ui::createImageRect({.image = "GameResources/interface/w-b-c@2x.png",
                             .width = kSideW - 10,
                             .height = tileH - 12,
                             .group = tile.get(),
                             .alpha = 0.5f});
        ui::createText({.text = ui::upper(option.currentOptionName()),
                        .x = 0,
                        .y = -tileH / 2 + 26,
                        .size = 20,
                        .color = pColor.main,
                        .group = tile.get()});
        ui::createImageRect({.image = "GameResources/interface/" + option.optionIconParams().icon + "@2x.png",
                             .width = 48,
                             .height = 48,
                             .group = tile.get(),
                             .x = -50,
                             .y = 20});
        // The value may be a number or text; numbers go through numberToText, and the rest is
        // turned to text by asString.
        const Record value = option.currentOptionValue();
        ui::createText(
            {.text = ui::upper(value.is_number() ? engine::numberToText(value.get<double>()) : engine::asString(value)),
             .x = 30,
             .y = 20,
             .size = 44,
             .font = pFont.titleFont,
             .color = pColor.main,
             .group = tile.get()})
            ->name = "houseFeatureValue_" + std::to_string(i + 1);
    }
}

void ConverterView::setMissions()
{
    missions_->removeAll();
    const CrewMissionsInfo info = model_->personalsMissions();
    engine::Group* panel = missions_.get();
    addFrame(panel, kPanelX, (kListTop + kListBottom) / 2, kPanelW, kListH + 12);
    const float headY = kListTop + 45;
    const std::string rankKey = "ranks." + info.rankData.rank.name();
    ui::createText({.text = ui::upper(LOC(rankKey)),
                    .x = kPanelX - kPanelW / 2 + 30,
                    .y = headY,
                    .size = 40,
                    .font = pFont.titleFont,
                    .color = pColor.green,
                    .align = {0, 0.5f},
                    .group = panel})
        ->name = "houseRank";
    // A rank without a maxMedals value shows 0 as the number still given for the next one.
    const double toNext = info.rankData.maxMedals ? engine::asNumber(info.rankData.maxMedals->getValue()) : 0;
    ui::createText({.text = LOC("medals") + ": " +
                            engine::numberToText(engine::asNumber(info.rankData.rank.getValue())) + "\n" +
                            LOC("toNext") + ": " + engine::numberToText(toNext),
                    .x = kPanelX + 40,
                    .y = headY,
                    .size = 22,
                    .color = pColor.main,
                    .align = {0, 0.5f},
                    .width = 280,
                    .group = panel})
        ->name = "houseMedals";
    const float listTop = headY + 50;
    auto list = engine::newScrollView(panel, kPanelX, (listTop + kListBottom) / 2, kPanelW - 20, kListBottom - listTop);
    list->horizontalScrollDisabled = true;
    list->name = "houseMissions";
    const float rowH = 96;
    const engine::Color green = ui::toColor(pColor.green);
    for (size_t i = 0; i < info.missions.size(); ++i) {
        const MissionProgress& mission = info.missions[i];
        auto row = engine::newGroup(&list->content());
        row->name = "houseMission_" + std::to_string(i + 1);
        row->y = rowH * static_cast<float>(i);
        const float left = 20;
        // Stars start at level 2, so a mission at level 1 shows none lit. With maxLevel 4 there
        // are three stars, and at currentLevel 3 the first two are bright and the last is faint.
        for (int64_t level = 2; level <= mission.maxLevel; ++level) {
            auto star = ui::createImageRect({.image = "GameResources/interface/buttons/ach-star@2x.png",
                                             .width = 30,
                                             .height = 30,
                                             .group = row.get(),
                                             .x = left + 16 + 32 * static_cast<float>(level - 2),
                                             .y = 26,
                                             .alpha = level <= mission.currentLevel ? 1.0f : 0.25f});
            star->name = "houseStar_" + std::to_string(i + 1) + "_" + std::to_string(level);
        }
        ui::createText({.text = mission.mission.title(),
                        .x = left + 200,
                        .y = 26,
                        .size = 22,
                        .color = pColor.green,
                        .align = {0, 0.5f},
                        .group = row.get()});
        // Rounded down, so a part of a step counts neither in the number nor in the bar.
        const double count = std::floor(engine::asNumber(mission.mission.getValue()));
        const double from = engine::asNumber(mission.from.getValue());
        const double to = engine::asNumber(mission.to.getValue());
        const float barX = left + 110, barY = 66;
        auto back = engine::newRect(row.get(), barX + kBarLength / 2, barY, kBarLength, 16);
        back->setFillColor(green.r, green.g, green.b, 0.25f);
        back->name = "houseMissionBar_" + std::to_string(i + 1);
        // Equal ends would divide by zero; the bar then shows only its pale background.
        if (to != from) {
            // The share counts from the current level's start, not from zero: 15 between 10 and 30
            // is 0.25, a length of 50 out of 200. The clamp keeps a count outside the two ends
            // from drawing beyond the bar.
            const float length = static_cast<float>(std::clamp((count - from) / (to - from), 0.0, 1.0) * kBarLength);
            if (length > 0) {
                // A rectangle is placed by its middle, so half the length is added to keep the
                // left edge at barX: a length of 50 is centred at barX + 25.
                auto fill = engine::newRect(row.get(), barX + length / 2, barY, length, 16);
                fill->setFillColor(green.r, green.g, green.b, 1);
                fill->name = "houseMissionFill_" + std::to_string(i + 1);
            }
        }
        ui::createText({.text = engine::numberToText(count),
                        .x = barX - 10,
                        .y = barY,
                        .size = 20,
                        .color = pColor.main,
                        .align = {1, 0.5f},
                        .group = row.get()});
        ui::createText({.text = engine::numberToText(to),
                        .x = barX + kBarLength + 10,
                        .y = barY,
                        .size = 20,
                        .color = pColor.main,
                        .align = {0, 0.5f},
                        .group = row.get()});
    }
    // The content's height has to be told to the list, as the rows are placed by hand; no missions
    // give a height of 0.
    list->scrollHeight = rowH * static_cast<float>(info.missions.size());
}

// ---- the house upgrade

void ConverterView::removeUpgradePage()
{
    // The skeletons are stopped before the page that shows them is removed. Calling this without a
    // page does nothing, so showObjects, tapEntry and showUpgradePage need no test of their own.
    for (const SkeletonObjectPtr& spine : upgradeSpines_) {
        stopSkeleton(spine);
    }
    upgradeSpines_.clear();
    if (upgradePage_) {
        upgradePage_->removeSelf();
        upgradePage_.reset();
        // The button goes together with its page; showTutorialStep relies on that when it tests
        // only the page.
        upgradeButton_.reset();
    }
}

namespace {

// Looks the next level up in the catalogue without touching the given house. The page and
// upgradeHouse each ask for themselves, and both take nullptr as nothing to improve to.
GameObjectPtr nextLevelHouse(const GameObjectPtr& house)
{
    GameModel* game = GameModel::existing();
    const auto* building = dynamic_cast<const GameBuilding*>(house.get());
    if (!building || !building->nextLevel() || !building->unitType() || !game || !game->objects) {
        return nullptr;
    }
    const std::vector<GameObjectPtr> built = game->objects->gameBuildings(
        {Record::array({Record{{"id", *building->nextLevel()}}}), building->unitType()->name});
    return built.empty() ? nullptr : built.front();
}

void addHouseInfo(engine::Group* page, GameBuilding& house, float x, float y, bool next)
{
    // A house without default features gets no box at all, not even an empty frame.
    const Record* features = house.defaultFeatures();
    if (!features) {
        return;
    }
    addFrame(page, x, y, 330, 120);
    const std::string generation = engine::numberToText(house.generation());
    ui::createText({.text = generation + " " + LOC("gen"),
                    .x = x,
                    .y = y - 38,
                    .size = 28,
                    .font = pFont.titleFont,
                    .color = pColor.main,
                    .group = page});
    ui::TextObjectPtr rooms = ui::createText({.text = LOC("roomercount") + " ",
                                              .x = x - 140,
                                              .y = y - 2,
                                              .size = 22,
                                              .color = pColor.main,
                                              .align = {0, 0.5f},
                                              .group = page});
    // The number shown after the caption is the generation itself, not a value from the features.
    // It is placed by the caption's measured width, because translations differ in length.
    ui::createText({.text = generation,
                    .x = rooms->x + rooms->textObject->width + 4,
                    .y = y - 2,
                    .size = 22,
                    .color = next ? pColor.green : pColor.main,
                    .align = {0, 0.5f},
                    .group = page});
    const Record* capacity = engine::findField(*features, "capacity");
    if (!capacity || !capacity->is_object()) {
        return;
    }
    // The amounts are gathered as numbers first, because sortFeatures decides the order in which
    // they are drawn.
    std::map<std::string, double> values;
    for (const auto& [key, value] : capacity->items()) {
        values[key] = engine::asNumber(value);
    }
    ui::TextObjectPtr line = ui::createText({.text = LOC("features.capacity") + ": ",
                                             .x = x - 140,
                                             .y = y + 34,
                                             .size = 22,
                                             .color = pColor.main,
                                             .align = {0, 0.5f},
                                             .group = page});
    // at is the running left edge of the line: each amount and icon is placed there and then
    // pushes it on.
    float at = line->x + line->textObject->width + 4;
    for (const auto& entry : gameui::sortFeatures(values)) {
        ui::TextObjectPtr amount = ui::createText({.text = engine::numberToText(entry.value),
                                                   .x = at,
                                                   .y = y + 34,
                                                   .size = 22,
                                                   .color = next ? pColor.green : pColor.main,
                                                   .align = {0, 0.5f},
                                                   .group = page});
        at += amount->textObject->width + 4;
        ui::createImageRect({.image = "GameResources/interface/price-" + entry.key + "@2x.png",
                             .width = 26,
                             .height = 26,
                             .group = page,
                             .x = at + 13,
                             .y = y + 34});
        // The icon is 26 wide and begins at this edge, so a step of 32 leaves 6 before the next
        // amount.
        at += 32;
    }
}

} // namespace

void ConverterView::showUpgradePage()
{
    removeUpgradePage();
    const GameObjectPtr next = model_->hasNextLevel() ? nextLevelHouse(model_->_house) : nullptr;
    auto* current = dynamic_cast<GameBuilding*>(model_->_house.get());
    auto* nextBuilding = dynamic_cast<GameBuilding*>(next.get());
    // Tested before anything is created, so a house at its last level leaves the detail empty
    // instead of showing half a page.
    if (!current || !nextBuilding) {
        return;
    }
    upgradePage_ = engine::newGroup(content());
    upgradePage_->name = "houseUpgradePage";
    engine::Group* page = upgradePage_.get();
    addFrame(page, kPageX, (kListTop + kListBottom) / 2, kPageW, kListH + 12);
    ui::createText({.text = ui::upper(nextBuilding->name({.full = true})),
                    .x = kPageX,
                    .y = kListTop + 40,
                    .size = 40,
                    .font = pFont.titleFont,
                    .color = pColor.main,
                    .group = page})
        ->name = "houseUpgradeTitle";
    const float houseY = -30, leftX = kPageX - 230, rightX = kPageX + 230;
    // Both houses are scaled by the same rule, 0.4 of their own battle scale, or 0.4 outright when
    // the record gives none.
    for (const auto& [building, x] : {std::pair{current, leftX}, std::pair{nextBuilding, rightX}}) {
        const Record look = building->spineData();
        if (SkeletonObjectPtr spine = addFigure(page, *building, engine::getNumber(look, "spineBattleScale", 1) * 0.4,
                                                x, houseY + 100, "idle", true)) {
            spine->addEventListeners();
            // Kept so that removeUpgradePage can stop the figure; a null figure never gets into
            // the list.
            upgradeSpines_.push_back(spine);
        }
    }
    ui::createImageRect({.image = "GameResources/interface/update-arrow@2x.png",
                         .width = 90,
                         .height = 60,
                         .group = page,
                         .x = kPageX,
                         .y = houseY});
    addHouseInfo(page, *current, leftX, 140, false);
    addHouseInfo(page, *nextBuilding, rightX, 140, true);

    // The button takes a plain list, so the resource names that key the map are dropped.
    std::vector<Resource> price;
    for (const auto& [name, amount] : current->nextLevelPrice()) {
        price.push_back(amount);
    }
    gameui::PriceButtonParams button;
    button.w = 520;
    button.h = 104;
    button.button.group = page;
    button.button.x = kPageX;
    button.button.y = kUpgradeY;
    button.button.caption = {.text = LOC("button.improve")};
    button.button.iconParams = gameui::IconParams{.icon = "icon-update"};
    button.priceData = price;
    // A tap on the button pays; the tutorial's step calls the same method with false and gets the
    // improvement without a charge.
    button.onPress = [this](ui::Button*) { upgradeHouse(true); };
    upgradeButton_ = gameui::createPriceButton(button);
    upgradeButton_->name = "houseUpgradeButton";
}

void ConverterView::upgradeHouse(bool paid)
{
    // Holding the former house here keeps it alive after the model is given the new one, and
    // current points into it.
    const GameObjectPtr old = model_->_house;
    // The next level is looked up before any charge, so nobody pays for a house the catalogue
    // cannot build.
    const GameObjectPtr next = model_->hasNextLevel() ? nextLevelHouse(old) : nullptr;
    auto* current = dynamic_cast<GameBuilding*>(old.get());
    GameModel* game = GameModel::existing();
    if (!next || !current || !game) {
        return;
    }
    if (paid) {
        const ResourceChangeResult charged = game->incMainResources(current->nextLevelPrice());
        // A refused charge names the resource that is lacking and leaves before the callback and
        // the swap, so the house stays as it was.
        if (!charged.value) {
            postMissingResource(charged.resourceType, LOC("main.notEnoughtResource"));
            return;
        }
    }
    if (buttonCallback_) {
        // The call goes through a copy, so the function stays whole even if it leads to
        // buttonCallback_ being replaced or cleared.
        const auto callback = buttonCallback_;
        callback({.action = "improve", .nextUnit = next, .oldUnit = old});
    }
    // The new house has to be in the model before showObjects, which lists what the model holds
    // and also removes the page drawn for the old one.
    model_->_house = next;
    showObjects();
    crewList_->scrollToPosition(0, 0);
}

// ---- closing

void ConverterView::onCloseTapped()
{
    if (closing_) {
        return;
    }
    // While a tutorial is active the close button only brings up a message; the way out is then
    // the "circle_10" key, which calls closeScreen directly.
    if (tutorialActive()) {
        postResultTitle("showBattleResult", LOC("tut_8"));
        return;
    }
    closeScreen(false);
}

void ConverterView::closeScreen(bool fromTutorial)
{
    if (closing_) {
        return;
    }
    // Set before any outside code runs, so a call coming back from the parent or the handler ends
    // at the test above.
    closing_ = true;
    // The handler or close may drop the last other reference to this screen; this one keeps it
    // alive to the end of the method.
    const auto keep = shared_from_this();
    timers_.cancelAll();
    closeTutorialMask();
    if (const std::shared_ptr<gameui::ScreenBase> parent = parentView_.lock()) {
        parent->configurePanels();
    }
    if (nextViewCallBack_) {
        gameui::ViewResult result;
        result.fromView = kPath;
        result.params = Record{{"needUpdate", model_->_didUsedConverter}};
        if (fromTutorial) {
            result.fromViewIsModal = true;
        }
        // The handler is taken out of the member before it runs, so it cannot be called twice. The
        // explicit nullptr is needed because a moved-from std::function is not sure to be empty.
        const auto handler = std::move(nextViewCallBack_);
        nextViewCallBack_ = nullptr;
        handler(result);
    }
    model_->finishView();
    if (window_) {
        window_->closeWindow();
    }
    close();
}

// ---- the tutorial

void ConverterView::closeTutorialMask()
{
    if (tutorialMask) {
        // The member is emptied before the mask closes, so if closing leads back here the second
        // call finds nothing to do.
        const gameui::ManualScreenPtr mask = std::move(tutorialMask);
        mask->closeManualScreen();
    }
}

// Tells the manager that the keyed target was used and returns the step that follows, if there is
// one. Unlike runningTutorial, it does not ask whether the tutorial is active; onTutorialKey has
// done so before.
std::optional<TutorialStep> ConverterView::tutorialReport(const std::string& key)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->tutorial) {
        return std::nullopt;
    }
    return game->tutorial->gotCallback({key}).tutorial;
}

void ConverterView::showTutorialStep(const TutorialStep& step, bool transparent,
                                     std::function<void(const std::string&)> callback, std::function<void()> onHand)
{
    // One mask at a time: the former one goes before its successor is set up.
    closeTutorialMask();
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(step);
    params.group = view.get();
    // only the filled slots' step may let taps through, when the script asks for it
    params.grouptransparentscreen = transparent && params.grouptransparentscreen;
    std::weak_ptr<gameui::ScreenBase> weak = screenSelf();
    // The function sits behind a shared pointer so that the running callback can hold on to it
    // while the mask that stores the callback is destroyed.
    auto held = std::make_shared<std::function<void(const std::string&)>>(std::move(callback));
    // the mask (and the tap area calling this) may go while the callback runs: it runs from its own copy
    params.callback = [weak, held](const std::string& key) {
        const auto keep = held;
        const std::string tapped = key;
        auto self = std::dynamic_pointer_cast<ConverterView>(weak.lock());
        if (!self) {
            return;
        }
        // An empty function means the caller gave none, and the key goes to onTutorialKey. A
        // caller that wants taps ignored has to pass a function that does nothing.
        if (*keep) {
            (*keep)(tapped);
        } else {
            self->onTutorialKey(tapped);
        }
    };
    if (onHand) {
        params.onComplete = [weak, onHand] {
            if (weak.lock()) {
                onHand();
            }
        };
    }
    // each hole lies on what it asks for, wherever the window laid it out
    auto target = [&params](const char* key, const engine::DisplayObjectPtr& object) {
        // A target is set only for an object that exists, so a null pointer never enters the
        // params.
        if (object) {
            params.targets[key] = object;
        }
    };
    // This hole lies on the fourth entry, the same index 3 that onTutorialKey taps for "rect_5";
    // the two have to be changed together.
    if (crewEntries_.size() >= 4) {
        target("rect_5", crewEntries_[3].button);
    }
    if (!crewEntries_.empty()) {
        target("rect_7", crewEntries_[0].button);
    }
    if (upgradePage_) {
        target("rect_6", upgradeButton_);
    }
    target("rect_8", implantsList_);
    if (converterView && converterView->actionButton()) {
        target("rect_9", converterView->actionButton());
    }
    if (window_) {
        target("circle_10", window_->closeBtn);
    }
    tutorialMask = gameui::addManualScreen(params);
}

// The "rect" branches close the mask, do what the tap stands for, and only then report the key.
// The order matters because showTutorialStep ties its holes to objects that exist at that moment:
// after "rect_5" the upgrade button is there only if the entry has been tapped first.
void ConverterView::onTutorialKey(const std::string& key)
{
    if (closing_ || !tutorialActive()) {
        // A key arriving after the tutorial has ended or while the screen closes is dropped
        // without a report.
        return;
    }
    if (key == "rect_5") {
        closeTutorialMask();
        if (crewEntries_.size() >= 4) {
            tapEntry(3);
        }
        if (const std::optional<TutorialStep> next = tutorialReport("rect_5")) {
            showTutorialStep(*next);
        }
    } else if (key == "rect_6") {
        logDesign("tutor:step3");
        closeTutorialMask();
        upgradeHouse(false);
        if (const std::optional<TutorialStep> next = tutorialReport("rect_6")) {
            showTutorialStep(*next);
        }
    } else if (key == "rect_7") {
        closeTutorialMask();
        if (!crewEntries_.empty()) {
            tapEntry(0);
        }
        if (const std::optional<TutorialStep> next = tutorialReport("rect_7")) {
            std::weak_ptr<gameui::ScreenBase> weak = screenSelf();
            // the implants' step only shows the way: it takes no tap and goes after its hand
            showTutorialStep(
                *next, false, [](const std::string&) {},
                [weak] {
                    auto self = std::dynamic_pointer_cast<ConverterView>(weak.lock());
                    if (!self) {
                        return;
                    }
                    // The returned step is not shown here: the manager has moved on, and
                    // tutorialSlotsFilled later asks it for its current step.
                    self->tutorialReport("rect_8");
                    // Remembers which mask the delay is meant for. If another step is shown within
                    // the second, the comparison fails and the newer mask stays.
                    std::weak_ptr<gameui::ManualScreen> shown = self->tutorialMask;
                    self->timers_.performWithDelay(1000, [weak, shown](const engine::TimerEvent&) {
                        auto again = std::dynamic_pointer_cast<ConverterView>(weak.lock());
                        if (again && again->tutorialMask && again->tutorialMask == shown.lock()) {
                            again->closeTutorialMask();
                        }
                    });
                });
        }
    } else if (key == "rect_9") {
        closeTutorialMask();
        // Object and name are taken before the conversion starts, because showObjects empties the
        // panel's container and the callback needs both afterwards to find the entry again.
        const GameObjectPtr embryo = model_->_container;
        const std::string name = embryo ? engine::getString(embryo->customParams(), "name") : std::string();
        model_->doConvert([this, embryo, name](const ConvertDone& done) {
            if (done.needUpdate) {
                // The column is rebuilt first, so that the search runs over the new entries and
                // taps a valid index.
                showObjects();
                selectUnitEntry(embryo, name);
            }
        });
        if (const std::optional<TutorialStep> next = tutorialReport("rect_9")) {
            showTutorialStep(*next);
        }
    } else if (key == "circle_10") {
        closeTutorialMask();
        // Reported before closing, and the step returned is ignored, since there will be no screen
        // to show it on. The true below marks the result as coming from a modal view.
        tutorialReport("circle_10");
        closeScreen(true);
    }
}

void ConverterView::tutorialSlotsFilled()
{
    ManagerTutorial* tutorial = runningTutorial();
    const std::optional<TutorialStep> step = tutorial ? tutorial->getCurrent() : std::nullopt;
    // The event is logged even when no tutorial is running or no step is current; only the mask
    // depends on a step.
    logDesign("tutor:step4");
    if (step) {
        // This is the one call that passes true, so taps go through the mask here if the step's
        // own setting asks for it too.
        showTutorialStep(*step, true);
    }
}
