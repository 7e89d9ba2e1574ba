// Skeleton objects of the older runtime and of the newest one, loaded from the shipped art as the game loads
// them and drawn side by side: both stand upright.
#include "ScreenFixture.hpp"

#include "Utils/gameui/SpineLoader.hpp"

namespace {

using namespace screentest;

using SkeletonObjectsScreen = ScreenTest;

TEST_F(SkeletonObjectsScreen, OlderAndNewestObjectsStandUprightSideBySide)
{
    struct Shown {
        Record params;
        float x, y;
    };
    const Shown shown[] = {
        {{{"fileName", "GameResources/units/ships/1/"}, {"atlasFile", "rocket1.atlas"}, {"jsonFile", "rocket1.json"}},
         400,
         500},
        {{{"fileName", "GameResources/animations/ricoshet/"},
          {"atlasFile", "effect_ricoshet.atlas"},
          {"jsonFile", "effect_ricoshet.json"},
          {"spineVersion", "4.0"}},
         900,
         500},
    };
    auto background = engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750);
    background->setFillColor(0.1f, 0.12f, 0.2f);
    std::vector<SkeletonObjectPtr> objects;
    for (const Shown& s : shown) {
        SkeletonObjectPtr object = gameui::loadSpineObject(s.params);
        ASSERT_NE(object, nullptr) << s.params.dump();
        object->group()->x = s.x;
        object->group()->y = s.y;
        engine::displayRoot().insert(object->group());
        object->onEnterFrame({1000, 60});
        objects.push_back(object);
    }
    draw("kit_skeleton_objects");

    // The placeholder figure's head leans right over its body, its arm points up to the right.
    const Rgba head = {0xf2, 0xd1, 0x6b, 255};
    const Rgba arm = {0x4f, 0xb3, 0xd9, 255};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.params.dump());
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        const int headAbove = count(head, x - 200, y - 250, x + 200, y);
        EXPECT_GT(headAbove, 100);
        EXPECT_EQ(count(head, x - 200, y + 1, x + 200, y + 250), 0) << "nothing of the head below the feet";
        EXPECT_GT(count(head, x, y - 250, x + 200, y), count(head, x - 200, y - 250, x, y)) << "leaning right";
        EXPECT_GT(count(arm, x, y - 250, x + 250, y), 50);
        EXPECT_EQ(count(arm, x - 250, y + 1, x + 250, y + 250), 0);
        // The body stands on the group's origin.
        EXPECT_FALSE(near(pixel(s.x - 20, s.y - 10), {26, 31, 51, 255}));
        EXPECT_TRUE(near(pixel(s.x - 20, s.y + 10), {26, 31, 51, 255}));
    }
}

} // namespace
