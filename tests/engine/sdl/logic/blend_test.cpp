// The display's blend modes as the renderer hands them to GL, and the skeleton slots' modes on the way there.
#include "../../../../engine/src/sdl/SdlRenderer.hpp"

#include <engine/skeleton_group.hpp>

#include <gtest/gtest.h>

using engine::BlendMode;
using engine::sdl::Blend;

// Each row pairs a mode with the blend of the same name, so two swapped cases in toBlend fail
// here.
TEST(BlendMapping, EveryDisplayModeReachesItsOwnGlBlend)
{
    const struct {
        BlendMode mode;
        Blend blend;
    } cases[] = {
        {BlendMode::normal, Blend::normal}, {BlendMode::add, Blend::add},     {BlendMode::multiply, Blend::multiply},
        {BlendMode::screen, Blend::screen}, {BlendMode::erase, Blend::erase},
    };
    for (const auto& c : cases) {
        // The cast lets a failure print the mode's number, as a scoped enum has no stream output
        // of its own.
        EXPECT_EQ(engine::sdl::toBlend(c.mode), c.blend) << static_cast<int>(c.mode);
    }
}

// This is the step before toBlend: a slot's Additive becomes add here, which the test above
// follows to Blend::add. No slot mode in the table leads to erase.
TEST(BlendMapping, SkeletonSlotModesBecomeDisplayModes)
{
    const struct {
        engine::spine::BlendMode slot;
        BlendMode mode;
    } cases[] = {
        {engine::spine::BlendMode::Normal, BlendMode::normal},
        {engine::spine::BlendMode::Additive, BlendMode::add},
        {engine::spine::BlendMode::Multiply, BlendMode::multiply},
        {engine::spine::BlendMode::Screen, BlendMode::screen},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::skeletonBlendMode(c.slot), c.mode) << static_cast<int>(c.slot);
    }
}
