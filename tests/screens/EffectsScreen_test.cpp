// The combat and impact effects caught mid-run on one picture: two beams at full length, a rocket bang with its
// flares, the EMP strips on their way, a flipped rocket and the flying resource icon, and the newest runtime's
// ricochet.
#include "ScreenFixture.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/gameui/EffectParts.hpp"
#include "Utils/gameui/Effects.hpp"
#include "Utils/gameui/KitSound.hpp"

#include <engine/random.hpp>

#include <functional>
#include <vector>

namespace {

using namespace screentest;

using EffectsScreen = ScreenTest;

const Rgba kFloor = {16, 20, 40, 255};

} // namespace

TEST_F(EffectsScreen, GalleryOfEffectsAtFixedTimes)
{
    setScreenMetrics({});
    resetGlobals();
    gameui::installKit();
    engine::seedRandom(3);
    engine::runtime::setFrameClock(nullptr);
    engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750)
        ->setFillColor(kFloor[0] / 255.0f, kFloor[1] / 255.0f, kFloor[2] / 255.0f);
    auto layer = engine::newGroup(&engine::displayRoot());

    const auto bang = gameui::effects::loadEffectSkeleton("rocket", "rocket_bang.json", 0.5, "");
    ASSERT_TRUE(bang);
    const double b = bang->setAnimationByType({"bang", std::nullopt}, false) * 1000;
    const auto ricochet = gameui::effects::loadEffectSkeleton("ricoshet", "effect_ricoshet.json", 1, "4.0");
    ASSERT_TRUE(ricochet);
    const double s = gameui::effects::playLooping(*ricochet, "animation");

    // Each effect is launched so that the picture, drawn at 2000 ms, catches it at its moment.
    struct Timed {
        double lead;
        std::function<void()> start;
    };
    gameui::EffectParams base;
    base.group = layer.get();
    const auto shot = [&](float x1, float y1, float x2, float y2) {
        gameui::EffectParams p = base;
        p.x1 = x1;
        p.y1 = y1;
        p.x2 = x2;
        p.y2 = y2;
        return p;
    };
    const std::vector<Timed> schedule = {
        // 400 long: T = 136.6 ms, so the beams are at full length after 130 ms
        {130, [&] { gameui::createBeam(shot(80, 90, 480, 90))->launch(true); }},
        {130,
         [&] {
             auto p = shot(80, 170, 480, 170);
             gameui::createShipBeam(p)->launch(true);
         }},
        {b / 4 + 420,
         [&] {
             auto p = shot(0, 0, 280, 440);
             gameui::createRocketBang(p)->launch(true);
         }},
        {700, [&] { gameui::createEmi(shot(650, 110, 1250, 110))->launch(true); }},
        {400,
         [&] {
             auto p = shot(1250, 300, 620, 460);
             p.flip = true;
             gameui::createRocket(p)->launch(true);
         }},
        {360,
         [&] {
             auto p = shot(700, 700, 1250, 560);
             p.image = "info-energy";
             p.scale = 1.5f;
             p.finscale = 1.5f;
             gameui::createFlyingBubble(p)->launch(true);
         }},
        {s / 2,
         [&] {
             auto p = shot(0, 0, 1080, 420);
             p.finscale = -1.5f;
             gameui::createRicoshet(p)->launch(true);
         }},
    };
    std::vector<bool> started(schedule.size(), false);
    while (engine::runtime::timeMs() < 2000 - 1e-6) {
        for (size_t i = 0; i < schedule.size(); ++i) {
            if (!started[i] && engine::runtime::timeMs() >= 2000 - schedule[i].lead) {
                started[i] = true;
                schedule[i].start();
            }
        }
        engine::runtime::beginFrame();
        engine::runtime::stepFrame();
    }
    draw("effects_gallery");

    // pixels of the box whose colour passes the test
    const auto where = [this](int x0, int y0, int x1, int y1, const std::function<bool(const Rgba&)>& is) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += is(pixel(static_cast<float>(x), static_cast<float>(y))) ? 1 : 0;
            }
        }
        return n;
    };
    // the red laser along y 90 and the ship's orange gun beam along y 170
    EXPECT_GT(where(100, 84, 420, 97, [](const Rgba& c) { return c[0] > 200 && c[2] < 160; }), 400);
    EXPECT_GT(where(100, 160, 420, 181, [](const Rgba& c) { return c[0] > 200 && c[1] > 100; }), 3000);
    // gray flares spread around the bang
    EXPECT_GT(
        where(80, 240, 480, 640,
              [](const Rgba& c) { return std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12 && c[0] > 90; }),
        1500);
    // light blue EMP strips between source and target
    EXPECT_GT(where(650, 40, 1260, 180, [](const Rgba& c) { return c[2] > 200 && c[0] > 120; }), 300);
    // the flipped rocket's red nose on its left, toward its target
    EXPECT_GT(where(1100, 280, 1200, 420, [](const Rgba& c) { return c[0] > 170 && c[1] < 90; }), 40);
    // the yellow energy icon on its way to the panel
    EXPECT_GT(where(700, 480, 1260, 720, [](const Rgba& c) { return c[0] > 200 && c[1] > 150 && c[2] < 120; }), 200);
    // the ricochet drawn at its target
    EXPECT_GT(where(980, 300, 1180, 540, [](const Rgba& c) { return !near(c, kFloor, 10); }), 500);
    // space left untouched in the middle
    EXPECT_TRUE(near(pixel(667, 330), kFloor, 2));
}
