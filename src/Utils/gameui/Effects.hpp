#pragma once
// The short-lived effects of battles and the planet: beams, stings, grenades, rockets and their bangs, the rocket
// volley that breaks a wall, EMP strips, status markers, skeleton strikes and heals, and the resource icon that
// flies to the panel. Each builder takes one EffectParams record; most return an effect that the caller inserts
// into its view and starts with launch.

#include "Utils/Constants.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gameui {

struct EffectParams {
    engine::Group* group = nullptr;
    // source (the shooter) and target
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // the shot goes from right to left: the sprite is mirrored
    bool flip = false;
    // size of a flying sprite at its start; for rockets and the grenade also the size of their bang
    float scale = 1;
    // size at the end, or of the effect as a whole (signed to mirror a ricochet)
    float finscale = 1;
    // 0 a direct hit, 1 a neighbouring cell
    int area = 0;
    // beam colour: "r", "y", "g" or "b"
    std::string type = "r";
    // tint of the EMP strips
    std::optional<PaletteColor> color{};
    // the bang's flares; default pColor.gray
    std::optional<PaletteColor> bangColor{};
    int bombs = 0;
    // interface image name of the flying icon
    std::string image{};
    std::optional<bool> playSoundBang{};
    // called once at the effect's completion point, with the effect's sprite or group where it has one
    std::function<void(engine::DisplayObject* object)> oncomplete{};
};

// The distance from source to target.
float effectDistance(const EffectParams& params);
// T: the time a beam or sting takes over the distance at the battle's speed, in ms.
double beamTime(float distance);
// Degrees clockwise from the source to the target; a mirrored sprite turns by the opposite direction.
float effectHeading(const EffectParams& params, bool mirrored);

class Effect : public engine::Group {
public:
    // Starts the effect once; removeAfter removes the beams, grenade, rocket and flying icon right after their
    // oncomplete. Other effects remove themselves whatever it says.
    void launch(bool removeAfter = true);
    // Ends the effect now: clears a skeleton's tracks, stops its frame listener and removes what it drew.
    void remove();

    // the effect's skeleton (nullptr for image effects, or when it could not be read)
    SkeletonObjectPtr spineObject{};
    // the flying sprite of the one-sprite effects
    std::shared_ptr<engine::ImageRect> sprite{};

    std::function<void(Effect& self, bool removeAfter)> starter{};

private:
    bool launched_ = false;
};
using EffectPtr = std::shared_ptr<Effect>;

// The bang of rockets, grenades and bombs: flares below, the bang skeleton above.
class RocketBang : public Effect {
public:
    engine::GroupPtr flares{};
    engine::GroupPtr bang{};
};
using RocketBangPtr = std::shared_ptr<RocketBang>;

EffectPtr createBeam(const EffectParams& params);
EffectPtr createShipBeam(const EffectParams& params);
EffectPtr createSting(const EffectParams& params);
EffectPtr createGranata(const EffectParams& params);
EffectPtr createFlyingBubble(const EffectParams& params);
EffectPtr createRocket(const EffectParams& params);
RocketBangPtr createRocketBang(const EffectParams& params);
// Fires at once; oncomplete when the last rocket arrives (on the next frame when there are no bombs).
void createRocketVolley(const EffectParams& params);
EffectPtr createEmi(const EffectParams& params);
// Looping markers, playing at once: the caller stops them with remove().
EffectPtr createDefense(const EffectParams& params);
EffectPtr createAiming(const EffectParams& params);
std::shared_ptr<engine::ImageRect> createParalyzed(const EffectParams& params);
std::shared_ptr<engine::ImageRect> createTelepat(const EffectParams& params);
EffectPtr createHandStrike(const EffectParams& params);
RocketBangPtr createSelfbombBang(const EffectParams& params);
RocketBangPtr createRadiationbombBang(const EffectParams& params);
RocketBangPtr createRocketNeighbourBang(const EffectParams& params);
EffectPtr createRepairHilling(const EffectParams& params);
EffectPtr createBrainbang(const EffectParams& params);
EffectPtr createTeslaBang(const EffectParams& params);
EffectPtr createSporeBeam(const EffectParams& params);
EffectPtr createCalmarAttack(const EffectParams& params);
EffectPtr createLightning(const EffectParams& params);
EffectPtr createShieldBroken(const EffectParams& params);
EffectPtr createRicoshet(const EffectParams& params);

} // namespace gameui
