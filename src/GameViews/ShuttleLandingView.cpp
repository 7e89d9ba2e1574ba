/*
 * Builds a layered landscape once in create, after which show takes one of several routes from the
 * scene parameters: a landing, a take-off, or going on at once. Both animations are chains of
 * timers and tweens matched to each other by their delays, and they share the camera, the streak
 * layer and the ship's skeleton. A small ship is animated by its skeleton throughout, while a big
 * one trades it for a still picture behind a burst of flashes. The animations use camera, streaks
 * and model_ without a check, so create has to run before show.
 */
#include "GameViews/ShuttleLandingView.hpp"

#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "GameViews/SpaceScene/SpaceSounds.hpp"
#include "GameViews/SpaceScene/Tween.hpp"
#include "Utils/Constants.hpp"
#include "Utils/graphics/landingStars.hpp"
#include "Utils/ui.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/transition.hpp>

namespace {

constexpr const char* kFlashImage = "GameResources/animations/bang/b-bang3.png";
constexpr const char* kBattleGround = "GameResources/planets/13_battle-bg@2x.jpg";
constexpr float kAvatarWidth = 2000.0f / 9.0f;
constexpr float kAvatarHeight = 280;

// The key must be in the ships' animation table: at() fails on an unknown one instead of giving a
// default.
SkeletonAnimationType animationType(const char* key)
{
    return GameShipBase::spineAnimationTypes().at(key);
}

} // namespace

void ShuttleLandingView::create(const engine::SceneEvent& e)
{
    // The pointer form of any_cast gives null for data of another type, so params_ then keeps its
    // defaults instead of the cast throwing.
    if (const auto* params = std::any_cast<gameui::SceneParams>(&e.data)) {
        params_ = *params;
    }
    model_ = std::make_unique<ShuttleLandingViewModel>(params_);
    model_->gameModelShowView = [this](gameui::ShowViewParams params) { gameModelShowView(std::move(params)); };

    const GameObjectPtr ship = model_->ship();
    // Without a ship the id falls back to "1", which is below the threshold of 2 and so takes the
    // small-ship route. An id that is no number also counts as small.
    shipId_ = ship ? ship->id() : "1";
    const std::optional<double> number = engine::textToNumber(shipId_);
    big_ = number && *number >= 2;

    // The origin is subtracted twice to cover the margins on both sides: an originX of -40 adds 80
    // to the width.
    const float fullW = static_cast<float>(screenW - 2 * originX);
    const float fullH = static_cast<float>(screenH - 2 * originY);
    const float cx = static_cast<float>(centerX), cy = static_cast<float>(centerY);

    content = engine::newGroup(view.get());
    black = engine::newRect(content.get(), cx, cy, fullW, fullH);
    black->setFillColor(0, 0, 0);

    graphics::landingStars::registerEffect();
    // Made without a group because the camera takes it in further down, between the background and
    // the ground layer.
    streaks = std::make_shared<engine::Rect>();
    streaks->width = fullW;
    streaks->height = fullH;
    streaks->fill = engine::Paint::effectFill(graphics::landingStars::kEffectName);
    streaks->alpha = 0;

    camera = runner::Camera::create();
    content->insert(camera);
    const std::optional<PlanetType>& type = model_->_planetType;
    const bool battleGround = type && type->id() == "13";
    camera->insertRepeat(type ? type->runnerSkyBg() : std::string(), -0.7f);
    camera->insertRepeat(type ? type->runnerBg() : std::string(), -0.25f);
    camera->insertObject(streaks, 0, cx, cy);
    camera->insertRepeat(battleGround ? std::string(kBattleGround)
                         : type       ? type->runnerGroundBg()
                                      : std::string(),
                         -0.08f);
    if (!battleGround) {
        camera->insertRepeat(type ? type->runnerFg() : std::string(), 1.5f);
    }

    if (ship) {
        shipObject = ship->loadSpineObject();
    }
    if (shipObject) {
        const float scale = big_ ? 0.2f : 0.1f;
        shipObject->group()->xScale = scale;
        shipObject->group()->yScale = scale;
        camera->followObject(shipObject->group(), cx, 1.2f * cy);
        // Read after followObject, so it holds the resting place to which doLandAnimation brings
        // the ship back from -2000.
        shipY_ = shipObject->group()->y;
    } else {
        engine::logLine("ShuttleLandingView: the ship's skeleton cannot be loaded; the scene shows no ship");
    }

    flashes = engine::newGroup(content.get());
    if (big_ && ship) {
        // Sizes the picture at about 333 by 420 for ids 6 and 7, and about 378 by 476 for the
        // other big ships.
        const float k = shipId_ == "6" || shipId_ == "7" ? 1.5f : 1.7f;
        const InfoViewParams info = ship->infoViewParams();
        const std::string avatar = info.descriptionView ? info.descriptionView->avatarPath.value_or("") : "";
        shipPicture = ui::createImageRect({.image = avatar,
                                           .width = kAvatarWidth * k,
                                           .height = kAvatarHeight * k,
                                           .group = content.get(),
                                           .x = cx,
                                           .y = cy});
        if (shipPicture) {
            shipPicture->alpha = 0;
        }
    }
}

// The pointer is borrowed from the skeleton's group and is null without a ship. Timer callbacks
// ask for it again when they run instead of holding on to an old one.
engine::DisplayObject* ShuttleLandingView::shipDisplay() const
{
    return shipObject ? shipObject->group().get() : nullptr;
}

void ShuttleLandingView::playIdle()
{
    if (shipObject) {
        shipObject->setAnimationByType(animationType("idle"), true);
    }
}

void ShuttleLandingView::playFlight()
{
    if (shipObject) {
        shipObject->setAnimationByType(big_ ? SkeletonAnimationType{"flight", 0.6} : animationType("flight"), true);
    }
}

void ShuttleLandingView::configurePanels()
{
    configurePanelsAs(kPath);
}

// A landing starts in the "will" phase, while a take-off waits for "did", when the scene is fully
// on screen. The launch parameter is both the flag for the route and the function to call when it
// ends.
void ShuttleLandingView::show(const engine::SceneEvent& e)
{
    if (e.phase == "will") {
        if (shipObject) {
            shipObject->addEventListeners();
        }
        if (params_.showLandAnimation) {
            doLandAnimation();
        } else if (!params_.showLaunchAnimation) {
            playIdle();
            // On the next frame: the scene manager is still in the middle of showing this scene.
            performWithDelay(timers(), 0, [this](const engine::TimerEvent&) { model_->didEndLanding(false); });
        }
        configurePanels();
        // A big ship starts its take-off as the still picture, the same state in which a landing
        // leaves it, so the skeleton has to be hidden before the scene appears.
        if (params_.showLaunchAnimation && big_) {
            if (engine::DisplayObject* ship = shipDisplay()) {
                ship->alpha = 0;
            }
            if (shipPicture) {
                shipPicture->alpha = 1;
                shipPicture->y = static_cast<float>(centerY) - 210;
            }
        }
    } else if (e.phase == "did" && params_.showLaunchAnimation) {
        playIdle();
        doLaunchAnimation(params_.showLaunchAnimation);
    }
}

void ShuttleLandingView::hide(const engine::SceneEvent& e)
{
    if (e.phase == "will") {
        if (shipObject) {
            shipObject->removeEventListeners();
        }
    } else if (e.phase == "did") {
        if (camera) {
            camera->stop();
        }
        // Removing the scene once it is off screen means that the next visit runs create again
        // with fresh parameters.
        engine::scenes::removeScene(sceneName());
    }
}

// The ship's tween ends at 250 + 1750 = 2000 ms and the streaks are gone at 1750 ms. The finishing
// stage starts at 1500 ms, while both are still moving, so a change to one delay has to be checked
// against the others.
void ShuttleLandingView::doLandAnimation()
{
    camera->run();
    spacesounds::play("posadkaStart");
    playFlight();

    streaks->alpha = 1;
    spacetween::to(streaks, {.alpha = 0.f, .time = 750, .delay = 1000, .easing = engine::Easing::inOutQuart});
    if (engine::DisplayObject* ship = shipDisplay()) {
        ship->y = -2000;
        spacetween::to(shipObject->group(),
                       {.y = shipY_, .time = 1750, .delay = 250, .easing = engine::Easing::inOutQuart});
    }

    engine::TimerScope& scope = timers();
    if (big_) {
        performWithDelay(scope, 1500, [this, &scope](const engine::TimerEvent&) {
            if (shipPicture) {
                shipPicture->y = static_cast<float>(centerY) - (shipId_ == "6" || shipId_ == "7" ? 150 : 210);
                shipPicture->alpha = 0;
            }
            if (shipObject) {
                shipObject->removeEventListeners();
            }
            flashBurst();
            spacesounds::play("posadkaFinish");
            // Counted from the burst at 1500 ms: the next view is requested at 1800 ms, and the
            // picture replaces the skeleton at 2000 ms, just as the ship's tween ends and with
            // flashes still covering the spot.
            performWithDelay(scope, 300, [this](const engine::TimerEvent&) { model_->didEndLanding(true); });
            performWithDelay(scope, 500, [this](const engine::TimerEvent&) {
                if (engine::DisplayObject* ship = shipDisplay()) {
                    ship->alpha = 0;
                }
                if (shipPicture) {
                    shipPicture->alpha = 1;
                }
                camera->stop();
            });
        });
        return;
    }
    performWithDelay(scope, 1500, [this, &scope](const engine::TimerEvent&) {
        // The length of the gear animation sets the rest of the timing: 2000 ms would put the
        // sound at 500 and the end at 2000. Without a skeleton the length is 0, so the landing
        // still finishes and the scene moves on.
        const double length =
            shipObject ? shipObject->setAnimationByType(animationType("landing_gear_on"), false) : 0.0;
        performWithDelay(scope, length / 4, [](const engine::TimerEvent&) { spacesounds::play("posadkaFinish"); });
        performWithDelay(scope, length, [this](const engine::TimerEvent&) {
            playIdle();
            model_->didEndLanding(true);
            camera->stop();
        });
    });
}

// First turns the parked ship into a flying one, which takes 600 ms for a big ship or the length
// of the gear animation for a small one. The flight itself then runs for 1250 ms before onDone is
// called, so a big ship needs 1850 ms in all.
void ShuttleLandingView::doLaunchAnimation(std::function<void()> onDone)
{
    camera->run();
    spacesounds::play("posadkaFinish");
    engine::TimerScope& scope = timers();
    double wait = 0;
    if (big_) {
        if (engine::DisplayObject* ship = shipDisplay()) {
            ship->alpha = 0;
        }
        // The swap back to the skeleton waits 400 ms so that the growing flashes hide it.
        performWithDelay(scope, 400, [this](const engine::TimerEvent&) {
            if (engine::DisplayObject* ship = shipDisplay()) {
                ship->alpha = 1;
            }
            if (shipPicture) {
                shipPicture->alpha = 0;
            }
        });
        if (shipObject) {
            shipObject->removeEventListeners();
        }
        flashBurst();
        wait = 600;
    } else if (shipObject) {
        wait = shipObject->setAnimationByType(SkeletonAnimationType{"landing_gear_off", 1.0}, false);
    }
    performWithDelay(scope, wait, [this, &scope, onDone = std::move(onDone)](const engine::TimerEvent&) {
        playFlight();
        // The channel is kept so that the stop at the end can name this playback of the sound.
        const int channel = spacesounds::play("posadkaStart");
        spacetween::to(streaks, {.alpha = 1.f, .time = 750, .delay = 1000, .easing = engine::Easing::inOutExpo});
        if (shipObject) {
            spacetween::to(shipObject->group(), {.y = -2000.f, .time = 1750, .easing = engine::Easing::inSine});
        }
        // Fires before the ship's 1750 ms tween is over, so the ship is still moving when the
        // scene is left. The system is saved before onDone runs, because onDone may lead
        // elsewhere.
        performWithDelay(scope, 1250, [this, channel, onDone](const engine::TimerEvent&) {
            camera->stop();
            model_->takeOffFromPlanet();
            if (onDone) {
                onDone();
            }
            spacesounds::stop("posadkaStart", channel);
        });
    });
}

// With s at 100 the flashes spread 100 to either side of the centre and from 50 above it to 50
// below. The table must keep kFlashCount entries: missing ones would be zero-filled and pile up on
// the first flash.
void ShuttleLandingView::flashBurst()
{
    constexpr float s = 100;
    const struct {
        float x, y;
    } offsets[kFlashCount] = {{0, 0},      {0, -s},          {-s / 2, 0},    {-s / 2, -s}, {s, -s / 2},
                              {s / 2, -s}, {s / 2, 0},       {-s, -s / 2},   {s, 0},       {-s, 0},
                              {0, -s / 2}, {-s / 2, -s / 2}, {s / 2, -s / 2}};
    const float x0 = static_cast<float>(centerX), y0 = static_cast<float>(centerY) + 50;
    const engine::Color white = ui::toColor(pColor.white);
    for (const auto& offset : offsets) {
        auto flash = ui::createImageRect({.image = kFlashImage,
                                          .width = 60,
                                          .height = 60,
                                          .group = flashes.get(),
                                          .x = x0 + offset.x,
                                          .y = y0 + offset.y});
        // An image that cannot be made costs one flash and leaves the rest of the burst running.
        if (!flash) {
            continue;
        }
        flash->setFillColor(white.r, white.g, white.b, white.a);
        flash->alpha = 0;
        // The random delay staggers the flashes. The slowest lasts 500 + 400 + 30 + 400 = 1330 ms,
        // growing from 60 to 360 across and then shrinking to 18.
        const double delay = static_cast<double>(engine::random(100, 500));
        spacetween::to(flash, {.xScale = 6.f,
                               .yScale = 6.f,
                               .alpha = 1.f,
                               .time = 400,
                               .delay = delay,
                               .onComplete = [](engine::DisplayObject& grown) {
                                   // The callback receives a plain reference, while the next tween
                                   // needs a shared pointer to the same object.
                                   auto self = grown.shared_from_this();
                                   spacetween::to(
                                       self, {.xScale = 0.3f,
                                              .yScale = 0.3f,
                                              .time = 400,
                                              .delay = 30,
                                              .onComplete = [](engine::DisplayObject& gone) { gone.removeSelf(); }});
                               }});
    }
}
