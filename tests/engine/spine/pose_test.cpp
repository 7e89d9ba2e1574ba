/*
 * Poses small skeletons and checks the triangles, texture coordinates, colours and order that
 * SkeletonPose::pose gives, with and without clipping. updateWorldTransform runs before the first
 * pose and again after a skin change, because posed vertices come from the bones' world
 * transforms. The result is a set of flat arrays shared by the posed attachments, and an item
 * finds its own part by firstVertex, firstIndex and their counts. The clipping tests compare
 * summed areas, so they do not depend on how a cut polygon is split into triangles.
 */
#include "fixtures.hpp"

#include <engine/spine/animation_state.hpp>
#include <engine/spine/skeleton.hpp>
#include <engine/spine/skeleton_pose.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace engine::spine;

namespace {

// Summed area of the posed triangles of one attachment.
float area(const SkeletonPose& pose, const PosedAttachment& item)
{
    float total = 0;
    // Two floats per vertex, hence the factor 2. Indices count from the item's own first vertex,
    // so they are applied to this shifted pointer and not to the whole array.
    const float* v = pose.vertices().data() + 2 * item.firstVertex;
    for (uint32_t i = 0; i < item.indexCount; i += 3) {
        const uint32_t* t = pose.indices().data() + item.firstIndex + i;
        const float ax = v[2 * t[0]], ay = v[2 * t[0] + 1];
        const float bx = v[2 * t[1]], by = v[2 * t[1] + 1];
        const float cx = v[2 * t[2]], cy = v[2 * t[2] + 1];
        // Half the cross product of two edges; fabs drops the winding, so mirrored triangles add
        // up instead of cancelling.
        total += std::fabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2;
    }
    return total;
}

TEST(SpinePose, AttachmentsInDrawOrderWithColoursAndTextureCoordinates)
{
    auto data = fixtures::read(fixtures::kV40, SkeletonVersion::V4_0);
    Skeleton skeleton(data);
    skeleton.color = Color{1, 1, 1, 0.5f};
    skeleton.findSlot("body")->color = Color{0.5f, 1, 1, 1};
    skeleton.updateWorldTransform();
    SkeletonPose pose;
    pose.pose(skeleton);
    ASSERT_EQ(pose.attachments().size(), 2u);
    const PosedAttachment& body = pose.attachments()[0];
    const PosedAttachment& arm = pose.attachments()[1];
    EXPECT_EQ(body.slot, data->findSlot("body"));
    EXPECT_EQ(body.vertexCount, 4u);
    EXPECT_EQ(body.indexCount, 6u);
    ASSERT_NE(body.page, nullptr);
    EXPECT_EQ(body.page->name, "ani.png");
    // The 20x10 quad around the root, bottom-left first.
    const float corners[8] = {-10, -5, -10, 5, 10, 5, 10, -5};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(pose.vertices()[static_cast<size_t>(i)], corners[i], 1e-4f) << i;
    }
    EXPECT_FLOAT_EQ(pose.uvs()[0], 0);
    // v runs down the page, so the bottom-left corner has the larger v: 10 / 64, against 0 at the
    // top.
    EXPECT_FLOAT_EQ(pose.uvs()[1], 10.0f / 64);
    EXPECT_FLOAT_EQ(pose.uvs()[4], 20.0f / 64);
    EXPECT_FLOAT_EQ(pose.uvs()[5], 0);
    // Colours multiply channel by channel; the premultiplied page is left to the renderer.
    EXPECT_TRUE(body.page->pma);
    EXPECT_NEAR(body.color.r, 0.5f, 1e-6f);
    EXPECT_NEAR(body.color.g, 1, 1e-6f);
    EXPECT_NEAR(body.color.a, 0.5f, 1e-6f);

    EXPECT_EQ(arm.blend, BlendMode::Additive);
    EXPECT_EQ(arm.firstVertex, 4u);
    EXPECT_EQ(arm.vertexCount, 3u);
    EXPECT_EQ(arm.firstIndex, 6u);
    // The hand is at (10, 10): arm x 10, then 5 scaled by 2 and turned upwards. Its vertex (1, 2)
    // adds 2 * 1 upwards and 0.5 * 2 to the left, giving (9, 12). The third vertex is half root
    // and half hand, so it falls midway at (5, 5).
    const float world[6] = {1, 1, 9, 12, 5, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(pose.vertices()[8 + static_cast<size_t>(i)], world[i], 1e-4f) << i;
    }
    // The slot colour's alpha byte 80 is hexadecimal for 128, halved by the skeleton's alpha.
    EXPECT_NEAR(arm.color.a, 0.5f * 128 / 255, 1e-5f);
    // Mesh coordinates map into the arm's part of the page.
    EXPECT_FLOAT_EQ(pose.uvs()[8 + 2], 32.0f / 64);
    EXPECT_FLOAT_EQ(pose.uvs()[8 + 5], 1.0f);

    // Swapping the draw order swaps the posed order; posing again reuses the buffers.
    std::swap(skeleton.drawOrder()[0], skeleton.drawOrder()[1]);
    pose.pose(skeleton);
    ASSERT_EQ(pose.attachments().size(), 2u);
    EXPECT_EQ(pose.attachments()[0].slot, data->findSlot("arm"));
    // Four quad and three mesh vertices at two floats each make 14. A pose that appended to the
    // old content would give 28.
    EXPECT_EQ(pose.vertices().size(), 14u);
}

// The three quads each cover -5 to 5 on both axes. The triangular clip is the one attached at
// setup, and its long edge is the line x + y = 0; ell is a second shape that a test switches to by
// name.
const char* const kClipped = R"({"bones": [ { "name": "root" } ],
  "slots": [ { "name": "clip", "bone": "root", "attachment": "clip" }, { "name": "inside", "bone": "root", "attachment": "q" },
             { "name": "end", "bone": "root", "attachment": "q" }, { "name": "after", "bone": "root", "attachment": "q" } ],
  "skins": [ { "name": "default", "attachments": {
      "clip": { "clip": { "type": "clipping", "end": "end", "vertexCount": 3, "vertices": [-100, -100, 100, -100, -100, 100] },
                "ell": { "type": "clipping", "end": "end", "vertexCount": 6,
                         "vertices": [-5, -5, 5, -5, 5, 0, 0, 0, 0, 5, -5, 5] } },
      "inside": { "q": { "path": "body", "width": 10, "height": 10 } },
      "end": { "q": { "path": "body", "width": 10, "height": 10 } },
      "after": { "q": { "path": "body", "width": 10, "height": 10 } } } } ]})";

TEST(SpinePose, ClippingCutsQuadsUpToItsEndSlot)
{
    auto data = fixtures::read(kClipped, SkeletonVersion::V4_0);
    ASSERT_TRUE(data->warnings.empty()) << data->warnings.front();
    Skeleton skeleton(data);
    skeleton.updateWorldTransform();
    SkeletonPose pose;
    pose.pose(skeleton);
    // Three items from four slots: the clip shapes the others but is not posed itself.
    ASSERT_EQ(pose.attachments().size(), 3u);
    // The triangle's long side runs through the quad's corners: half of each clipped quad is left.
    for (int i = 0; i < 2; ++i) {
        const PosedAttachment& item = pose.attachments()[static_cast<size_t>(i)];
        // The end slot is still clipped, so both inside and end keep 50 of 100.
        EXPECT_NEAR(area(pose, item), 50, 1e-3f) << i;
        for (uint32_t v = 0; v < item.vertexCount; ++v) {
            const float x = pose.vertices()[2 * (item.firstVertex + v)];
            const float y = pose.vertices()[2 * (item.firstVertex + v) + 1];
            EXPECT_LE(x + y, 1e-4f);
            // Texture coordinates follow the position across the quad (body spans u 0..20/64, v 10/64..0).
            EXPECT_NEAR(pose.uvs()[2 * (item.firstVertex + v)], (x + 5) / 10 * 20 / 64, 1e-5f);
            EXPECT_NEAR(pose.uvs()[2 * (item.firstVertex + v) + 1], (5 - y) / 10 * 10 / 64, 1e-5f);
        }
    }
    // After the end slot nothing is clipped.
    EXPECT_EQ(pose.attachments()[2].vertexCount, 4u);
    EXPECT_NEAR(area(pose, pose.attachments()[2]), 100, 1e-3f);

    // A concave L-shaped clip leaves three quarters.
    skeleton.setAttachment("clip", "ell");
    pose.pose(skeleton);
    ASSERT_EQ(pose.attachments().size(), 3u);
    // The ell leaves out just the 5 by 5 corner at the upper right: 100 - 25 = 75. No world update
    // was needed, since the bones did not move.
    EXPECT_NEAR(area(pose, pose.attachments()[0]), 75, 1e-3f);
    EXPECT_NEAR(area(pose, pose.attachments()[1]), 75, 1e-3f);
}

// The clip's end slot hangs on a bone that only a skin makes active: skipped for drawing, it still ends the clip.
TEST(SpinePose, AClipEndsOnItsEndSlotEvenWhenThatSlotsBoneIsInactive)
{
    auto data = fixtures::read(R"({"bones": [ { "name": "root" }, { "name": "cape", "parent": "root", "skin": true } ],
      "slots": [ { "name": "clip", "bone": "root", "attachment": "clip" }, { "name": "inside", "bone": "root", "attachment": "q" },
                 { "name": "end", "bone": "cape", "attachment": "q" }, { "name": "after", "bone": "root", "attachment": "q" } ],
      "skins": [ { "name": "default", "attachments": {
          "clip": { "clip": { "type": "clipping", "end": "end", "vertexCount": 3, "vertices": [-100, -100, 100, -100, -100, 100] } },
          "inside": { "q": { "path": "body", "width": 10, "height": 10 } },
          "end": { "q": { "path": "body", "width": 10, "height": 10 } },
          "after": { "q": { "path": "body", "width": 10, "height": 10 } } } },
        { "name": "hero", "bones": [ "cape" ] } ]})",
                               SkeletonVersion::V4_0);
    ASSERT_TRUE(data->warnings.empty()) << data->warnings.front();
    Skeleton skeleton(data);
    skeleton.updateWorldTransform();
    SkeletonPose pose;
    pose.pose(skeleton);
    // The inactive bone cape keeps the end slot out of the list, which leaves inside and after;
    // slot index 3 is after.
    ASSERT_EQ(pose.attachments().size(), 2u);
    EXPECT_NEAR(area(pose, pose.attachments()[0]), 50, 1e-3f);
    EXPECT_EQ(pose.attachments()[1].slot, 3);
    EXPECT_NEAR(area(pose, pose.attachments()[1]), 100, 1e-3f) << "the slot after the end is not clipped";

    // With the skin the end slot is drawn, clipped, and the clip still ends there.
    skeleton.setSkin("hero");
    // Run again because the skin makes cape active, and its world transform is needed before its
    // quad is posed.
    skeleton.updateWorldTransform();
    pose.pose(skeleton);
    ASSERT_EQ(pose.attachments().size(), 3u);
    EXPECT_NEAR(area(pose, pose.attachments()[1]), 50, 1e-3f);
    EXPECT_NEAR(area(pose, pose.attachments()[2]), 100, 1e-3f);
}

TEST(SpinePose, MirroredClipStillClips)
{
    auto data = fixtures::read(kClipped, SkeletonVersion::V4_0);
    Skeleton skeleton(data);
    // Flipping reverses the winding of the clip triangle, and the inner side must still be the one
    // kept. The cutting line becomes y = x, which also halves the quad, so 50 is left.
    skeleton.flipY = true;
    skeleton.updateWorldTransform();
    SkeletonPose pose;
    pose.pose(skeleton);
    ASSERT_EQ(pose.attachments().size(), 3u);
    EXPECT_NEAR(area(pose, pose.attachments()[0]), 50, 1e-3f);
}

} // namespace
