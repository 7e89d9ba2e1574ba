// The game's shader effects: each registers under its full name with the parameters and defaults the kernels
// read, and registering again changes nothing.
#include "Utils/Constants.hpp"
#include "Utils/graphics/hyperspace.hpp"
#include "Utils/graphics/landingStars.hpp"
#include "Utils/graphics/offset.hpp"
#include "Utils/graphics/sh.hpp"
#include "Utils/graphics/sun_shader.hpp"
#include "Utils/graphics/toplanet.hpp"

#include <engine/effect.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Params = std::map<std::string, std::vector<float>>;

// One expected row per effect: the module's two functions and what the registered definition must
// hold. Both parameter maps are compared whole, so an extra parameter fails just as a missing one
// does.
struct Module {
    const char* fullName;
    bool (*registerEffect)();
    engine::EffectDefinition (*definition)();
    bool timeDependent;
    Params uniforms;
    Params vertexData;
};

// The table is built on the first call and shared by both tests through a reference, so a new
// effect needs only a new row here.
const std::vector<Module>& modules()
{
    static const std::vector<Module> all = {
        {"composite.custom.planet",
         graphics::sh::registerEffect,
         graphics::sh::definition,
         true,
         {{"params", std::vector<float>(9, 1.0f)}, {"cloudColor", {1, 1, 1}}},
         {}},
        {"generator.custom.sun",
         graphics::sun_shader::registerEffect,
         graphics::sun_shader::definition,
         true,
         {{"mainColor", {0, 1, 0}}, {"secondaryColor", {1, 0, 0}}},
         {}},
        {"generator.custom.toPlanet",
         graphics::toplanet::registerEffect,
         graphics::toplanet::definition,
         true,
         {},
         {{"speed", {0}}}},
        {"filter.custom.anotherDimension",
         graphics::hyperspace::registerEffect,
         graphics::hyperspace::definition,
         true,
         {{"speed", {1}}, {"color1", {1, 0, 0}}, {"color2", {1, 1, 0}}},
         {}},
        {"generator.custom.landing",
         graphics::landingStars::registerEffect,
         graphics::landingStars::definition,
         true,
         {},
         {}},
        {"filter.custom.offset",
         graphics::offset::registerEffect,
         graphics::offset::definition,
         false,
         {},
         {{"x", {0}}}},
    };
    return all;
}

// Keying by name makes the comparison independent of the order in which an effect lists its
// parameters. A name listed twice would keep its last default.
Params byName(const std::vector<engine::EffectParam>& list)
{
    Params out;
    for (const auto& p : list) {
        out[p.name] = p.defaultValue;
    }
    return out;
}

TEST(ShaderEffects, EachRegistersUnderItsFullNameWithItsParameters)
{
    for (const Module& m : modules()) {
        ASSERT_TRUE(m.registerEffect()) << m.fullName;
        const engine::EffectDefinition* d = engine::findEffect(m.fullName);
        // Has to be an ASSERT, because the lines below read through the pointer. It ends the whole
        // test, so the modules after a missing one are not checked.
        ASSERT_NE(d, nullptr) << m.fullName;
        EXPECT_EQ(d->fullName(), m.fullName);
        EXPECT_EQ(d->isTimeDependent, m.timeDependent) << m.fullName;
        EXPECT_EQ(byName(d->uniforms), m.uniforms) << m.fullName;
        EXPECT_EQ(byName(d->vertexData), m.vertexData) << m.fullName;
        // find() gives npos for absent text, so EXPECT_NE here demands the kernel's signature and
        // EXPECT_EQ on the next line forbids a loop.
        EXPECT_NE(d->fragment.find("vec4 kernel(vec2 texCoord)"), std::string::npos) << m.fullName;
        EXPECT_EQ(d->fragment.find("for ("), std::string::npos) << m.fullName << ": kernels have no loops";
    }
}

TEST(ShaderEffects, SunAndTunnelHoldTheAspectRatioOfTheirLoadAndARepeatedRegistrationChangesNothing)
{
    // Registering first lets this test run alone, and the lookups below read through findEffect()
    // without a null check.
    for (const Module& m : modules()) {
        ASSERT_TRUE(m.registerEffect()) << m.fullName;
    }
    // Copies of the source text, so the later comparison is against the state before the metrics
    // change.
    const std::string sunBefore = engine::findEffect("generator.custom.sun")->fragment;
    const std::string tunnelBefore = engine::findEffect("filter.custom.anotherDimension")->fragment;

    // definition() writes the current ratio into the source on each call: 1000 by 1000 gives
    // 1.000000.
    ScreenMetrics square;
    square.screenW = 1000;
    square.screenH = 1000;
    setScreenMetrics(square);
    const std::string squareSun = graphics::sun_shader::definition().fragment;
    EXPECT_NE(squareSun.find("const float aspectRatio = 1.000000;"), std::string::npos);
    EXPECT_NE(graphics::hyperspace::definition().fragment.find("const float aspectRatio = 1.000000;"),
              std::string::npos);
    // Registering again under the square metrics still reports success, though definition() now
    // yields different text from what is registered.
    for (const Module& m : modules()) {
        EXPECT_TRUE(m.registerEffect()) << m.fullName;
    }
    // The metrics are shared state. The defaults must be back before the last check, which expects
    // 1334 / 750 = 1.778667.
    setScreenMetrics({});

    EXPECT_EQ(engine::findEffect("generator.custom.sun")->fragment, sunBefore);
    EXPECT_EQ(engine::findEffect("filter.custom.anotherDimension")->fragment, tunnelBefore);
    EXPECT_NE(graphics::sun_shader::definition().fragment.find("const float aspectRatio = 1.778667;"),
              std::string::npos)
        << "the landscape content area, 1334 by 750";
}

} // namespace
