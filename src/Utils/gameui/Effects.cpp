/*
 * Builds battle effects such as beams, rockets and bangs, typically as a group whose main movement
 * waits in a starter closure until launch() runs it once. From there transitions and after() steps
 * carry the effect to its target, start a bang where one belongs, and call the completion. A
 * rocket volley is the exception that launches its own parts. Delayed steps hold the effect weakly
 * and check it before use, because it may be removed in the meantime. They share runningScene,
 * which keeps a chain of steps on the timers of the scene it began in.
 */
#include "Utils/gameui/Effects.hpp"

#include "Utils/Globals.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/EffectParts.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "Utils/ui.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/random.hpp>
#include <engine/scene.hpp>
#include <engine/transition.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace gameui {

using engine::Easing;
using engine::TransitionParams;

namespace effects {

// The flag is set before the call, so a handler that leads back here finds the work done and
// nothing runs twice. Moving the function into a local lets its captures go when the call ends,
// even while other steps still share this object.
void Completion::operator()(engine::DisplayObject* object)
{
    if (done_) {
        return;
    }
    done_ = true;
    if (fn_) {
        const auto fn = std::move(fn_);
        fn(object);
    }
}

namespace {

// The scene whose `after` step is running: the next step of the same effect stays with it.
std::weak_ptr<engine::Scene> runningScene;

// Climbs from the object through its parents. The view counts as holding itself, and a null object
// gives false.
bool holds(const engine::Group& view, const engine::DisplayObject* object)
{
    for (const engine::DisplayObject* at = object; at; at = at->parent()) {
        if (at == &view) {
            return true;
        }
    }
    return false;
}

// Looks for a view that holds the anchor, first in the current scene, then in the previous one.
// With no anchor, or one already off the display, it falls back to the scene whose step is
// running, and last to the current scene, which may be null.
std::shared_ptr<engine::Scene> sceneOf(const engine::DisplayObject* anchor)
{
    const std::shared_ptr<engine::Scene> current = engine::scenes::currentScene();
    if (anchor) {
        // While the scenes change, the one going away still plays its effects.
        for (const auto& scene : {current, engine::scenes::getScene(engine::scenes::previousSceneName())}) {
            if (scene && scene->view && holds(*scene->view, anchor)) {
                return scene;
            }
        }
    }
    if (const auto running = runningScene.lock()) {
        return running;
    }
    return current;
}

} // namespace

void after(const engine::DisplayObject* anchor, double ms, std::function<void()> fn)
{
    // The owner is found now, at scheduling time, because the anchor may have left the display
    // when the call fires.
    const std::shared_ptr<engine::Scene> scene = sceneOf(anchor);
    if (!scene) {
        // With no scene there is no owner to die with, so the general timers take the call. A
        // negative delay counts as 0 here and below.
        performWithDelay(std::max(ms, 0.0), [fn = std::move(fn)](const engine::TimerEvent&) { fn(); });
        return;
    }
    // Weak, since the closure sits on the scene's own timers and a strong pointer would make the
    // scene keep itself alive.
    std::weak_ptr<engine::Scene> owner = scene;
    performWithDelay(scene->timers(), std::max(ms, 0.0), [owner, fn = std::move(fn)](const engine::TimerEvent&) {
        // Saves the previous value on entry and puts it back on leaving, also when fn throws, so
        // this scene is not left behind for unrelated calls. While fn runs, an after() inside it
        // whose anchor is gone still finds this scene.
        struct Restore {
            std::weak_ptr<engine::Scene> saved = runningScene;
            ~Restore() { runningScene = saved; }
        } restore;
        runningScene = owner;
        fn();
    });
}

std::string animationImage(const std::string& path)
{
    return std::string(kAnimationsDir) + path;
}

// One shift goes to both axes: with a shift of 20, the flare toward (150, -150) ends at (x + 170,
// y - 130). Each flare removes itself when its move ends, so no handle is returned.
void launchFlares(engine::Group* into, float x, float y, float size, const PaletteColor& color, int shiftMin,
                  int shiftMax)
{
    // down, up, right, left and the four diagonals
    static constexpr std::array<std::array<float, 2>, 8> kToward = {
        {{0, 150}, {0, -150}, {150, 0}, {-150, 0}, {150, 150}, {150, -150}, {-150, 150}, {-150, -150}}};
    const engine::Color tint = ui::toColor(color);
    for (const auto& toward : kToward) {
        auto flare = ui::createImageRect({.image = animationImage("bang/b-bang3.png"),
                                          .width = size,
                                          .height = size,
                                          .group = into,
                                          .x = x,
                                          .y = y,
                                          .hide = true});
        flare->setFillColor(tint.r, tint.g, tint.b, tint.a);
        flare->name = "flare";
        const auto shift = static_cast<float>(engine::random(shiftMin, shiftMax));
        const auto delay = static_cast<double>(engine::random(50, 100));
        TransitionParams move;
        move.x = x + toward[0] + shift;
        move.y = y + toward[1] + shift;
        move.time = 601;
        move.delay = delay;
        move.onStart = [](engine::DisplayObject& o) { o.isVisible = true; };
        move.onComplete = [](engine::DisplayObject& o) { o.removeSelf(); };
        transitionTo(flare, move);
        // Growing and shrinking both drive the scale, so the second must start where the first
        // ends. With a delay of 70 the flare grows from 70 to 370 and shrinks until 670, one ms
        // before the end of its move removes it at 671.
        TransitionParams grow;
        grow.xScale = grow.yScale = 1.5f;
        grow.time = 300;
        grow.delay = delay;
        transitionTo(flare, grow);
        TransitionParams shrink;
        shrink.xScale = shrink.yScale = 0.3f;
        shrink.time = 300;
        shrink.delay = delay + 300;
        transitionTo(flare, shrink);
    }
}

SkeletonObjectPtr loadEffectSkeleton(const std::string& folder, const std::string& jsonFile, double jsonScale,
                                     const std::string& version, std::optional<double> timeScale)
{
    SkeletonParams params;
    params.fileName = std::string(kAnimationsDir) + folder + "/";
    params.jsonFile = jsonFile;
    // rocket_bang.json gives rocket_bang.atlas; a name without a dot is kept whole and gets the
    // ending added.
    params.atlasFile = jsonFile.substr(0, jsonFile.rfind('.')) + ".atlas";
    params.jsonScale = jsonScale;
    params.spineVersion = version;
    if (timeScale) {
        params.timeScale = *timeScale;
    }
    return loadSpineObject(params);
}

double playLooping(SkeletonObject& object, const std::string& animation)
{
    const double answered = object.setAnimationByType({animation, std::nullopt}, true);
    // An answer of 1.2 from a 3.x skeleton becomes 1200, while a 4.0 answer is passed on
    // unchanged.
    return object.version() == engine::spine::SkeletonVersion::V4_0 ? answered : answered * 1000;
}

// Position and size go on the inner bang group. The flares group keeps its own origin and gets the
// same x and y as plain coordinates, so the size does not scale the flares. Once launched, the
// bang takes itself down, which is why launch's removeAfter is ignored.
RocketBangPtr makeRocketBang(const BangSpec& spec, std::function<void(engine::DisplayObject*)> oncomplete)
{
    auto bang = std::make_shared<RocketBang>();
    bang->name = "rocketBang";
    bang->flares = engine::newGroup(bang.get());
    bang->bang = engine::newGroup(bang.get());
    bang->bang->x = spec.x;
    bang->bang->y = spec.y;
    bang->bang->xScale = bang->bang->yScale = spec.size;
    bang->spineObject = loadEffectSkeleton("rocket", "rocket_bang.json", 0.5, "");
    if (bang->spineObject) {
        bang->bang->insert(bang->spineObject->group());
        bang->spineObject->addEventListeners();
    }
    if (spec.group) {
        spec.group->insert(bang);
    }
    auto completion = std::make_shared<Completion>(std::move(oncomplete));
    bang->starter = [spec, completion](Effect& self, bool) {
        std::weak_ptr<RocketBang> weak = std::static_pointer_cast<RocketBang>(self.shared_from_this());
        // Without a skeleton there is no duration to wait for, so the bang goes at once. The
        // completion still fires, and whatever waits on it can go on.
        if (!self.spineObject) {
            self.remove();
            (*completion)();
            return;
        }
        // The zero delay moves the start to a timer step. By then the bang may have been removed,
        // but its completion is still owed.
        after(&self, 0, [weak, spec, completion] {
            const RocketBangPtr bang = weak.lock();
            if (!bang || bang->isRemoved() || !bang->spineObject) {
                (*completion)();
                return;
            }
            const double b = bang->spineObject->setAnimationByType({"bang", std::nullopt}, false) * 1000;
            if (spec.sound) {
                playBattleSound("bang");
            }
            // Flares belong to a bang of area 0 and leave when a quarter of the animation has
            // played.
            if (spec.area == 0) {
                after(bang.get(), b / 4, [weak, spec] {
                    if (const RocketBangPtr bang = weak.lock(); bang && !bang->isRemoved()) {
                        launchFlares(bang->flares.get(), spec.x, spec.y, 80, spec.flareColor, -10, 50);
                    }
                });
            }
            // The skeleton goes when its animation ends, but the outer group stays, because flares
            // may still be flying in it. The completion stands outside the check, so it fires even
            // if the bang is already gone.
            after(bang.get(), b, [weak, completion] {
                if (const RocketBangPtr bang = weak.lock(); bang && bang->spineObject) {
                    bang->spineObject->clearTracks();
                    bang->spineObject->group()->removeSelf();
                    bang->spineObject->removeEventListeners();
                    bang->bang->removeSelf();
                }
                (*completion)();
            });
            // the flares fly on after the bang: the last lands at most 100 + 601 ms after they start
            after(bang.get(), spec.area == 0 ? std::max(b, b / 4 + 702) : b, [weak] {
                // A bang of 600 ms starts its flares at 150 and is removed at 852 rather than 600.
                // From 936 ms upward the animation itself is the longer of the two.
                if (const RocketBangPtr bang = weak.lock()) {
                    bang->remove();
                }
            });
        });
    };
    return bang;
}

namespace {

// Sits at the target (x2, y2), not the source, with gray flares unless bangColor is set. The
// record's oncomplete goes along, so a caller that fires the handler itself must clear it first.
RocketBangPtr bangOf(const EffectParams& params, float size, bool sound)
{
    return makeRocketBang({.group = params.group,
                           .x = params.x2,
                           .y = params.y2,
                           .size = size,
                           .area = params.area,
                           .sound = sound,
                           .flareColor = params.bangColor.value_or(pColor.gray)},
                          params.oncomplete);
}

} // namespace

} // namespace effects

using namespace effects;

float effectDistance(const EffectParams& params)
{
    return std::hypot(params.x2 - params.x1, params.y2 - params.y1);
}

// 100 ms for each 205 units, times the battle speed factor: a distance of 410 takes 200 ms at a
// factor of 1.
double beamTime(float distance)
{
    return distance / 205.0 * 100.0 * GLOBALS.battlespeedk;
}

// Answers degrees from -180 to 180. Mirroring turns the direction by half a circle, to match a
// sprite drawn with a negative xScale: for a target straight to the left, dx = -100 and dy = 0
// give 180, but 0 when mirrored, so a flipped sprite is not turned upside down.
float effectHeading(const EffectParams& params, bool mirrored)
{
    const float dx = params.x2 - params.x1;
    const float dy = params.y2 - params.y1;
    const float degrees = std::atan2(mirrored ? -dy : dy, mirrored ? -dx : dx) * 180.0f / 3.14159265358979f;
    return degrees;
}

// Later calls do nothing, so an effect plays once and has to be built anew to play again.
void Effect::launch(bool removeAfter)
{
    if (launched_) {
        return;
    }
    launched_ = true;
    if (starter) {
        // Runs a copy, which stays alive even if the starter removes the effect and the last
        // pointer to it goes.
        const auto start = starter;
        start(*this, removeAfter);
    }
}

// Takes the skeleton down before the effect's own group: tracks first, except on 4.0 skeletons,
// then its group and its listeners. An effect without a skeleton just leaves the display.
void Effect::remove()
{
    if (spineObject) {
        if (spineObject->version() != engine::spine::SkeletonVersion::V4_0) {
            spineObject->clearTracks();
        }
        spineObject->group()->removeSelf();
        spineObject->removeEventListeners();
    }
    removeSelf();
}

namespace {

// An effect group in the record's group at (x, y).
template <class E = Effect> std::shared_ptr<E> effectIn(engine::Group* group, float x, float y, const char* name)
{
    auto effect = std::make_shared<E>();
    effect->x = x;
    effect->y = y;
    effect->name = name;
    if (group) {
        group->insert(effect);
    }
    return effect;
}

// Shrinks to 0.5 and grows back to 1, each over `quarter` ms, until the object is removed.
void pulse(const std::weak_ptr<engine::DisplayObject>& weak, double quarter, bool shrinking)
{
    const auto object = weak.lock();
    // Each half schedules the next, so this check is what ends the chain. A quarter of 0 stops it
    // too, since steps without duration would follow one another endlessly.
    if (!object || object->isRemoved() || quarter <= 0) {
        return;
    }
    TransitionParams t;
    t.xScale = t.yScale = shrinking ? 0.5f : 1.0f;
    t.time = quarter;
    t.onComplete = [weak, quarter, shrinking](engine::DisplayObject&) { pulse(weak, quarter, !shrinking); };
    transitionTo(object, t);
}

// stem + "l.png", "c.png", "r.png": the caps and the stretched middle of a beam of height h.
EffectPtr beamOf(const EffectParams& params, const std::string& stem, float h)
{
    const float d = effectDistance(params);
    auto beam = effectIn(params.group, params.x1, params.y1, "beam");
    ui::createImageRect(
        {.image = animationImage(stem + "l.png"), .width = 12, .height = h, .group = beam.get(), .x = 6});
    // The caps take 12 at either end, so for d = 200 the middle is 176 wide around 100 and spans
    // 12 to 188. At 24 or less it has no width.
    ui::createImageRect({.image = animationImage(stem + "c.png"),
                         .width = std::max(d - 24, 0.0f),
                         .height = h,
                         .group = beam.get(),
                         .x = d / 2});
    ui::createImageRect(
        {.image = animationImage(stem + "r.png"), .width = 12, .height = h, .group = beam.get(), .x = d - 6});
    beam->rotation = effectHeading(params, false);
    // The group's origin is the source, so raising xScale from 0.01 to 1 makes the beam grow out
    // of it toward the target.
    beam->xScale = 0.01f;
    beam->isVisible = false;
    const double t = beamTime(d);
    auto completion = completionOf(params);
    beam->starter = [params, t, completion](Effect& self, bool removeAfter) {
        self.isVisible = true;
        const std::weak_ptr<Effect> weak = weakOf(self);
        TransitionParams grow;
        grow.xScale = 1;
        grow.time = t;
        grow.onComplete = [weak, params, t, completion, removeAfter](engine::DisplayObject&) {
            const EffectPtr beam = weak.lock();
            if (!beam) {
                return;
            }
            // it now runs from the target back to the source and retracts into the target
            beam->rotation += 180;
            beam->x = params.x2;
            beam->y = params.y2;
            auto flash = ui::createImageRect({.image = animationImage("bang/b-bang2.png"),
                                              .width = 40,
                                              .height = 40,
                                              .group = params.group,
                                              .x = params.x2,
                                              .y = params.y2,
                                              .blend = "add"});
            flash->name = "beamFlash";
            // With a quarter of t / 4 the flash shrinks and swells twice while the beam retracts
            // over t.
            pulse(flash, t / 4, true);
            TransitionParams shrink;
            shrink.xScale = 0.01f;
            shrink.time = t;
            shrink.onComplete = [flash = std::weak_ptr<engine::ImageRect>(flash), completion,
                                 removeAfter](engine::DisplayObject& object) {
                // The flash is in the record's group, not in the beam, so removing the beam would
                // not take it along.
                if (const auto shown = flash.lock()) {
                    shown->removeSelf();
                }
                (*completion)(&object);
                // Comes after the completion, so the handler gets a beam that is still on the
                // display. Without removeAfter the shrunken beam stays for the caller to remove.
                if (removeAfter) {
                    object.removeSelf();
                }
            };
            transitionTo(beam, shrink);
        };
        transitionTo(self.shared_from_this(), grow);
    };
    return beam;
}

// The curved flight of rockets and the flying icon: x and y ease differently, so the path bends; arrived runs
// 100 + f ms after the start.
void curvedFlight(const EffectPtr& sprite, const EffectParams& params, double f, std::function<void()> arrived)
{
    // The differences keep their sign. From (0, 0) to (300, 100), dx = -300 and dy = -100, so a is
    // inSine and b is inQuart: x starts slowly and rushes at the end while y moves more evenly.
    // With flip the two swap axes, so a flight from (300, 0) to (0, 100) also gets inQuart on x.
    // Equal differences give inSine twice and a straight path.
    const float dx = params.x1 - params.x2;
    const float dy = params.y1 - params.y2;
    const Easing a = dx <= dy ? Easing::inSine : Easing::inQuart;
    const Easing b = dy <= dx ? Easing::inSine : Easing::inQuart;
    const float mirror = params.flip ? -1.0f : 1.0f;
    sprite->isVisible = true;
    TransitionParams alongX;
    alongX.x = params.x2;
    // The sign must match the one the sprite started with, or a flipped sprite would turn over on
    // its way.
    alongX.xScale = params.finscale * mirror;
    alongX.time = 100 + f;
    alongX.transition = params.flip ? a : b;
    transitionTo(sprite, alongX);
    TransitionParams alongY;
    alongY.y = params.y2;
    alongY.yScale = params.finscale;
    alongY.time = 100 + f;
    alongY.transition = params.flip ? b : a;
    transitionTo(sprite, alongY);
    TransitionParams turn;
    turn.rotation = effectHeading(params, params.flip);
    turn.time = 100 + f / 2;
    // The turn ends at 100 + f / 2 and arrived follows f / 2 later. For f = 400 the sprite has its
    // final heading at 300 ms and arrives at 500, when both moves end.
    turn.onComplete = [f, arrived = std::move(arrived)](engine::DisplayObject& object) {
        after(&object, f / 2, arrived);
    };
    transitionTo(sprite, turn);
}

// A sprite at the source, mirrored with flip, hidden until launch.
EffectPtr flyingSprite(const EffectParams& params, const std::string& image, float w, float h, const char* name)
{
    auto effect = effectIn(params.group, params.x1, params.y1, name);
    effect->sprite = ui::createImageRect({.image = image, .width = w, .height = h, .group = effect.get()});
    effect->xScale = params.scale * (params.flip ? -1.0f : 1.0f);
    effect->yScale = params.scale;
    effect->isVisible = false;
    return effect;
}

// Stands apart from the rocket: it fades and swells in the record's group and removes itself after
// 300 ms, so nothing has to keep track of it.
void muzzleFlash(const EffectParams& params)
{
    auto flash = ui::createImageRect({.image = animationImage("bang/b-bang1.png"),
                                      .width = 80 * params.scale,
                                      .height = 80 * params.scale,
                                      .group = params.group,
                                      .x = params.x1,
                                      .y = params.y1});
    flash->name = "muzzleFlash";
    TransitionParams t;
    t.alpha = 0;
    t.xScale = t.yScale = 2;
    t.time = 300;
    t.onComplete = [](engine::DisplayObject& o) { o.removeSelf(); };
    transitionTo(flash, t);
}

// A rocket on its curved flight over 100 + f ms; arrive gets the rocket and launch's removeAfter.
EffectPtr rocketOf(const EffectParams& params, double f, std::function<void(Effect& rocket, bool removeAfter)> arrive)
{
    auto rocket = flyingSprite(params, animationImage("rocket/rocket_t1.png"), 76, 36, "rocket");
    rocket->starter = [params, f, arrive = std::move(arrive)](Effect& self, bool removeAfter) {
        muzzleFlash(params);
        const std::weak_ptr<Effect> weak = weakOf(self);
        // A rocket removed in flight never reaches arrive, so it causes no bang and no completion.
        curvedFlight(std::static_pointer_cast<Effect>(self.shared_from_this()), params, f, [weak, arrive, removeAfter] {
            if (const EffectPtr rocket = weak.lock(); rocket && !rocket->isRemoved()) {
                arrive(*rocket, removeAfter);
            }
        });
    };
    return rocket;
}

} // namespace

// An empty type falls back to r, and beamOf adds the letter of the part, so the left cap is then
// laser/beam_rl.png.
EffectPtr createBeam(const EffectParams& params)
{
    return beamOf(params, "laser/beam_" + (params.type.empty() ? std::string("r") : params.type), 6);
}

EffectPtr createShipBeam(const EffectParams& params)
{
    return beamOf(params, "shipgun/gun_", 20);
}

// Flies straight at beam speed. On landing it removes itself whatever launch() was told, and does
// so before the completion, which therefore gets no object.
EffectPtr createSting(const EffectParams& params)
{
    auto sting = effectIn(params.group, params.x1, params.y1, "sting");
    sting->sprite = ui::createImageRect(
        {.image = animationImage("sting/sting.png"), .width = 72.1f, .height = 18.2f, .group = sting.get()});
    sting->xScale = params.flip ? -1.0f : 1.0f;
    sting->rotation = effectHeading(params, params.flip);
    const double t = beamTime(std::round(effectDistance(params)));
    auto completion = completionOf(params);
    sting->starter = [params, t, completion](Effect& self, bool) {
        TransitionParams fly;
        fly.x = params.x2;
        fly.y = params.y2;
        fly.time = t;
        fly.onComplete = [completion](engine::DisplayObject& object) {
            object.removeSelf();
            (*completion)();
        };
        transitionTo(self.shared_from_this(), fly);
    };
    return sting;
}

// Starts offset by (-100, -80) from the source and fades in on the way. The flight time in ms
// equals the distance between source and target, without that offset: 500 units take 500 ms.
EffectPtr createGranata(const EffectParams& params)
{
    auto grenade = effectIn(params.group, params.x1 - 100, params.y1 - 80, "granata");
    grenade->sprite = ui::createImageRect(
        {.image = animationImage("handbomb/handbomb.png"), .width = 50, .height = 50, .group = grenade.get()});
    grenade->xScale = grenade->yScale = params.scale;
    grenade->alpha = 0;
    const double d = effectDistance(params);
    grenade->starter = [params, d](Effect& self, bool removeAfter) {
        TransitionParams fly;
        fly.x = params.x2;
        fly.y = params.y2;
        fly.alpha = 1;
        fly.time = d;
        fly.onComplete = [params, removeAfter](engine::DisplayObject& object) {
            // The handler is called below with the grenade, so the bang's copy must not carry it
            // as well. The bang is launched first and has not finished when the handler runs.
            EffectParams bang = params;
            bang.oncomplete = nullptr;
            bangOf(bang, params.scale, true)->launch(true);
            if (params.oncomplete) {
                params.oncomplete(&object);
            }
            if (removeAfter) {
                object.removeSelf();
            }
        };
        transitionTo(self.shared_from_this(), fly);
    };
    return grenade;
}

// The record's image is a name for interfaceImage(), not a path. The flight takes 100 ms plus one
// ms per unit of distance, and an icon removed on the way calls no completion.
EffectPtr createFlyingBubble(const EffectParams& params)
{
    auto icon = flyingSprite(params, interfaceImage(params.image), 38, 38, "flyingBubble");
    const double f = effectDistance(params);
    auto completion = completionOf(params);
    icon->starter = [params, f, completion](Effect& self, bool removeAfter) {
        const std::weak_ptr<Effect> weak = weakOf(self);
        curvedFlight(std::static_pointer_cast<Effect>(self.shared_from_this()), params, f,
                     [weak, completion, removeAfter] {
                         const EffectPtr icon = weak.lock();
                         if (!icon || icon->isRemoved()) {
                             return;
                         }
                         (*completion)(icon.get());
                         if (removeAfter) {
                             icon->removeSelf();
                         }
                     });
    };
    return icon;
}

// The completion comes at the hit, as the bang starts and not when it ends. With a distance of 400
// that is 500 ms after launch.
EffectPtr createRocket(const EffectParams& params)
{
    auto completion = completionOf(params);
    return rocketOf(params, effectDistance(params), [params, completion](Effect& rocket, bool removeAfter) {
        // The bang would wrap the handler in a guard of its own, which the completion here knows
        // nothing of, and the handler would fire twice. The copy therefore goes without it.
        EffectParams bang = params;
        bang.oncomplete = nullptr;
        bangOf(bang, params.scale, true)->launch(true);
        (*completion)(&rocket);
        if (removeAfter) {
            rocket.removeSelf();
        }
    });
}

// Sized by finscale, not scale, and silent unless playSoundBang asks for the sound. The caller
// still has to launch it.
RocketBangPtr createRocketBang(const EffectParams& params)
{
    return bangOf(params, params.finscale, params.playSoundBang.value_or(false));
}

// Returns nothing, so the completion is how a caller learns of the end. At most 5 rockets fly,
// however many bombs are given, and the one that lands last calls it.
void createRocketVolley(const EffectParams& params)
{
    auto completion = completionOf(params);
    const int count = std::min(params.bombs, 5);
    if (count <= 0) {
        // callers always ask for one at least; a volley of none still goes on with the turn
        after(params.group, 1, [completion] { (*completion)(); });
        return;
    }
    // Shared by the arrival handlers, because the flights differ in length and the last rocket
    // launched need not be the last to land.
    auto left = std::make_shared<int>(count);
    for (int i = 0; i < count; ++i) {
        EffectParams one = params;
        // One shift serves both axes, so the hits scatter along a diagonal through the target: 30
        // puts a hit at (x2 + 30, y2 + 30).
        const auto shift = static_cast<float>(engine::random(-90, 90));
        // The record's own source is not used; the whole volley comes from x = 0 at originY.
        one.x1 = 0;
        one.y1 = static_cast<float>(originY);
        one.x2 = params.x2 + shift;
        one.y2 = params.y2 + shift;
        one.flip = false;
        one.scale = one.finscale = 0.6f;
        one.oncomplete = nullptr;
        // The random part spreads the landings: at a distance of 400 a rocket arrives between 600
        // and 1200 ms after launch.
        const double f = effectDistance(one) + static_cast<double>(engine::random(100, 700));
        rocketOf(one, f, [one, left, completion](Effect& rocket, bool) {
            rocket.removeSelf();
            EffectParams bang = one;
            // Area 0 lets each hit throw its flares, whatever area the record has.
            bang.area = 0;
            bangOf(bang, 1, true)->launch(true);
            if (--*left == 0) {
                (*completion)();
            }
        })->launch(true);
    }
}

// The group stays at (0, 0), so the strips can use the record's coordinates as they are. They wait
// hidden at the source until launch.
EffectPtr createEmi(const EffectParams& params)
{
    auto emi = effectIn(params.group, 0, 0, "emi");
    // One strip for each whole 64 of horizontal distance: from 100 to 500 gives 6.25, so 6. Below
    // 64 there are none, and the effect just waits out its time and completes.
    const int strips = static_cast<int>(std::fabs(params.x1 - params.x2) / 64);
    const float heading = effectHeading(params, false);
    for (int k = 0; k < strips; ++k) {
        auto strip = ui::createImageRect({.image = animationImage("emi/emi.png"),
                                          .width = 64,
                                          .height = 145,
                                          .group = emi.get(),
                                          .x = params.x1,
                                          .y = params.y1,
                                          .hide = true});
        strip->xScale = strip->yScale = 0.05f;
        strip->rotation = heading;
        if (params.color) {
            const engine::Color tint = ui::toColor(*params.color);
            strip->setFillColor(tint.r, tint.g, tint.b, tint.a);
        }
    }
    const double d = std::round(effectDistance(params));
    auto completion = completionOf(params);
    emi->starter = [params, d, strips, completion](Effect& self, bool) {
        int k = 0;
        for (const auto& strip : self.children()) {
            TransitionParams fly;
            fly.x = params.x2;
            fly.y = params.y2;
            fly.xScale = fly.yScale = 0.4f;
            fly.time = 2 * d;
            fly.delay = 100.0 * k++;
            fly.onStart = [](engine::DisplayObject& o) { o.isVisible = true; };
            fly.onComplete = [](engine::DisplayObject& o) { o.removeSelf(); };
            transitionTo(strip, fly);
        }
        const std::weak_ptr<Effect> weak = weakOf(self);
        // With 6 strips and d = 400 the last strip starts at 500 and lands at 1300, and the
        // completion follows at 1400. The wait does not hang on any strip's transition, so it
        // works with no strips too.
        after(&self, 100.0 * strips + 2 * d, [weak, completion] {
            if (const EffectPtr emi = weak.lock()) {
                emi->remove();
            }
            (*completion)();
        });
    };
    return emi;
}

// A plain picture with no launch and no completion; the caller removes it. Of the position only y1
// is used, and x keeps the helper's default.
std::shared_ptr<engine::ImageRect> createParalyzed(const EffectParams& params)
{
    return ui::createImageRect({.image = animationImage("paralyzed/b-paralyzed.png"),
                                .width = 40,
                                .height = 40,
                                .group = params.group,
                                .y = params.y1});
}

// Like the paralyzed mark, a picture placed by y1 alone that stays until the caller takes it off.
std::shared_ptr<engine::ImageRect> createTelepat(const EffectParams& params)
{
    return ui::createImageRect({.image = interfaceImage("buttons/weapon-control"),
                                .width = 100,
                                .height = 100,
                                .group = params.group,
                                .y = params.y1});
}

namespace {

// The larger the area, the smaller the bang: 1 gives 0.8 and 3 gives 0.4, while 0 gives full size.
// The area has to stay below 5 for the size to stay above 0.
float bombSize(const EffectParams& params)
{
    return params.area > 0 ? 1.0f - static_cast<float>(params.area) / 5 : 1.0f;
}

} // namespace

// Plays its sound unless playSoundBang is set to false. With an area above 0 it is smaller and
// throws no flares.
RocketBangPtr createSelfbombBang(const EffectParams& params)
{
    return bangOf(params, bombSize(params), params.playSoundBang.value_or(true));
}

// Green replaces any bangColor of the record, in a copy, so the caller's record is unchanged.
RocketBangPtr createRadiationbombBang(const EffectParams& params)
{
    EffectParams green = params;
    green.bangColor = pColor.bgreen;
    auto bang = bangOf(green, bombSize(params), params.playSoundBang.value_or(true));
    // A set of flares thrown whatever the area, besides those an area of 0 brings. They start 50
    // to 100 ms after this call, without waiting for launch().
    launchFlares(bang->flares.get(), params.x2, params.y2, 60, pColor.bgreen, -30, 30);
    return bang;
}

// Silent in every case: unlike the two bangs above, it does not read playSoundBang.
RocketBangPtr createRocketNeighbourBang(const EffectParams& params)
{
    return bangOf(params, bombSize(params), false);
}

} // namespace gameui
