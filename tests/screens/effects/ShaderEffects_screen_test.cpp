// The game's shader effects drawn on offscreen GL at fixed times: every kernel compiles, and the gallery is
// checked at known pixels.
#include "screens/ScreenFixture.hpp"

#include "Utils/Constants.hpp"
#include "Utils/graphics/hyperspace.hpp"
#include "Utils/graphics/kernels.hpp"
#include "Utils/graphics/landingStars.hpp"
#include "Utils/graphics/offset.hpp"
#include "Utils/graphics/sh.hpp"
#include "Utils/graphics/sun_shader.hpp"
#include "Utils/graphics/toplanet.hpp"

#include <engine/effect.hpp>
#include <engine/log.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using screentest::Rgba;

const Rgba kFloor = {20, 30, 80, 255};

// the seven visual numbers of a planet type: density, shine, light side, turning, drift, cloud height, opacity
const std::vector<float> kCloudy = {0.6f, 0, 1, 0.5f, 0.5f, 0.3f, 0.8f};
const std::vector<float> kBare = {0, 0, 1, 0.5f, 0.5f, 0, 0};

class ShaderEffectsScreenTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        screentest::ScreenTest::SetUp();
        backend->takeGlErrors();
        setScreenMetrics({});
        for (bool (*reg)() : {graphics::sh::registerEffect, graphics::sun_shader::registerEffect,
                              graphics::toplanet::registerEffect, graphics::hyperspace::registerEffect,
                              graphics::landingStars::registerEffect, graphics::offset::registerEffect}) {
            ASSERT_TRUE(reg());
        }
        engine::runtime::setFrameClock([this] { return clockMs; });
    }

    void TearDown() override
    {
        engine::runtime::setFrameClock(nullptr);
        screentest::ScreenTest::TearDown();
    }

    // Game time to that many seconds, a frame at a time (one frame never adds more than a quarter second).
    void at(double seconds)
    {
        while (engine::runtime::timeMs() < seconds * 1000 - 1e-3) {
            clockMs += engine::runtime::kFrameMs;
            engine::runtime::beginFrame();
        }
    }

    void addFloor()
    {
        auto floor = engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750);
        floor->setFillColor(kFloor[0] / 255.0f, kFloor[1] / 255.0f, kFloor[2] / 255.0f);
    }

    // A picture of w x h pixels drawn by build in the top-left corner of an empty stage, saved as a PNG.
    std::string picture(const std::string& name, int w, int h, const std::function<void(engine::Group&)>& build)
    {
        auto group = engine::newGroup(&engine::displayRoot());
        build(*group);
        const auto path = engine::documentsDir() / name;
        EXPECT_TRUE(backend->saveScreenshot(engine::displayRoot(), path, w, h));
        group->removeSelf();
        return path.string();
    }

    // left half red, right half green
    std::string halves()
    {
        return picture("halves.png", 64, 16, [](engine::Group& g) {
            engine::newRect(&g, 16, 8, 32, 16)->setFillColor(1, 0, 0);
            engine::newRect(&g, 48, 8, 32, 16)->setFillColor(0, 1, 0);
        });
    }

    // an uneven red noise on 8 by 8 cells
    std::string noise()
    {
        return picture("noise.png", 64, 64, [](engine::Group& g) {
            for (int i = 0; i < 64; ++i) {
                const float level = static_cast<float>((i * 37) % 64) / 63.0f;
                engine::newRect(&g, static_cast<float>(i % 8 * 8 + 4), static_cast<float>(i / 8 * 8 + 4), 8, 8)
                    ->setFillColor(level, level * 0.5f, 0);
            }
        });
    }

    std::shared_ptr<engine::Rect> planet(float x, float y, const std::string& surface, const std::vector<float>& visual)
    {
        auto p = engine::newRect(&engine::displayRoot(), x, y, 300, 300);
        p->fill = engine::Paint::compositeFill(surface, surface);
        p->fill.effect = graphics::sh::kEffectName;
        p->setEffectParam("params", visual);
        return p;
    }

    // How much the grey of column b differs from column a, on average over rows y0 to y1.
    double columnDifference(int a, int b, int y0, int y1) const
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y) {
            const Rgba pa = pixel(static_cast<float>(a), static_cast<float>(y));
            const Rgba pb = pixel(static_cast<float>(b), static_cast<float>(y));
            sum += std::abs((pa[0] + pa[1] + pa[2]) - (pb[0] + pb[1] + pb[2])) / 3.0;
        }
        return sum / (y1 - y0);
    }

    int lit(int x0, int y0, int x1, int y1, int threshold = 60) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgba c = pixel(static_cast<float>(x), static_cast<float>(y));
                n += (c[0] + c[1] + c[2]) / 3 > threshold ? 1 : 0;
            }
        }
        return n;
    }

    double clockMs = 0;
};

TEST_F(ShaderEffectsScreenTest, GalleryOfEveryEffectCompilesAndDrawsAtAFixedTime)
{
    const std::string surface = halves();
    const std::string grain = noise();
    addFloor();
    at(1.5);
    engine::LogCapture log;

    // clouds without blue, so blue on the disc could only be the floor showing through
    planet(167, 190, surface, kCloudy)->setEffectParam("cloudColor", std::vector<float>{1, 0.8f, 0});
    planet(500, 190, surface, kBare);
    auto sun = engine::newRect(&engine::displayRoot(), 833, 190, 320, 180);
    sun->fill = engine::Paint::effectFill(graphics::sun_shader::kEffectName);
    sun->setEffectParam("mainColor", std::vector<float>{1, 1, 0});
    auto stars = engine::newRect(&engine::displayRoot(), 1167, 190, 300, 300);
    stars->fill = engine::Paint::effectFill(graphics::toplanet::kEffectName);
    stars->setEffectParam("speed", 0.5f);

    for (const float x : {167.0f, 500.0f}) {
        auto tunnel = engine::newImageRect(&engine::displayRoot(), grain, 300, 300);
        ASSERT_TRUE(tunnel);
        tunnel->x = x;
        tunnel->y = 560;
        tunnel->fill.effect = graphics::hyperspace::kEffectName;
        tunnel->setEffectParam("speed", x < 300 ? 0.0f : 1.0f);
    }
    auto landing = engine::newRect(&engine::displayRoot(), 833, 560, 300, 300);
    landing->fill = engine::Paint::effectFill(graphics::landingStars::kEffectName);
    const std::vector<std::pair<float, float>> layers = {{480, -1}, {560, 1}, {640, 0.25f}};
    for (const auto& [y, shift] : layers) {
        auto layer = engine::newImageRect(&engine::displayRoot(), surface, 300, 60);
        ASSERT_TRUE(layer);
        layer->x = 1167;
        layer->y = y;
        if (shift >= 0) {
            layer->fill.effect = graphics::offset::kEffectName;
            layer->setEffectParam("x", shift);
        }
    }
    draw("shader_effects");

    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(".custom."), std::string::npos) << "a kernel failed: " << line;
    }

    // planets: an opaque disc (no floor blue shows through), the floor untouched past the shell
    for (const float x : {167.0f, 500.0f}) {
        EXPECT_LT(pixel(x, 190)[2], 40) << "opaque disc at " << x;
        EXPECT_TRUE(screentest::ScreenTest::near(pixel(x - 140, 190 - 140), kFloor, 2)) << "off the disc at " << x;
    }
    EXPECT_TRUE(screentest::ScreenTest::near(pixel(500 - 116, 190), kFloor, 2)) << "a bare planet has no shell";
    // the disc's rim lies 112 pixels from its centre, the shell's 120
    int shellPixels = 0;
    for (int y = 180; y < 200; ++y) {
        for (int x = 167 - 120; x < 167 - 113; ++x) {
            shellPixels +=
                screentest::ScreenTest::near(pixel(static_cast<float>(x), static_cast<float>(y)), kFloor, 4) ? 0 : 1;
        }
    }
    EXPECT_GT(shellPixels, 20) << "clouds show between the rim and the shell";

    // the sun: a bright yellow core, fading into the floor at its corners
    const Rgba core = pixel(833, 190);
    EXPECT_GT(core[0], 200);
    EXPECT_GT(core[1], 200);
    EXPECT_TRUE(screentest::ScreenTest::near(pixel(833 - 155, 190 - 85), kFloor, 12));

    EXPECT_GT(lit(1017, 40, 1317, 340, 40), 50) << "star streaks";
    EXPECT_EQ(count({0, 0, 0, 255}, 17, 410, 317, 710, 0), 300 * 300) << "the closed tunnel is black";
    EXPECT_GT(lit(350, 410, 650, 710), 3000) << "the open tunnel";
    const Rgba centre = pixel(500, 560);
    EXPECT_LT(centre[0] + centre[1] + centre[2], 30) << "its centre stays dark";
    EXPECT_GT(lit(683, 410, 983, 710, 30), 20) << "landing streaks";

    // offset: x 1 is the plain layer, 0.25 brings the left quarter to the right end
    for (const int x : {1030, 1100, 1230, 1300}) {
        EXPECT_TRUE(
            screentest::ScreenTest::near(pixel(static_cast<float>(x), 560), pixel(static_cast<float>(x), 480), 2))
            << x;
    }
    EXPECT_TRUE(screentest::ScreenTest::near(pixel(1030, 640), {255, 0, 0, 255}, 2)) << "u 0.04 reads 0.29";
    EXPECT_TRUE(screentest::ScreenTest::near(pixel(1100, 640), {0, 255, 0, 255}, 2)) << "u 0.28 reads 0.53";
    EXPECT_TRUE(screentest::ScreenTest::near(pixel(1300, 640), {255, 0, 0, 255}, 2)) << "the left quarter wraps";
}

TEST_F(ShaderEffectsScreenTest, PlanetTurnsByItsTurningSpeed)
{
    const std::string surface = halves();
    addFloor();
    struct Case {
        float turning;
        // which half each side of the disc's centre shows after two seconds: red (true) or green
        bool leftRed;
        bool rightRed;
    };
    // 0.025 texture widths a second: the points read u 0.475 and 0.525 at rest and move by 0.05
    const std::vector<Case> cases = {{0.5f, true, false}, {0.45f, false, false}, {0.55f, true, true}};
    std::vector<std::shared_ptr<engine::Rect>> planets;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<float> visual = kBare;
        visual[3] = cases[i].turning;
        planets.push_back(planet(200 + 450 * static_cast<float>(i), 375, surface, visual));
    }
    auto redAt = [this](float x) {
        const Rgba c = pixel(x, 375);
        return c[0] > c[1];
    };
    at(0);
    draw("planet_turning_0s");
    for (size_t i = 0; i < cases.size(); ++i) {
        const float x = 200 + 450 * static_cast<float>(i);
        EXPECT_TRUE(redAt(x - 23)) << cases[i].turning << " at rest";
        EXPECT_FALSE(redAt(x + 23)) << cases[i].turning << " at rest";
    }
    const std::vector<uint8_t> first = pixels;
    at(2);
    draw("planet_turning_2s");
    for (size_t i = 0; i < cases.size(); ++i) {
        const float x = 200 + 450 * static_cast<float>(i);
        EXPECT_EQ(redAt(x - 23), cases[i].leftRed) << cases[i].turning;
        EXPECT_EQ(redAt(x + 23), cases[i].rightRed) << cases[i].turning;
    }
    // the still planet is the same picture at both times
    int changed = 0;
    for (int y = 225; y < 525; ++y) {
        for (int x = 50; x < 350; ++x) {
            const size_t k = (static_cast<size_t>(y) * 1334 + static_cast<size_t>(x)) * 4;
            changed += first[k] != pixels[k] || first[k + 1] != pixels[k + 1] ? 1 : 0;
        }
    }
    EXPECT_EQ(changed, 0);
}

TEST_F(ShaderEffectsScreenTest, EveryShippedPlanetMapContinuesFromItsRightEdgeToItsLeft)
{
    std::vector<std::string> maps;
    for (const auto& entry : std::filesystem::directory_iterator(engine::resourceDir() / "GameResources/planets")) {
        const std::string name = entry.path().filename().string();
        if (name.find("_texture") != std::string::npos && entry.path().extension() == ".jpg") {
            maps.push_back("GameResources/planets/" + name);
        }
    }
    std::sort(maps.begin(), maps.end());
    ASSERT_GE(maps.size(), 10u);
    for (const std::string& map : maps) {
        const auto size = engine::imageSize(map);
        ASSERT_TRUE(size) << map;
        const auto [w, h] = *size;
        ASSERT_LE(w, 1334);
        ASSERT_LE(h, 750);
        auto image = engine::newImageRect(&engine::displayRoot(), map, static_cast<float>(w), static_cast<float>(h));
        ASSERT_TRUE(image) << map;
        image->x = static_cast<float>(w) / 2;
        image->y = static_cast<float>(h) / 2;
        pixels = backend->renderPixels(engine::displayRoot());
        if (map == maps.front()) {
            draw("planet_map_flat");
        }
        image->removeSelf();
        double inner = 0;
        for (int x = 1; x + 2 < w; ++x) {
            inner += columnDifference(x, x + 1, 0, h);
        }
        inner /= w - 3;
        // the wrap sits between the last column and the first: no step there or beside it stands out
        const double bound = 2 * inner + 4;
        EXPECT_LE(columnDifference(w - 2, w - 1, 0, h), bound) << map << ": the right edge column";
        EXPECT_LE(columnDifference(w - 1, 0, 0, h), bound) << map << ": from the right edge to the left";
        EXPECT_LE(columnDifference(0, 1, 0, h), bound) << map << ": the left edge column";
    }
}

TEST_F(ShaderEffectsScreenTest, ATurningPlanetShowsNoMeridianWhereItsMapWraps)
{
    addFloor();
    // turning at full speed, a quarter turn a second
    std::vector<float> visual = kBare;
    visual[3] = 1;
    const std::vector<std::string> maps = {"GameResources/planets/22_texture@2x.jpg",
                                           "GameResources/planets/8_texture@2x.jpg",
                                           "GameResources/planets/4_texture_mini@2x.jpg"};
    for (size_t i = 0; i < maps.size(); ++i) {
        planet(200 + 450 * static_cast<float>(i), 375, maps[i], visual);
    }
    // after two seconds the map has turned by half: where it wraps faces the viewer down the disc's centre
    at(2);
    draw("planet_seam_facing");
    for (size_t i = 0; i < maps.size(); ++i) {
        const int cx = 200 + 450 * static_cast<int>(i);
        double elsewhere = 0;
        int n = 0;
        for (int x = cx - 40; x < cx + 40; ++x) {
            if (std::abs(x - cx) >= 10) {
                elsewhere += columnDifference(x, x + 1, 335, 415);
                ++n;
            }
        }
        elsewhere /= n;
        for (int x = cx - 4; x < cx + 4; ++x) {
            EXPECT_LE(columnDifference(x, x + 1, 335, 415), 2 * elsewhere + 3)
                << maps[i] << ": a line at " << x - cx << " from the centre (steps elsewhere " << elsewhere << ")";
        }
    }
}

TEST_F(ShaderEffectsScreenTest, CloudsAreTheSameOneTurnOnSoTheyCloseUpRoundTheSphere)
{
    // red: how far the fractal one turn on (u + 1) lies from it, magnified; green: the fractal itself
    engine::EffectDefinition check;
    check.category = "generator";
    check.name = "cloudTurn";
    check.fragment = std::string(graphics::kNoiseGlsl) + R"(
vec4 kernel(vec2 texCoord) {
    // u from -1 to 2 and past 40, over the whole height of the map
    vec2 p = vec2(texCoord.x * 3.0 - 1.0 + step(0.5, texCoord.y) * 40.0, -fract(texCoord.y * 2.0));
    float here = cloudFractal(p, 25.0);
    float turned = cloudFractal(p + vec2(1.0, 0.0), 25.0);
    return vec4(clamp(abs(here - turned) * 20.0, 0.0, 1.0), 0.5 + here, 0.0, 1.0);
}
)";
    ASSERT_TRUE(engine::defineEffect(check));
    auto field = engine::newRect(&engine::displayRoot(), 667, 375, 1200, 600);
    field->fill = engine::Paint::effectFill(check.fullName());
    draw("cloud_fractal_turned");
    int apart = 0;
    int low = 255;
    int high = 0;
    for (int y = 80; y < 670; y += 2) {
        for (int x = 70; x < 1264; x += 2) {
            const Rgba c = pixel(static_cast<float>(x), static_cast<float>(y));
            apart += c[0] > 2 ? 1 : 0;
            low = std::min(low, c[1]);
            high = std::max(high, c[1]);
        }
    }
    EXPECT_EQ(apart, 0) << "points where the clouds one turn on differ";
    EXPECT_GT(high - low, 100) << "the clouds still vary";
}

} // namespace
