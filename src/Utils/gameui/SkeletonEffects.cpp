// The effects drawn by a skeleton from the effect folders: markers, strikes, heals, bangs and the lightning.
#include "Utils/gameui/EffectParts.hpp"

#include "Utils/uiHelpers.hpp"

#include <engine/transition.hpp>

#include <cmath>

namespace gameui {

using namespace effects;
using engine::TransitionParams;

namespace {

// Names the files and the animation of one effect. The pointers are not owned, and skeletonEffect
// copies the animation name because it is needed after the look is gone.
struct SkeletonLook {
    const char* folder;
    const char* json;
    double jsonScale;
    const char* version;
    const char* animation;
    // Set for the spore beam alone; the other looks leave the speed to the loader.
    std::optional<double> timeScale{};
};

// Everything not named by an effect keeps its neutral value; the lightning is the one that sets a
// rotation.
struct Placement {
    float x = 0, y = 0;
    float xScale = 1, yScale = 1;
    float rotation = 0;
};

// What happens once the animation plays: s is its duration in ms.
using Plan = std::function<void(Effect& self, double s, const CompletionPtr& completion)>;

// Puts the effect in place without playing it. The starter later begins the animation and hands
// its duration to the plan. As the animation loops, it does not end by itself, so the plan must
// see to both the removal and the completion.
EffectPtr skeletonEffect(const EffectParams& params, const SkeletonLook& look, const Placement& at, Plan plan)
{
    auto effect = std::make_shared<Effect>();
    effect->name = look.folder;
    effect->x = at.x;
    effect->y = at.y;
    effect->xScale = at.xScale;
    effect->yScale = at.yScale;
    effect->rotation = at.rotation;
    effect->spineObject = loadEffectSkeleton(look.folder, look.json, look.jsonScale, look.version, look.timeScale);
    if (effect->spineObject) {
        effect->insert(effect->spineObject->group());
        effect->spineObject->addEventListeners();
    }
    // Without a group the effect is returned unattached, and placing it is up to the caller.
    if (params.group) {
        params.group->insert(effect);
    }
    auto completion = completionOf(params);
    // Runs after this function has returned, so it owns copies of the animation name and the plan.
    effect->starter = [animation = std::string(look.animation), plan = std::move(plan), completion](Effect& self,
                                                                                                    bool) {
        // If the skeleton did not load, the effect ends at once and still reports completion, so
        // whoever waits for it can go on.
        if (!self.spineObject) {
            self.remove();
            (*completion)();
            return;
        }
        plan(self, playLooping(*self.spineObject, animation), completion);
    };
    return effect;
}

void removeAfter(Effect& self, double ms)
{
    // The weak reference lets the effect disappear earlier by another way, in which case the timer
    // does nothing.
    after(&self, ms, [weak = weakOf(self)] {
        if (const EffectPtr effect = weak.lock()) {
            effect->remove();
        }
    });
}

void completeAfter(Effect& self, double ms, const CompletionPtr& completion)
{
    // Leaves the effect on screen, so the caller can go on while the animation is still playing;
    // the removal needs its own call.
    after(&self, ms, [completion] { (*completion)(); });
}

// Removed, then oncomplete, after ms.
void endAfter(Effect& self, double ms, const CompletionPtr& completion)
{
    // Completion is reported even if the effect is already gone; otherwise it is removed first, so
    // the callback no longer finds it on the stage.
    after(&self, ms, [weak = weakOf(self), completion] {
        if (const EffectPtr effect = weak.lock()) {
            effect->remove();
        }
        (*completion)();
    });
}

// Moves to the target over `time` after `delay`, in-quad; arrived runs on reaching it.
void moveToTarget(Effect& self, const EffectParams& params, double delay, double time,
                  std::function<void(engine::DisplayObject&)> arrived = {})
{
    TransitionParams move;
    move.x = params.x2;
    move.y = params.y2;
    move.delay = delay;
    move.time = time;
    move.transition = engine::Easing::inQuad;
    // May be empty, as for the spore beam, which times its end separately.
    move.onComplete = std::move(arrived);
    transitionTo(self.shared_from_this(), move);
}

// A looping marker at the source that plays at once and waits for its caller to remove it.
EffectPtr marker(const EffectParams& params, const SkeletonLook& look)
{
    // The empty plan is never run, since the starter that would call it is dropped below.
    auto effect = skeletonEffect(
        params, look,
        {.x = params.x1, .y = params.y1, .xScale = params.finscale * 1.5f, .yScale = params.finscale * 1.5f},
        [](Effect&, double, const CompletionPtr&) {});
    if (effect->spineObject) {
        playLooping(*effect->spineObject, look.animation);
    }
    // A start would play the animation again or, without a skeleton, remove the marker and report
    // completion.
    effect->starter = nullptr;
    return effect;
}

Placement atTarget(const EffectParams& params, float k)
{
    // A negative finscale turns both axes over; effects that must stay upright build their
    // placement themselves.
    return {.x = params.x2, .y = params.y2, .xScale = params.finscale * k, .yScale = params.finscale * k};
}

Placement atSource(const EffectParams& params, float k)
{
    // Unlike atTarget, k is the whole scale here and finscale is not applied, so createBrainbang
    // multiplies it in itself.
    return {.x = params.x1, .y = params.y1, .xScale = k, .yScale = k};
}

} // namespace

EffectPtr createDefense(const EffectParams& params)
{
    return marker(params, {"shield", "shield.json", 0.2, "", "defence"});
}

EffectPtr createAiming(const EffectParams& params)
{
    return marker(params, {"sniper", "sniper.json", 0.2, "", "sniper"});
}

EffectPtr createHandStrike(const EffectParams& params)
{
    // Completion comes at half time and removal at the end: 400 and 800 ms for an animation of
    // 800.
    return skeletonEffect(params, {"scars", "scars.json", 0.2, "", "damage_2"}, atTarget(params, 1),
                          [](Effect& self, double s, const CompletionPtr& completion) {
                              completeAfter(self, s / 2, completion);
                              removeAfter(self, s);
                          });
}

EffectPtr createRepairHilling(const EffectParams& params)
{
    // Completion waits for the full duration, so what follows starts after the heal has
    // disappeared.
    return skeletonEffect(
        params, {"hill", "hill.json", 0.08, "", "heal"}, atTarget(params, 2),
        [](Effect& self, double s, const CompletionPtr& completion) { endAfter(self, s, completion); });
}

EffectPtr createBrainbang(const EffectParams& params)
{
    return skeletonEffect(params, {"brainbang", "brainbang.json", 0.09, "3.8", "bang"},
                          atSource(params, params.finscale * 3),
                          [params](Effect& self, double s, const CompletionPtr& completion) {
                              // With s at 2000 the effect waits 500 ms, flies for 500 and ends on
                              // arrival at 1000, so the second half of the animation is not
                              // played.
                              const double h = s / 2;
                              moveToTarget(self, params, h / 2, h / 2, [completion](engine::DisplayObject& object) {
                                  // The cast holds because moveToTarget starts its transition on
                                  // an Effect and on nothing else.
                                  static_cast<Effect&>(object).remove();
                                  (*completion)();
                              });
                          });
}

EffectPtr createTeslaBang(const EffectParams& params)
{
    return skeletonEffect(params, {"teslabang", "teslabang.json", 0.8, "3.8", "bang"}, atTarget(params, 1),
                          [](Effect& self, double s, const CompletionPtr& completion) {
                              // For an s of 1000 completion comes at 700 ms and removal at 900,
                              // before the loop can begin a second round.
                              completeAfter(self, 0.7 * s, completion);
                              removeAfter(self, s - 100);
                          });
}

EffectPtr createSporeBeam(const EffectParams& params)
{
    return skeletonEffect(params, {"sporebang", "sporebang.json", 0.2, "3.8", "bang", 0.35}, atSource(params, 1),
                          [params](Effect& self, double s, const CompletionPtr& completion) {
                              // With s at 1000 the beam reaches the target at 300 ms, completes at
                              // 700 and is removed at 1300, so it stays there beyond one full
                              // duration.
                              moveToTarget(self, params, 0, 0.3 * s);
                              completeAfter(self, 0.7 * s, completion);
                              removeAfter(self, 1.3 * s);
                          });
}

EffectPtr createCalmarAttack(const EffectParams& params)
{
    return skeletonEffect(params, {"calmar", "calmar_attack.json", 0.35, "3.8", "attack"}, atSource(params, 1),
                          [](Effect& self, double s, const CompletionPtr& completion) {
                              // Both times derive from this shortened duration: an s of 1000 gives
                              // 700, completion at 490 and removal at 600.
                              const double c = 0.7 * s;
                              completeAfter(self, 0.7 * c, completion);
                              removeAfter(self, c - 100);
                          });
}

EffectPtr createLightning(const EffectParams& params)
{
    // Scales the drawing to the distance between source and target: 250 gives 2.5 * 0.6 = 1.5.
    const float stretch = static_cast<float>(std::round(effectDistance(params))) / 100 * 0.6f;
    // The flip mirrors the bolt and also goes into effectHeading, so scale and rotation have to
    // use the same flag. The bolt ends at 0.8 of its duration, 800 ms out of 1000.
    return skeletonEffect(
        params, {"lightning", "lightning.json", 0.2, "3.8", "lightning"},
        {.x = params.x1,
         .y = params.y1,
         .xScale = params.flip ? -stretch : stretch,
         .yScale = 1,
         .rotation = effectHeading(params, params.flip)},
        [](Effect& self, double s, const CompletionPtr& completion) { endAfter(self, 0.8 * s, completion); });
}

EffectPtr createShieldBroken(const EffectParams& params)
{
    // The sign of finscale reaches the x axis alone: -1 gives -0.5 and 0.5, mirrored but not
    // upside down.
    return skeletonEffect(
        params, {"shieldbroken", "effect_shield_broken.json", 1, "4.0", "shield_broken"},
        {.x = params.x2, .y = params.y2, .xScale = params.finscale * 0.5f, .yScale = std::fabs(params.finscale) * 0.5f},
        [](Effect& self, double s, const CompletionPtr& completion) {
            // from the second round of the animation on, nothing of it shows
            auto rounds = std::make_shared<int>(0);
            // The handler is stored inside the skeleton object, so a strong reference here could
            // keep the group alive through its own callback.
            std::weak_ptr<engine::SkeletonGroup> drawn = self.spineObject->group();
            // The counter is shared so that copies of the handler count together. Hiding does not
            // end the effect; endAfter still removes it.
            self.spineObject->state->onComplete = [rounds, drawn](engine::spine::TrackEntry&) {
                if (++*rounds >= 2) {
                    if (const auto group = drawn.lock()) {
                        group->alpha = 0;
                    }
                }
            };
            endAfter(self, s, completion);
        });
}

EffectPtr createRicoshet(const EffectParams& params)
{
    // Mirrors like the broken shield, x by the sign of finscale and y always positive, at 0.7 of
    // the size.
    return skeletonEffect(
        params, {"ricoshet", "effect_ricoshet.json", 1, "4.0", "animation"},
        {.x = params.x2, .y = params.y2, .xScale = params.finscale * 0.7f, .yScale = std::fabs(params.finscale) * 0.7f},
        [](Effect& self, double s, const CompletionPtr& completion) { endAfter(self, s, completion); });
}

} // namespace gameui
