// The combat and impact effects on the virtual clock: when each calls oncomplete (once), that nothing of it is
// left afterwards, its sound, and the cases of beams, EMP strips, volleys, bombs, flipped rockets and strikes.
#include "Utils/ui/KitFixture.hpp"

#include "Utils/Globals.hpp"
#include "Utils/gameui/EffectParts.hpp"
#include "Utils/gameui/Effects.hpp"

#include <engine/random.hpp>

#include <cmath>
#include <functional>

namespace {

using gameui::EffectParams;

// Objects of that name anywhere below the group.
int countNamed(const engine::DisplayObject& object, const std::string& name)
{
    // The object itself is tested first, so a group that bears the name counts along with its
    // matching descendants. Other objects than groups end the recursion.
    int n = object.name == name ? 1 : 0;
    if (object.isGroup()) {
        for (const auto& child : static_cast<const engine::Group&>(object).children()) {
            n += countNamed(*child, name);
        }
    }
    return n;
}

// Each test builds its effects into layer and reads the outcome from calls and calledAt, which the
// callback set in shot() fills in. An empty layer at the end shows that an effect took all its
// pieces with it.
class EffectsTest : public KitTest {
protected:
    // The base set-up runs first because the layer is hung under root(). The fixed seed makes the
    // effects that draw random numbers from the engine repeat the same run each time.
    void SetUp() override
    {
        KitTest::SetUp();
        resetGlobals();
        engine::seedRandom(7);
        layer = engine::newGroup(&root());
    }

    // A shot 205 long from left to right.
    EffectParams shot()
    {
        // The points share one y, so the distance is simply 305 - 100 = 205, the D behind the
        // expected times below. The callback captures the fixture and only counts and stamps the
        // clock; a test that needs to look at something at the moment of completion puts its own
        // callback in p.oncomplete.
        EffectParams p;
        p.group = layer.get();
        p.x1 = 100;
        p.y1 = 300;
        p.x2 = 305;
        p.y2 = 300;
        p.oncomplete = [this](engine::DisplayObject*) {
            ++calls;
            calledAt = driver->timeMs();
        };
        return p;
    }

    // S of an effect skeleton's looping animation, in ms.
    static double skeletonMs(const char* folder, const char* json, double scale, const char* version,
                             const char* animation, std::optional<double> timeScale = std::nullopt)
    {
        // The length is measured on a second skeleton loaded with the arguments the effect is
        // expected to use, so the expected times follow the animation data instead of fixed
        // numbers. A skeleton that does not load gives -1, which stays negative after the factors
        // in the case table and so fails the check that due is above 0.
        auto object = gameui::effects::loadEffectSkeleton(folder, json, scale, version, timeScale);
        return object ? gameui::effects::playLooping(*object, animation) : -1;
    }

    static double bangMs()
    {
        // setAnimationByType gives seconds, hence the factor 1000. The bang plays once here,
        // unlike the looping animations measured by skeletonMs.
        auto object = gameui::effects::loadEffectSkeleton("rocket", "rocket_bang.json", 0.5, "");
        return object ? object->setAnimationByType({"bang", std::nullopt}, false) * 1000 : -1;
    }

    bool heard(const std::string& key) const { return std::find(sounds.begin(), sounds.end(), key) != sounds.end(); }

    engine::GroupPtr layer;
    int calls = 0;
    double calledAt = -1;
};

} // namespace

TEST_F(EffectsTest, EveryBuilderCompletesOnceAtItsPointAndLeavesNothing)
{
    const double s = 1;
    struct Case {
        const char* name;
        // The parameters come by reference so that a case can set an image or ask for the bang
        // sound before it builds. Each builder function also launches, so the effect's time starts
        // inside this call.
        std::function<void(EffectParams&)> build;
        // when oncomplete comes, in ms after launch
        std::function<double()> at;
        bool sound;
    };
    const auto launched = [](gameui::EffectPtr effect) { effect->launch(true); };
    // With D = 205 the fixed times are: beam 2 x 70 = 140, sting one T = 70, grenade D = 205,
    // rocket 100 + D = 305, EMP 300 + 2 x 205 = 710. The other cases take the whole length or a
    // fraction of their animation, such as half for the hand strike and 0.7 for the tesla bang.
    const Case cases[] = {
        {"beam", [&](EffectParams& p) { launched(gameui::createBeam(p)); }, [] { return 140.0; }, false},
        {"ship beam", [&](EffectParams& p) { launched(gameui::createShipBeam(p)); }, [] { return 140.0; }, false},
        {"sting", [&](EffectParams& p) { launched(gameui::createSting(p)); }, [] { return 70.0; }, false},
        {"grenade", [&](EffectParams& p) { launched(gameui::createGranata(p)); }, [] { return 205.0; }, true},
        {"flying icon",
         [&](EffectParams& p) {
             p.image = "info-energy";
             launched(gameui::createFlyingBubble(p));
         },
         [] { return 305.0; }, false},
        {"rocket", [&](EffectParams& p) { launched(gameui::createRocket(p)); }, [] { return 305.0; }, true},
        {"rocket bang", [&](EffectParams& p) { launched(gameui::createRocketBang(p)); }, bangMs, false},
        {"rocket bang with its sound",
         [&](EffectParams& p) {
             p.playSoundBang = true;
             launched(gameui::createRocketBang(p));
         },
         bangMs, true},
        // three strips: 3 x 100 ms, then 2 D
        {"EMP", [&](EffectParams& p) { launched(gameui::createEmi(p)); }, [] { return 300.0 + 410; }, false},
        {"hand strike", [&](EffectParams& p) { launched(gameui::createHandStrike(p)); },
         [] { return skeletonMs("scars", "scars.json", 0.2, "", "damage_2") / 2; }, false},
        {"self-bomb", [&](EffectParams& p) { launched(gameui::createSelfbombBang(p)); }, bangMs, true},
        {"radiation bomb", [&](EffectParams& p) { launched(gameui::createRadiationbombBang(p)); }, bangMs, true},
        {"neighbour bang",
         [&](EffectParams& p) {
             p.playSoundBang = true;
             launched(gameui::createRocketNeighbourBang(p));
         },
         bangMs, false},
        {"repair and heal", [&](EffectParams& p) { launched(gameui::createRepairHilling(p)); },
         [] { return skeletonMs("hill", "hill.json", 0.08, "", "heal"); }, false},
        {"brain bang", [&](EffectParams& p) { launched(gameui::createBrainbang(p)); },
         [] { return skeletonMs("brainbang", "brainbang.json", 0.09, "3.8", "bang") / 2; }, false},
        {"tesla bang", [&](EffectParams& p) { launched(gameui::createTeslaBang(p)); },
         [] { return 0.7 * skeletonMs("teslabang", "teslabang.json", 0.8, "3.8", "bang"); }, false},
        {"spore beam", [&](EffectParams& p) { launched(gameui::createSporeBeam(p)); },
         [] { return 0.7 * skeletonMs("sporebang", "sporebang.json", 0.2, "3.8", "bang", 0.35); }, false},
        {"calmar attack", [&](EffectParams& p) { launched(gameui::createCalmarAttack(p)); },
         [] { return 0.49 * skeletonMs("calmar", "calmar_attack.json", 0.35, "3.8", "attack"); }, false},
        {"lightning", [&](EffectParams& p) { launched(gameui::createLightning(p)); },
         [] { return 0.8 * skeletonMs("lightning", "lightning.json", 0.2, "3.8", "lightning"); }, false},
        {"broken shield", [&](EffectParams& p) { launched(gameui::createShieldBroken(p)); },
         [] { return skeletonMs("shieldbroken", "effect_shield_broken.json", 1, "4.0", "shield_broken"); }, false},
        {"ricochet", [&](EffectParams& p) { launched(gameui::createRicoshet(p)); },
         [] { return skeletonMs("ricoshet", "effect_ricoshet.json", 1, "4.0", "animation"); }, false},
    };
    (void)s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        calledAt = -1;
        sounds.clear();
        // The expected time is worked out before the effect exists, so the skeleton loaded for
        // measuring has no part in the run that is timed.
        const double due = c.at();
        ASSERT_GT(due, 0) << "the skeleton reads and plays";
        EffectParams p = shot();
        // The clock is read before build because build launches the effect. It runs on from case
        // to case, so times have to be compared relative to this start.
        const double start = driver->timeMs();
        c.build(p);
        // Stops 20 ms early, a little more than one 16.7 ms frame, so that rounding to whole
        // frames cannot bring the callback into this part.
        driver->advanceMs(due - 20);
        EXPECT_EQ(calls, 0) << "not before its point";
        // The long run does two jobs: it lets trailing pieces finish after oncomplete, and it
        // would reveal a second call, since calls is compared with exactly 1 afterwards.
        driver->advanceMs(4000);
        EXPECT_EQ(calls, 1);
        // a chain of timers and transitions starts each link on a frame: a few frames late at most
        EXPECT_GE(calledAt - start, due - 1e-6);
        EXPECT_LT(calledAt - start, due + 4 * engine::runtime::kFrameMs);
        EXPECT_EQ(layer->numChildren(), 0u) << "nothing left in the group";
        EXPECT_EQ(heard("battle/bang"), c.sound);
    }
}

TEST_F(EffectsTest, ABeamGrowsAndRetractsInTAndItsFlashPulsesEveryQuarter)
{
    EXPECT_DOUBLE_EQ(gameui::beamTime(205), 70);
    EffectParams p = shot();
    // The type selects the picture set; "g" has to lead to the beam_gl.png image checked below.
    p.type = "g";
    auto beam = gameui::createBeam(p);
    ASSERT_EQ(beam->numChildren(), 3u);
    EXPECT_NE(imagesOf(*beam)[0]->path.find("laser/beam_gl.png"), std::string::npos);
    // The middle piece fills what the two ends leave of the length: 205 - 24 = 181.
    EXPECT_NEAR(imagesOf(*beam)[1]->width, 205 - 24, 1e-3);
    EXPECT_FALSE(beam->isVisible);
    beam->launch(true);
    // Two frames are 33.3 ms, and 33.3 / 70 is about 0.48 of the growth. The wide limits allow for
    // a transition that begins a fraction of a frame late.
    driver->frames(2);
    EXPECT_GT(beam->xScale, 0.3f);
    EXPECT_LT(beam->xScale, 0.7f) << "half grown after 33 of 70 ms";
    EXPECT_FLOAT_EQ(beam->x, 100);
    // Five frames in all make 83.3 ms, past the 70 ms of growth, so the beam must already have
    // changed its origin and direction.
    driver->frames(3);
    // full length reached: it now runs from the target back and retracts
    EXPECT_FLOAT_EQ(beam->x, 305);
    EXPECT_FLOAT_EQ(beam->rotation, 180);
    ASSERT_EQ(countNamed(*layer, "beamFlash"), 1);
    // The flash was added to the layer last. The pointer is a shared one, so xScale can still be
    // read in the frame in which the flash leaves the group.
    const engine::DisplayObjectPtr flash = layer->children().back();
    float lowest = 1, highest = 0;
    // The scale is sampled once a frame until the beam completes. A quarter of T is 70 / 4 = 17.5
    // ms, close to one frame, so the samples land near both ends of the pulse. The 400 ms limit
    // ends the loop if no callback comes.
    while (calls == 0 && driver->timeMs() < 400) {
        driver->frames(1);
        lowest = std::min(lowest, flash->xScale);
        highest = std::max(highest, flash->xScale);
    }
    EXPECT_LT(lowest, 0.65f) << "shrinks toward 0.5 in 17.5 ms";
    EXPECT_GT(highest, 0.8f) << "and grows back";
    EXPECT_EQ(calls, 1);
    // The time is compared without a start value, unlike in the table test: the beam is launched
    // before this test moves the clock, so the expected value counts from zero.
    EXPECT_NEAR(calledAt, 140, 3 * engine::runtime::kFrameMs);
    EXPECT_EQ(countNamed(*layer, "beamFlash"), 0) << "the flash goes with the beam";
}

// The shot is 40 wide and 80 high, so D = round(89.44) = 89 and completion is due at 178 ms. Its
// length exceeds 64 but its width does not, and no strip appears: the strips are counted along x.
TEST_F(EffectsTest, ANarrowEmpShotShowsNoStripAndCompletesAfterTwiceTheDistance)
{
    EffectParams p = shot();
    p.x2 = 140;
    p.y2 = 380;
    const double d = std::round(std::hypot(40.0, 80.0));
    auto emi = gameui::createEmi(p);
    EXPECT_EQ(emi->numChildren(), 0u);
    const double start = driver->timeMs();
    emi->launch(true);
    // Runs to 158 ms without a call; the 60 ms that follow reach 218 ms, past the 178 ms that are
    // due.
    driver->advanceMs(2 * d - 20);
    EXPECT_EQ(calls, 0);
    driver->advanceMs(60);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(calledAt - start, 2 * d, 2 * engine::runtime::kFrameMs);

    // a wide one: a strip per 64 units, tinted
    EffectParams wide = shot();
    // The width becomes 420 - 100 = 320, and 320 / 64 gives the five strips. By the same rule the
    // 205 wide shot of the table test has three.
    wide.x2 = 420;
    wide.color = pColor.green;
    auto strips = gameui::createEmi(wide);
    ASSERT_EQ(strips->numChildren(), 5u);
    EXPECT_FLOAT_EQ(imagesOf(*strips)[0]->tint.g, static_cast<float>(pColor.green[1]));
}

TEST_F(EffectsTest, AVolleyOfSevenFiresFiveRocketsAndCompletesAtTheLastArrival)
{
    EffectParams p = shot();
    p.bombs = 7;
    int rocketsAtCompletion = -1;
    // This callback replaces the counting one because the rockets must be counted at the very
    // moment of completion; a count after the clock has run on could not tell whether one was
    // still flying when the turn went on.
    p.oncomplete = [&](engine::DisplayObject*) {
        ++calls;
        rocketsAtCompletion = countNamed(*layer, "rocket");
    };
    // No launch follows: the volley starts its own rockets. Seven bombs asked for still give five
    // rockets and five muzzle flashes at once, so the number is capped.
    gameui::createRocketVolley(p);
    EXPECT_EQ(countNamed(*layer, "rocket"), 5);
    EXPECT_EQ(countNamed(*layer, "muzzleFlash"), 5);
    driver->advanceMs(3000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rocketsAtCompletion, 0);
    driver->advanceMs(3000);
    EXPECT_EQ(layer->numChildren(), 0u);
    EXPECT_TRUE(heard("battle/bang"));

    // none asked for: the turn goes on at the next frame
    calls = 0;
    // An empty volley must still complete, or whoever waits for it would stand still. The callback
    // comes one frame later and not from inside the call, so the caller can finish its own set-up
    // first.
    p.bombs = 0;
    p.oncomplete = [&](engine::DisplayObject*) { ++calls; };
    gameui::createRocketVolley(p);
    EXPECT_EQ(calls, 0);
    driver->frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(EffectsTest, BombBangsSizeFlaresAndSound)
{
    // An area of 0 is the hit itself; other values stand for a neighbouring place and give a
    // smaller bang with fewer flares, such as 0.6 and 8 instead of 1 and 16 for the radiation
    // bomb. An unset playSoundBang leaves the choice to the builder: both bombs sound by default,
    // while the neighbour bang stays silent even when asked with true.
    struct Case {
        const char* what;
        std::function<gameui::RocketBangPtr(const EffectParams&)> build;
        int area;
        std::optional<bool> playSoundBang;
        float size;
        int flares;
        PaletteColor flareColor;
        bool sound;
    };
    const Case cases[] = {
        {"self-bomb next door, silenced", gameui::createSelfbombBang, 1, false, 0.8f, 0, pColor.gray, false},
        {"self-bomb hit", gameui::createSelfbombBang, 0, std::nullopt, 1, 8, pColor.gray, true},
        {"neighbour bang", gameui::createRocketNeighbourBang, 0, true, 1, 8, pColor.gray, false},
        {"radiation bomb next door", gameui::createRadiationbombBang, 2, std::nullopt, 0.6f, 8, pColor.bgreen, true},
        {"radiation bomb hit", gameui::createRadiationbombBang, 0, std::nullopt, 1, 16, pColor.bgreen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        EffectParams p = shot();
        p.area = c.area;
        p.playSoundBang = c.playSoundBang;
        auto bang = c.build(p);
        EXPECT_FLOAT_EQ(bang->bang->xScale, c.size);
        EXPECT_FLOAT_EQ(bang->bang->x, 305);
        bang->launch(true);
        // Flares come and go during the bang, so the test keeps the highest number alive at once
        // over 120 frames, which is 2000 ms.
        int most = 0;
        const engine::ImageRect* flare = nullptr;
        for (int i = 0; i < 120; ++i) {
            driver->frames(1);
            most = std::max(most, countNamed(*bang->flares, "flare"));
            // The colour is compared once, on the first flare seen, and through its green channel
            // only. After that the pointer serves just as a flag and is not read again, as the
            // flare may have left the group. The silenced self-bomb has no flares, so its colour
            // is not compared.
            if (!flare && bang->flares->numChildren() > 0) {
                flare = static_cast<const engine::ImageRect*>(bang->flares->children()[0].get());
                EXPECT_NEAR(flare->tint.g, c.flareColor[1], 1e-5);
            }
        }
        EXPECT_EQ(most, c.flares);
        EXPECT_EQ(heard("battle/bang"), c.sound);
        driver->advanceMs(2000);
        EXPECT_EQ(layer->numChildren(), 0u);
    }
}

TEST_F(EffectsTest, AFlippedRocketIsMirroredAndStillPointsAtItsTarget)
{
    for (const bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        EffectParams p = shot();
        // The target lies 500 to the left and 250 below, so D is about 559: the turn ends near 380
        // ms and the arrival is near 659 ms.
        p.x1 = 900;
        p.y1 = 200;
        p.x2 = 400;
        p.y2 = 450;
        p.flip = flip;
        auto rocket = gameui::createRocket(p);
        EXPECT_EQ(rocket->xScale < 0, flip);
        rocket->launch(true);
        // the turn ends at 100 + D / 2 and holds until arrival
        const double d = std::hypot(500.0, 250.0);
        // Stops at about 400 ms, between the end of the turn and the arrival, where the rocket
        // still exists and its angle has settled.
        driver->advanceMs(100 + d / 2 + 20);
        ASSERT_FALSE(rocket->isRemoved());
        EXPECT_EQ(rocket->xScale < 0, flip);
        // Two local points one unit apart are mapped to the screen, so the direction includes both
        // rotation and mirroring. The rotation value alone would differ between the flipped and
        // the plain rocket.
        const engine::Point tail = rocket->localToContent(0, 0);
        const engine::Point nose = rocket->localToContent(1, 0);
        // This is the cosine of the angle between the rocket's axis and the line of flight. A
        // value above 0.999 allows about 2.5 degrees; a rocket pointing backwards would give -1.
        const double along = ((nose.x - tail.x) * (p.x2 - p.x1) + (nose.y - tail.y) * (p.y2 - p.y1)) /
                             (std::hypot(nose.x - tail.x, nose.y - tail.y) * d);
        EXPECT_GT(along, 0.999) << "the nose points from the source to the target";
        // Lets this rocket arrive and clear away before the next round builds its own in the same
        // layer.
        driver->advanceMs(3000);
    }
}

TEST_F(EffectsTest, TheHandStrikeCompletesHalfwayWhileTheScratchShows)
{
    const double s = skeletonMs("scars", "scars.json", 0.2, "", "damage_2");
    ASSERT_GT(s, 0);
    EffectParams p = shot();
    // The factor goes straight into xScale, so -1 mirrors the scratch while it stays at the
    // target's x of 305.
    p.finscale = -1;
    auto strike = gameui::createHandStrike(p);
    EXPECT_FLOAT_EQ(strike->x, 305);
    EXPECT_FLOAT_EQ(strike->xScale, -1);
    ASSERT_TRUE(strike->spineObject);
    strike->launch(true);
    while (calls == 0) {
        driver->frames(1);
    }
    // Completion and removal are two separate moments here: the callback releases the turn at half
    // the animation, while the scratch stays visible and goes on receiving frames for the other
    // half.
    EXPECT_FALSE(strike->isRemoved());
    EXPECT_TRUE(strike->spineObject->group()->isVisible);
    EXPECT_TRUE(strike->spineObject->listening());
    // The second half plus 40 ms, a little over two frames, to allow for late steps. Removal must
    // also end the frame listening, or the skeleton would go on being stepped with nothing on
    // screen.
    driver->advanceMs(s / 2 + 40);
    EXPECT_TRUE(strike->isRemoved());
    EXPECT_FALSE(strike->spineObject->listening());
}

TEST_F(EffectsTest, LoopingMarkersPlayAtOnceUntilRemoved)
{
    EffectParams p = shot();
    p.finscale = 0.5f;
    // Both builders share one signature, so one loop covers them. They start without launch(),
    // stand at the source point, and scale by 1.5 times finscale: 0.5 x 1.5 = 0.75.
    for (const auto& make : {gameui::createDefense, gameui::createAiming}) {
        auto marker = make(p);
        ASSERT_TRUE(marker->spineObject);
        EXPECT_FLOAT_EQ(marker->x, 100);
        EXPECT_FLOAT_EQ(marker->xScale, 0.75f);
        driver->advanceMs(3000);
        EXPECT_TRUE(marker->spineObject->group()->isVisible) << "still playing";
        // The markers have no end of their own, so whoever creates one has to remove it; this call
        // is also what stops its frame listener.
        marker->remove();
        EXPECT_FALSE(marker->spineObject->listening());
    }
    EXPECT_EQ(layer->numChildren(), 0u);
    // This one takes its y from the shot but keeps x at 0, so it is not placed at either end of
    // the shot.
    auto paralyzed = gameui::createParalyzed(p);
    EXPECT_FLOAT_EQ(paralyzed->y, 300);
    EXPECT_FLOAT_EQ(paralyzed->x, 0);
    EXPECT_EQ(pieceName(*gameui::createTelepat(p)), "weapon-control");
    // None of the looping markers reports completion, even though p carries a callback and 6000 ms
    // have passed.
    EXPECT_EQ(calls, 0);
}
