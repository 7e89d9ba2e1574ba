/*
 * Reads small skeletons from JSON text and checks the world matrices, mesh vertices, region quads
 * and active bones that come out of them. A test builds a Skeleton on the data it read, changes
 * local values, a skin or an animation, and calls updateWorldTransform before it compares world
 * values, because a local change reaches them through that call. Where an animation is involved,
 * AnimationState is first advanced with update and then written into the skeleton with apply. The
 * tests that loop over the format versions expect the same numbers from each of them.
 */
#include "fixtures.hpp"

#include <engine/log.hpp>
#include <engine/spine/animation_state.hpp>
#include <engine/spine/skeleton.hpp>
#include <engine/spine/skeleton_pose.hpp>

#include <gtest/gtest.h>

using namespace engine::spine;

namespace {

// Compares a bone's world matrix, where (a, c) is the bone's x axis in the world, (b, d) its y
// axis and (worldX, worldY) its origin. The tolerance is needed because the sine and cosine of a
// quarter turn are not exact in floats. A failure is reported at a line in here, so the bone's
// name is added to tell which call it came from.
void expectMatrix(const Bone& bone, float a, float b, float c, float d, float x, float y)
{
    EXPECT_NEAR(bone.a, a, 1e-4f) << bone.data().name;
    EXPECT_NEAR(bone.b, b, 1e-4f) << bone.data().name;
    EXPECT_NEAR(bone.c, c, 1e-4f) << bone.data().name;
    EXPECT_NEAR(bone.d, d, 1e-4f) << bone.data().name;
    EXPECT_NEAR(bone.worldX, x, 1e-4f) << bone.data().name;
    EXPECT_NEAR(bone.worldY, y, 1e-4f) << bone.data().name;
}

TEST(SpineSkeleton, SetupPoseOfAChainWithNonUniformScaleInEveryVersion)
{
    for (const auto& v : fixtures::kVersions) {
        SCOPED_TRACE(v.name);
        auto data = fixtures::read(*v.json, v.version);
        ASSERT_NE(data, nullptr);
        // The message is evaluated only when the check fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(data->warnings.empty()) << data->warnings.front();
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        expectMatrix(*skeleton.findBone("root"), 1, 0, 0, 1, 0, 0);
        // Turned a quarter, twice as long along its own x, half as wide.
        expectMatrix(*skeleton.findBone("arm"), 0, -0.5f, 2, 0, 10, 0);
        const Bone& hand = *skeleton.findBone("hand");
        // The hand adds no turn or scale of its own and so repeats the arm's axes. It sits 5 along
        // the arm, whose x axis is (0, 2): the origin is (10 + 0 * 5, 0 + 2 * 5) = (10, 10).
        expectMatrix(hand, 0, -0.5f, 2, 0, 10, 10);
        EXPECT_NEAR(hand.worldRotationX(), 90, 1e-4f);
        EXPECT_NEAR(hand.worldScaleX(), 2, 1e-4f);
        EXPECT_NEAR(hand.worldScaleY(), 0.5f, 1e-4f);
        float x = 0, y = 0;
        // x = 0 * 1 - 0.5 * 2 + 10 = 9 and y = 2 * 1 + 0 * 2 + 10 = 12. The way back through
        // worldToLocal must return the same (1, 2).
        hand.localToWorld(1, 2, x, y);
        EXPECT_NEAR(x, 9, 1e-4f);
        EXPECT_NEAR(y, 12, 1e-4f);
        float lx = 0, ly = 0;
        hand.worldToLocal(x, y, lx, ly);
        EXPECT_NEAR(lx, 1, 1e-4f);
        EXPECT_NEAR(ly, 2, 1e-4f);

        // Mirrored upside down, y-up world becomes y-down, placed at the skeleton's position.
        skeleton.flipY = true;
        // The mirror negates c, d and the world y, and the position is added afterwards: x is 10 +
        // 100 = 110 and y is -10. The reference to the hand stays valid, as the same bones are
        // updated in place.
        skeleton.x = 100;
        skeleton.updateWorldTransform();
        expectMatrix(hand, 0, -0.5f, -2, 0, 110, -10);
    }
}

TEST(SpineSkeleton, InheritModes)
{
    // The four numbers are the tip's expected world axes, with a negative parentScaleY making the
    // arm a reflection. That is what separates the last two modes: noScale keeps the reflection (b
    // = 1), while noScaleOrReflection drops it (b = -1). With a positive scale both give the same
    // matrix.
    struct Case {
        const char* mode;
        float parentScaleY;
        float a, b, c, d;
    };
    // The arm is turned 90 degrees and scaled (2, parentScaleY); the tip sits 1 along it.
    const Case cases[] = {
        {"normal", 0.5f, 0, -0.5f, 2, 0},
        {"onlyTranslation", 0.5f, 1, 0, 0, 1},
        {"noRotationOrReflection", 0.5f, 2, 0, 0, 0.5f},
        {"noScale", 0.5f, 0, -1, 1, 0},
        {"noScaleOrReflection", 0.5f, 0, -1, 1, 0},
        {"noRotationOrReflection", -0.5f, 2, 0, 0, 0.5f},
        {"noScale", -0.5f, 0, 1, 1, 0},
        {"noScaleOrReflection", -0.5f, 0, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.parentScaleY));
        const std::string json = R"({"bones": [ { "name": "root" },
            { "name": "arm", "parent": "root", "x": 10, "rotation": 90, "scaleX": 2, "scaleY": )" +
                                 std::to_string(c.parentScaleY) + R"( },
            { "name": "tip", "parent": "arm", "x": 1, "transform": ")" +
                                 c.mode + R"(" } ]})";
        for (const auto& v : fixtures::kVersions) {
            auto data = fixtures::read(json, v.version);
            Skeleton skeleton(data);
            skeleton.updateWorldTransform();
            // The origin is (10, 2) in every case, because a mode changes only the axes. The tip's
            // position still goes through the arm's full matrix: 1 along an x axis of length 2,
            // from (10, 0).
            expectMatrix(*skeleton.findBone("tip"), c.a, c.b, c.c, c.d, 10, 2);
        }
    }
    // The newer spelling of the key, and the skeleton's own mirror applied on top of the mode.
    auto data = fixtures::read(R"({"bones": [ { "name": "root", "rotation": 30, "scaleX": 3 },
        { "name": "tip", "parent": "root", "inherit": "onlyTranslation" } ]})",
                               SkeletonVersion::V4_0);
    Skeleton skeleton(data);
    skeleton.flipX = true;
    skeleton.updateWorldTransform();
    // Nothing of the root's 30 degrees or its scale of 3 reaches the tip, which leaves the
    // identity. The skeleton's flipX then negates the x row, so a becomes -1 and d stays 1.
    expectMatrix(*skeleton.findBone("tip"), -1, 0, 0, 1, 0, 0);
}

TEST(SpineSkeleton, WeightedMeshWorldVerticesFollowTheirBones)
{
    for (const auto& v : fixtures::kVersions) {
        SCOPED_TRACE(v.name);
        Skeleton skeleton(fixtures::read(*v.json, v.version));
        skeleton.updateWorldTransform();
        const Slot& slot = *skeleton.findSlot("arm");
        ASSERT_NE(slot.attachment(), nullptr);
        // The type has to be settled before the static_cast below, which checks nothing itself.
        ASSERT_EQ(slot.attachment()->type(), AttachmentType::Mesh);
        const auto& mesh = static_cast<const MeshAttachment&>(*slot.attachment());
        EXPECT_EQ(mesh.vertexCount(), 3);
        EXPECT_FALSE(mesh.bones.empty());
        // Two floats, x and y, for each of the three vertices.
        float world[6] = {};
        mesh.computeWorldVertices(skeleton, slot, world);
        // One vertex on the root, one on the hand, one half-way between their origins.
        const float expected[6] = {1, 1, 9, 12, 5, 5};
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(world[i], expected[i], 1e-4f) << i;
        }
        // Moving the hand moves only what it weighs on.
        skeleton.findBone("hand")->x = 6;
        skeleton.updateWorldTransform();
        mesh.computeWorldVertices(skeleton, slot, world);
        EXPECT_NEAR(world[0], 1, 1e-4f);
        EXPECT_NEAR(world[3], 14, 1e-4f);
        EXPECT_NEAR(world[5], 6, 1e-4f);
    }
}

TEST(SpineSkeleton, SkinsSwitchAndFallBackToTheDefaultSkin)
{
    Skeleton skeleton(fixtures::read(fixtures::kV38, SkeletonVersion::V3_8));
    Slot& body = *skeleton.findSlot("body");
    Slot& arm = *skeleton.findSlot("arm");
    ASSERT_NE(body.attachment(), nullptr);
    // Kept to compare addresses later: returning to the default skin or to the setup pose must
    // bring back this very attachment object, not merely one with an equal path.
    const Attachment* plain = body.attachment();
    EXPECT_EQ(static_cast<const RegionAttachment*>(plain)->path, "body");

    EXPECT_TRUE(skeleton.setSkin("red"));
    ASSERT_NE(body.attachment(), nullptr);
    EXPECT_EQ(static_cast<const RegionAttachment*>(body.attachment())->path, "body-red");
    // The red skin has no arm: the default skin's stays.
    ASSERT_NE(arm.attachment(), nullptr);
    EXPECT_EQ(arm.attachment()->type(), AttachmentType::Mesh);
    EXPECT_EQ(skeleton.getAttachment(arm.data().index, "arm"), arm.attachment());

    // An unknown skin name is refused and leaves the current skin in place.
    EXPECT_FALSE(skeleton.setSkin("blue"));
    EXPECT_EQ(skeleton.skin()->name(), "red");
    EXPECT_TRUE(skeleton.setSkin("default"));
    EXPECT_EQ(body.attachment(), plain);

    EXPECT_TRUE(skeleton.setAttachment("body", ""));
    EXPECT_EQ(body.attachment(), nullptr);
    EXPECT_FALSE(skeleton.setAttachment("body", "nothing"));
    EXPECT_FALSE(skeleton.setAttachment("nobody", "body"));
    // The default skin is active again by now, so the setup attachment name resolves to the first
    // attachment and not to the red one.
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(body.attachment(), plain);
}

TEST(SpineSkeleton, TrimmedTurnedRegionKeepsItsFrame)
{
    auto data = fixtures::read(fixtures::kV40, SkeletonVersion::V4_0);
    const auto* red =
        static_cast<const RegionAttachment*>(data->findSkin("red")->getAttachment(data->findSlot("body"), "body"));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(red->region, nullptr);
    // The 20x10 frame with 2 px trimmed left and 1 px at the bottom: the quad covers the packed 16x8 part.
    const float corners[8] = {-8, -4, -8, 4, 8, 4, 8, -4};
    // Corners run bottom-left, top-left, top-right, bottom-right, measured from the centre of the
    // untrimmed frame. The left edge is -10 + 2 = -8 and the right one -8 + 16 = 8; the bottom is
    // -5 + 1 = -4 and the top -4 + 8 = 4.
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(red->offsets[i], corners[i], 1e-4f) << i;
    }
    // The bottom-left image corner is stored at the page rectangle's bottom-right.
    EXPECT_FLOAT_EQ(red->uvs[0], 28.0f / 64);
    EXPECT_FLOAT_EQ(red->uvs[1], 16.0f / 64);
    // The top-left at its bottom-left.
    EXPECT_FLOAT_EQ(red->uvs[2], 20.0f / 64);
    EXPECT_FLOAT_EQ(red->uvs[3], 16.0f / 64);
}

TEST(SpineSkeleton, ScaleAppliesToLengthsAndPositions)
{
    auto data = fixtures::read(fixtures::kLegacy, SkeletonVersion::Legacy3, fixtures::kAtlasOld, 0.5f);
    EXPECT_FLOAT_EQ(data->bones[1].x, 5);
    // A scale is a ratio and must not shrink with the lengths, or the reduction would be applied
    // twice to whatever hangs on the bone.
    EXPECT_FLOAT_EQ(data->bones[1].scaleX, 2);
    const auto* body =
        static_cast<const RegionAttachment*>(data->defaultSkin->getAttachment(data->findSlot("body"), "body"));
    EXPECT_FLOAT_EQ(body->width, 10);
    const auto* mesh =
        static_cast<const MeshAttachment*>(data->defaultSkin->getAttachment(data->findSlot("arm"), "arm"));
    // Bind positions scale, weights do not.
    EXPECT_FLOAT_EQ(mesh->vertices[0], 0.5f);
    // The third float of a weighted vertex is its weight, after x and y. It stays 1 although the x
    // before it was halved.
    EXPECT_FLOAT_EQ(mesh->vertices[2], 1);
    Skeleton skeleton(data);
    AnimationState state(std::make_shared<AnimationStateData>(data));
    state.setAnimationByName(0, "walk", false);
    state.update(2);
    state.apply(skeleton);
    // The keys of a translation are lengths too, so the animated x is half of the unscaled 10.
    // This is the bone's local x, which apply writes, so no world update is needed first.
    EXPECT_NEAR(skeleton.findBone("root")->x, 5, 1e-4f);
}

// Samples every bone and slot of a skeleton data at a time.
std::vector<float> sample(const std::shared_ptr<SkeletonData>& data, const char* animation, float time)
{
    // Each call starts from a new skeleton and a new state, so a sample does not depend on the
    // times taken before it.
    Skeleton skeleton(data);
    AnimationState state(std::make_shared<AnimationStateData>(data));
    state.setAnimationByName(0, animation, false);
    state.update(time);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
    std::vector<float> out;
    // The layout is six floats for each bone and then four for each slot, both in skeleton order.
    // A failing index can be traced back: 13 = 2 * 6 + 1 is the b of the third bone.
    for (const Bone& b : skeleton.bones()) {
        out.insert(out.end(), {b.a, b.b, b.c, b.d, b.worldX, b.worldY});
    }
    for (const Slot& s : skeleton.slots()) {
        out.insert(out.end(), {s.color.r, s.color.g, s.color.b, s.color.a});
    }
    return out;
}

TEST(SpineSkeleton, TheSameSkeletonReadsAlikeInEveryVersion)
{
    auto legacy = fixtures::read(fixtures::kLegacy, SkeletonVersion::Legacy3, fixtures::kAtlasOld);
    auto v38 = fixtures::read(fixtures::kV38, SkeletonVersion::V3_8);
    auto v40 = fixtures::read(fixtures::kV40, SkeletonVersion::V4_0);
    for (const auto& other : {v38, v40}) {
        // Equal counts are asserted first because the loops below index both sides with the legacy
        // sizes.
        ASSERT_EQ(other->bones.size(), legacy->bones.size());
        ASSERT_EQ(other->slots.size(), legacy->slots.size());
        ASSERT_EQ(other->skins.size(), legacy->skins.size());
        ASSERT_EQ(other->animations.size(), legacy->animations.size());
        EXPECT_EQ(other->slots[1].color, legacy->slots[1].color);
        EXPECT_EQ(other->slots[1].blend, BlendMode::Additive);
        for (size_t i = 0; i < legacy->animations.size(); ++i) {
            EXPECT_EQ(other->animations[i]->name(), legacy->animations[i]->name());
            EXPECT_FLOAT_EQ(other->animations[i]->duration(), legacy->animations[i]->duration());
            EXPECT_EQ(other->animations[i]->properties(), legacy->animations[i]->properties());
        }
    }
    for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f, 1.2f, 1.9f, 2.5f, 3.0f}) {
        const std::vector<float> expected = sample(legacy, "walk", t);
        for (const auto& other : {v38, v40}) {
            const std::vector<float> got = sample(other, "walk", t);
            // Stops the test before the loop could read past the end of the shorter list.
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i], expected[i], 1e-3f) << "t=" << t << " i=" << i;
            }
        }
    }
}

TEST(SpineSkeleton, SkinBonesAreActiveOnlyWithTheirSkin)
{
    auto data = fixtures::read(R"({"bones": [ { "name": "root" }, { "name": "cape", "parent": "root", "skin": true },
          { "name": "tassel", "parent": "cape" } ],
        "slots": [ { "name": "cape", "bone": "tassel", "attachment": "cape" } ],
        "skins": [ { "name": "default", "attachments": { "cape": { "cape": { "path": "body" } } } },
                   { "name": "hero", "bones": [ "cape" ] } ]})",
                               SkeletonVersion::V4_0);
    Skeleton skeleton(data);
    EXPECT_FALSE(skeleton.findBone("cape")->active);
    // The tassel carries no skin mark of its own; it is inactive because its parent is.
    EXPECT_FALSE(skeleton.findBone("tassel")->active);
    SkeletonPose pose;
    skeleton.updateWorldTransform();
    pose.pose(skeleton);
    // The default skin does supply the slot's attachment, but the slot hangs on an inactive bone,
    // so nothing is posed.
    EXPECT_TRUE(pose.attachments().empty());
    skeleton.setSkin("hero");
    // The hero skin lists only the cape, and the tassel follows its parent. The flags change in
    // setSkin itself, before any world update.
    EXPECT_TRUE(skeleton.findBone("tassel")->active);
    skeleton.updateWorldTransform();
    pose.pose(skeleton);
    EXPECT_EQ(pose.attachments().size(), 1u);
}

} // namespace
