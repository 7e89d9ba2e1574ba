/*
 * Plays a timed show that drives itself through delayed callbacks. All skeletons are loaded in
 * create; show then calls showView, which fades a title in and out and hands over to appear and
 * paradeStep. paradeStep swaps units inside bursts until the stage runs out, then advances stage_
 * and calls showView again, up to the finale. The callbacks hold the screen weakly, so the chain
 * ends once the screen is gone. Stages count from 1 and the vectors from 0, hence the stage - 1
 * lookups.
 */
#include "GameViews/VideoTempView.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "Utils/Constants.hpp"
#include "Utils/ui.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <memory>

namespace {

constexpr double kTitleFadeMs = 250;
constexpr double kTitleShownMs = 1000;
// With the random delay, a flash lasts between 80 + 30 + 80 = 190 ms and 390 ms, which also bounds
// the length of a whole burst.
constexpr double kFlashGrowMs = 80;
constexpr double kFlashPauseMs = 30;
constexpr double kFlashShrinkMs = 80;
constexpr int kFlashDelayMaxMs = 200;
// At its peak a flash is scaled by 4 to 320 units while its neighbours stand 110 apart, so the
// flashes merge into one cloud.
constexpr float kFlashSize = 80;
constexpr float kFlashStep = 110;

std::string titleImage(int stage)
{
    return "GameResources/video_n_" + std::to_string(stage) + "@2x.png";
}

} // namespace

std::weak_ptr<VideoTempView> VideoTempView::weakSelf()
{
    return std::dynamic_pointer_cast<VideoTempView>(screenSelf());
}

void VideoTempView::create(const engine::SceneEvent&)
{
    ui::createImageRect({.image = "GameResources/video_fon@2x.jpg",
                         .width = 2079,
                         .height = 1663.2f,
                         .group = view.get(),
                         .x = static_cast<float>(centerX),
                         .y = static_cast<float>(centerY)})
        ->name = "videoBackground";
    buildStages();
}

// A unit without a catalogue object or skeleton is skipped and later ones move up, so a stage can
// be shorter than its table row or even empty. Without the objects manager every stage is empty.
void VideoTempView::buildStages()
{
    GameModel& model = GameModel::instance();
    const auto& table = ManagerVideo::introStages();
    stages.assign(table.size(), {});
    for (size_t s = 0; s < table.size(); ++s) {
        for (const IntroUnit& entry : table[s]) {
            std::vector<GameObjectPtr> made;
            if (model.objects) {
                made = model.objects->gameUnits({Record::array({Record{{"id", entry.id}}}), "spacesuits"});
            }
            // (the catalogue has named a unit it lacks on the console already)
            if (made.empty()) {
                continue;
            }
            SkeletonObjectPtr spine = made.front()->loadSpineObject();
            if (!spine) {
                engine::logLine("video intro: crew unit \"" + entry.id + "\" has no skeleton; stage " +
                                std::to_string(s + 1) + " goes on without it");
                continue;
            }
            // extraScale is added after the multiplication and is not itself scaled: a
            // spineConfVScale of 1 with an extra of 0.05 gives 0.5, and a spineConfVScale of 2
            // gives 0.95.
            const double scale =
                0.45 * engine::getNumber(made.front()->spineData(), "spineConfVScale", 1) + entry.extraScale;
            // the loader may have mirrored the group already (y up in the skeleton): scale what it set
            spine->group()->xScale *= static_cast<float>(scale);
            spine->group()->yScale *= static_cast<float>(scale);
            stages[s].push_back(spine);
        }
    }
}

void VideoTempView::show(const engine::SceneEvent& event)
{
    if (event.phase == "did") {
        showView(stage_);
    }
}

// An index past the end changes nothing, which lets an empty stage pass: only its title and the
// closing wait are seen. The previous unit must be removed first, because currentUnit is
// overwritten here.
void VideoTempView::appear(int stage, size_t index)
{
    const auto& units = stages[static_cast<size_t>(stage - 1)];
    if (index >= units.size()) {
        return;
    }
    currentUnit = units[index];
    currentUnit->addEventListeners();
    const auto& shown = currentUnit->group();
    shown->x = static_cast<float>(centerX);
    shown->y = static_cast<float>(centerY) + 200;
    view->insert(shown);
    const auto& types = GameUnit::spineAnimationTypes();
    const auto idle = types.find("idle");
    currentUnit->setAnimationByType(idle != types.end() ? idle->second : SkeletonAnimationType{"idle", std::nullopt},
                                    true);
    ++appearances[static_cast<size_t>(stage - 1)];
}

// Does nothing when no unit is shown. The listeners added in appear are taken off while the unit
// and its group are still held.
void VideoTempView::removeCurrentUnit()
{
    if (currentUnit) {
        currentUnit->removeEventListeners();
        currentUnit->group()->removeSelf();
        currentUnit.reset();
    }
}

void VideoTempView::showView(int stage)
{
    const auto weak = weakSelf();
    // The last unit of stage 3 still stands here; it leaves at the burst's half-way point, when
    // the flashes cover the exchange for the final picture.
    if (stage >= kFinale) {
        burst(
            [weak] {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                self->removeCurrentUnit();
                self->finalPicture = ui::createImageRect({.image = "GameResources/video_last@2x.png",
                                                          .width = 462.5f,
                                                          .height = 501,
                                                          .group = self->view.get(),
                                                          .x = static_cast<float>(centerX),
                                                          .y = static_cast<float>(centerY)});
                self->finalPicture->name = "videoFinal";
                self->finalPicture->xScale = 0.1f;
                self->finalPicture->yScale = 0.1f;
                engine::TransitionParams grow;
                // The 462.5 by 501 picture grows from a tenth of its size to 832.5 by 901.8 units.
                grow.xScale = 1.8f;
                grow.yScale = 1.8f;
                grow.time = 200;
                transitionTo(self->finalPicture, grow);
            },
            [] {});
        return;
    }
    titlePicture = ui::createImageRect({.image = titleImage(stage),
                                        .width = 325,
                                        .height = 425,
                                        .group = view.get(),
                                        .x = static_cast<float>(centerX),
                                        .y = static_cast<float>(centerY),
                                        .alpha = 0});
    titlePicture->name = "videoTitle";
    engine::TransitionParams in;
    in.alpha = 1;
    in.time = kTitleFadeMs;
    transitionTo(titlePicture, in);
    engine::TransitionParams out;
    out.alpha = 0;
    out.time = kTitleFadeMs;
    // Both fades are queued at once on the same picture. The first runs from 0 to 250 ms, the
    // second from 1000 to 1250 ms, so they do not compete for alpha as long as the fade is shorter
    // than this delay. The first unit appears only after the second ends.
    out.delay = kTitleShownMs;
    out.onComplete = [weak, stage](engine::DisplayObject& title) {
        title.removeSelf();
        if (const auto self = weak.lock()) {
            self->titlePicture.reset();
            self->appear(stage, 0);
            self->paradeStep(stage, 0);
        }
    };
    transitionTo(titlePicture, out);
}

// Handles the time after the unit at index has appeared: either a burst brings the next unit, or
// the stage closes. It re-arms itself from the burst's end callback, so the next wait starts only
// when the flashes are gone.
void VideoTempView::paradeStep(int stage, size_t index)
{
    const auto weak = weakSelf();
    const auto& units = stages[static_cast<size_t>(stage - 1)];
    if (index + 1 < units.size()) {
        // The wait shortens with each stage: 950, 750 and 550 ms.
        performWithDelay(timers(), 1150 - 200.0 * stage, [weak, stage, index](const engine::TimerEvent&) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->burst(
                [weak, stage, index] {
                    if (const auto alive = weak.lock()) {
                        alive->removeCurrentUnit();
                        alive->appear(stage, index + 1);
                    }
                },
                [weak, stage, index] {
                    if (const auto alive = weak.lock()) {
                        alive->paradeStep(stage, index + 1);
                    }
                });
        });
        return;
    }
    const int next = stage + 1;
    // Before the finale the pause is halved and the unit is left standing, since the finale's own
    // burst removes it. After the other stages it is removed before the next title shows.
    performWithDelay(timers(), next == kFinale ? 500 : 1000, [weak, next](const engine::TimerEvent&) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->stage_ = next;
        if (next != kFinale) {
            self->removeCurrentUnit();
        }
        self->showView(next);
    });
}

void VideoTempView::burst(std::function<void()> halfWay, std::function<void()> end)
{
    ++bursts;
    auto group = engine::newGroup(view.get());
    group->name = "videoBurst";
    group->x = static_cast<float>(centerX);
    group->y = static_cast<float>(centerY) + 100;
    burstGroup = group;
    // One counter shared by all the flashes of a burst; it lives as long as their transitions hold
    // it.
    struct Progress {
        int removed = 0;
        std::function<void()> halfWay, end;
    };
    auto progress = std::make_shared<Progress>(Progress{0, std::move(halfWay), std::move(end)});
    std::weak_ptr<engine::Group> weakGroup = group;
    const auto weak = weakSelf();
    // Three rows of five, 110 units apart, less the two corners of the top row: 15 - 2 = 13. This
    // must equal kFlashes, or the end callback would run early or not at all.
    for (const float y : {0.0f, -kFlashStep, -2 * kFlashStep}) {
        for (int column = -2; column <= 2; ++column) {
            // The exact float comparison holds because both sides come from the same expression.
            if (y == -2 * kFlashStep && (column == -2 || column == 2)) {
                continue;
            }
            auto flash = ui::createImageRect({.image = "GameResources/animations/bang/b-bang3.png",
                                              .width = kFlashSize,
                                              .height = kFlashSize,
                                              .group = group.get(),
                                              .x = column * kFlashStep,
                                              .y = y,
                                              .alpha = 0});
            flash->setFillColor(1, 1, 1);
            engine::TransitionParams grow;
            grow.xScale = 4;
            grow.yScale = 4;
            grow.alpha = 1;
            grow.time = kFlashGrowMs;
            // Each flash gets its own delay, so the order in which they vanish differs from burst
            // to burst; the counter therefore asks how many are gone, not which.
            grow.delay = static_cast<double>(engine::random(0, kFlashDelayMaxMs));
            grow.onComplete = [progress, weakGroup, weak](engine::DisplayObject& grown) {
                engine::TransitionParams shrink;
                shrink.xScale = 0.4f;
                shrink.yScale = 0.4f;
                shrink.time = kFlashShrinkMs;
                shrink.delay = kFlashPauseMs;
                shrink.onComplete = [progress, weakGroup, weak](engine::DisplayObject& shrunk) {
                    shrunk.removeSelf();
                    if (!weak.lock()) {
                        return;
                    }
                    ++progress->removed;
                    // Equality, not "at least", makes halfWay run once per burst.
                    if (progress->removed == kHalfWayFlash && progress->halfWay) {
                        progress->halfWay();
                    }
                    if (progress->removed == kFlashes) {
                        // The group goes before end runs, so a burst started from end does not
                        // meet the old one on screen.
                        if (const auto done = weakGroup.lock()) {
                            done->removeSelf();
                        }
                        if (progress->end) {
                            progress->end();
                        }
                    }
                };
                transitionTo(grown.shared_from_this(), shrink);
            };
            transitionTo(flash, grow);
        }
    }
}
