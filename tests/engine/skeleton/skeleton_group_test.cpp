#include <engine/skeleton_group.hpp>
#include <engine/spine/animation_state.hpp>
#include <engine/spine/atlas.hpp>
#include <engine/spine/skeleton_json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

const char* const kAtlas = R"(pageA.png
	size: 64, 32
a1
	bounds: 0, 0, 16, 16
a2
	bounds: 16, 0, 16, 16

pageB.png
	size: 32, 32
b1
	bounds: 0, 0, 32, 32
)";

// Four slots back to front: two plain quads on page A, an additive one on page A, one quad on page B.
std::string skeletonJson(const char* version)
{
    return std::string(R"({
  "skeleton": { "spine": ")") +
           version + R"(" },
  "bones": [ { "name": "root" }, { "name": "head", "parent": "root", "y": 50 } ],
  "slots": [
    { "name": "back", "bone": "root", "attachment": "a1" },
    { "name": "body", "bone": "root", "attachment": "a2" },
    { "name": "glow", "bone": "root", "attachment": "a1", "blend": "additive" },
    { "name": "head", "bone": "head", "attachment": "b1", "color": "ff000080" }
  ],
  "skins": [ { "name": "default", "attachments": {
    "back": { "a1": { "x": -20, "width": 16, "height": 16 } },
    "body": { "a2": { "x": 20, "width": 16, "height": 16 } },
    "glow": { "a1": { "width": 8, "height": 8 } },
    "head": { "b1": { "width": 32, "height": 32 } }
  } } ],
  "animations": { "nod": { "bones": { "head": { "translate": [ { "time": 0, "y": 0 }, { "time": 1, "y": 20 } ] } } } }
})";
}

std::shared_ptr<spine::Skeleton> makeSkeleton(spine::SkeletonVersion version, const char* versionText)
{
    auto atlas = spine::Atlas::parse(kAtlas);
    spine::SkeletonJson reader(atlas, version);
    auto data = reader.readSkeletonData(skeletonJson(versionText));
    EXPECT_NE(data, nullptr);
    EXPECT_TRUE(reader.warnings().empty()) << reader.warnings().front();
    auto skeleton = std::make_shared<spine::Skeleton>(std::shared_ptr<const spine::SkeletonData>(data));
    skeleton->updateWorldTransform();
    return skeleton;
}

float minY(const Mesh& mesh)
{
    float y = 1e9f;
    for (size_t i = 1; i < mesh.vertices.size(); i += 2) {
        y = std::min(y, mesh.vertices[i]);
    }
    return y;
}

float maxY(const Mesh& mesh)
{
    float y = -1e9f;
    for (size_t i = 1; i < mesh.vertices.size(); i += 2) {
        y = std::max(y, mesh.vertices[i]);
    }
    return y;
}

TEST(SkeletonGroup, MergesRunsOfPageBlendAndColourIntoMeshes)
{
    auto group = newSkeletonGroup(nullptr, makeSkeleton(spine::SkeletonVersion::Legacy3, "3.6.53"), "art/ship/");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->batchCount(), 3u);

    const Mesh& quads = *group->batchMesh(0);
    EXPECT_EQ(quads.fill.kind, Paint::Kind::image);
    EXPECT_EQ(quads.fill.image, "art/ship/pageA.png");
    EXPECT_EQ(quads.blendMode, BlendMode::normal);
    ASSERT_EQ(quads.vertices.size(), 16u);
    ASSERT_EQ(quads.uvs.size(), 16u);
    // The second quad's triangles point at its own four vertices.
    ASSERT_EQ(quads.indices.size(), 12u);
    for (size_t i = 6; i < 12; ++i) {
        EXPECT_GE(quads.indices[i], 4u);
        EXPECT_LT(quads.indices[i], 8u);
    }
    // Region a2 covers u 0.25..0.5 of page A.
    float uMin = 1, uMax = 0;
    for (size_t i = 8; i < 16; i += 2) {
        uMin = std::min(uMin, quads.uvs[i]);
        uMax = std::max(uMax, quads.uvs[i]);
    }
    EXPECT_FLOAT_EQ(uMin, 0.25f);
    EXPECT_FLOAT_EQ(uMax, 0.5f);

    const Mesh& glow = *group->batchMesh(1);
    EXPECT_EQ(glow.blendMode, BlendMode::add);
    EXPECT_EQ(glow.fill.image, "art/ship/pageA.png");
    EXPECT_EQ(glow.vertices.size(), 8u);

    const Mesh& head = *group->batchMesh(2);
    EXPECT_EQ(head.fill.image, "art/ship/pageB.png");
    EXPECT_FLOAT_EQ(head.tint.r, 1);
    EXPECT_FLOAT_EQ(head.tint.g, 0);
    EXPECT_NEAR(head.tint.a, 128 / 255.0f, 1e-4);
    // The head bone sits 50 up: on the y-down screen its quad spans -66..-34.
    EXPECT_NEAR(minY(head), -66, 1e-3);
    EXPECT_NEAR(maxY(head), -34, 1e-3);

    // Meshes stand in draw order inside the drawing group.
    const auto& children = group->drawingGroup()->children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].get(), group->batchMesh(0).get());
    EXPECT_EQ(children[2].get(), group->batchMesh(2).get());
}

TEST(SkeletonGroup, NewerDataIsLeftForTheGameToMirror)
{
    auto group = newSkeletonGroup(nullptr, makeSkeleton(spine::SkeletonVersion::V3_8, "3.8.99"), "");
    EXPECT_FALSE(group->turnUpright);
    ASSERT_EQ(group->batchCount(), 3u);
    EXPECT_NEAR(minY(*group->batchMesh(2)), 34, 1e-3);
    EXPECT_NEAR(maxY(*group->batchMesh(2)), 66, 1e-3);
    EXPECT_EQ(group->batchMesh(2)->fill.image, "pageB.png");
}

TEST(SkeletonGroup, LaterFramesRefillTheSameMeshesAndHideSpareOnes)
{
    auto group = newSkeletonGroup(nullptr, makeSkeleton(spine::SkeletonVersion::Legacy3, "3.6.53"), "a/");
    const Mesh* first = group->batchMesh(0).get();
    const Mesh* last = group->batchMesh(2).get();

    // Hiding the additive slot lets the page A quads and the page B quad follow each other: two batches.
    ASSERT_TRUE(group->skeleton().setAttachment("glow", ""));
    group->updateWorldTransform();
    ASSERT_EQ(group->batchCount(), 2u);
    EXPECT_EQ(group->batchMesh(0).get(), first);
    EXPECT_EQ(group->batchMesh(1)->fill.image, "a/pageB.png");
    EXPECT_EQ(group->batchMesh(1)->blendMode, BlendMode::normal);
    EXPECT_EQ(group->batchMesh(2).get(), last);
    EXPECT_FALSE(last->isVisible);
    EXPECT_TRUE(last->vertices.empty());
    EXPECT_EQ(group->drawingGroup()->numChildren(), 3u);

    // A colour change on one slot splits its run; the kept mesh is shown again.
    group->skeleton().findSlot("body")->color = spine::Color{0, 1, 0, 1};
    group->redraw();
    ASSERT_EQ(group->batchCount(), 3u);
    EXPECT_EQ(group->batchMesh(0)->vertices.size(), 8u);
    EXPECT_FLOAT_EQ(group->batchMesh(1)->tint.r, 0);
    EXPECT_TRUE(group->batchMesh(2)->isVisible);
    EXPECT_EQ(group->batchMesh(2).get(), last);
    EXPECT_EQ(group->drawingGroup()->numChildren(), 3u);
}

TEST(SkeletonGroup, FollowsTheAnimationStateEveryFrame)
{
    auto skeleton = makeSkeleton(spine::SkeletonVersion::Legacy3, "3.6.53");
    auto group = newSkeletonGroup(nullptr, skeleton, "");
    auto stateData = std::make_shared<spine::AnimationStateData>(skeleton->dataPtr());
    spine::AnimationState state(stateData);
    ASSERT_NE(state.setAnimationByName(0, "nod", false), nullptr);
    state.update(0.5f);
    state.apply(*skeleton);
    group->updateWorldTransform();
    // Half way the head is 10 higher: on screen its top edge moves from -66 to -76.
    EXPECT_NEAR(minY(*group->batchMesh(2)), -76, 1e-3);

    // A flipped skeleton draws its head below the root.
    skeleton->flipY = true;
    group->updateWorldTransform();
    EXPECT_NEAR(maxY(*group->batchMesh(2)), 76, 1e-3);
}

// A slow sway changes the picture only once the eye could see it: moves under a fifth of a content unit on
// screen keep the head where it was last shown, and the one that adds up past it shows the pose as it stands.
TEST(SkeletonGroup, MovesTooSmallToSeeKeepTheShownPose)
{
    struct Case {
        float scale; // of the group on screen
        float step;  // the head's move per frame, in skeleton units
        int unseen;  // frames whose move is not shown
    };
    for (const Case c : {Case{1, 0.06f, 3}, Case{4, 0.02f, 2}, Case{1, 0.5f, 0}, Case{0.5f, 0.15f, 2}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", step " << c.step);
        auto parent = std::make_shared<Group>();
        parent->xScale = parent->yScale = c.scale;
        auto skeleton = makeSkeleton(spine::SkeletonVersion::Legacy3, "3.6.53");
        auto group = newSkeletonGroup(parent.get(), skeleton, "");
        const float shown = minY(*group->batchMesh(2));
        const std::vector<float> body = group->batchMesh(0)->vertices;
        for (int frame = 1; frame <= c.unseen + 1; ++frame) {
            skeleton->findBone("head")->y = 50 + c.step * static_cast<float>(frame);
            group->updateWorldTransform();
            if (frame <= c.unseen) {
                EXPECT_FLOAT_EQ(minY(*group->batchMesh(2)), shown) << "frame " << frame;
            } else {
                EXPECT_NEAR(minY(*group->batchMesh(2)), shown - c.step * static_cast<float>(frame), 1e-4)
                    << "frame " << frame;
            }
        }
        // what did not move stays as it is, and a new picture on the mesh shows at once
        EXPECT_EQ(group->batchMesh(0)->vertices, body);
        group->skeleton().findSlot("head")->color = spine::Color{0, 1, 0, 1};
        group->redraw();
        EXPECT_FLOAT_EQ(group->batchMesh(2)->tint.g, 1);
    }
}

} // namespace

namespace {

// Two quads on one page that the atlas stores premultiplied; the second slot has a dark colour.
TEST(SkeletonGroup, PremultipliedPagesAndDarkColoursReachTheMeshes)
{
    auto atlas = spine::Atlas::parse("page.png\n\tsize: 32, 32\n\tpma: true\nq\n\tbounds: 0, 0, 16, 16\n");
    spine::SkeletonJson reader(atlas, spine::SkeletonVersion::V3_8);
    auto data = reader.readSkeletonData(R"({"bones": [ { "name": "root" } ],
      "slots": [ { "name": "plain", "bone": "root", "attachment": "q" },
                 { "name": "shaded", "bone": "root", "attachment": "q", "dark": "0000ff" },
                 { "name": "again", "bone": "root", "attachment": "q", "dark": "0000ff" } ],
      "skins": { "default": { "plain": { "q": { "width": 16, "height": 16 } },
                              "shaded": { "q": { "width": 16, "height": 16 } },
                              "again": { "q": { "width": 16, "height": 16 } } } } })");
    ASSERT_NE(data, nullptr);
    auto skeleton = std::make_shared<spine::Skeleton>(std::shared_ptr<const spine::SkeletonData>(data));
    skeleton->updateWorldTransform();
    auto group = newSkeletonGroup(nullptr, skeleton, "art/");
    // The dark colour splits the run; equal dark colours share a mesh.
    ASSERT_EQ(group->batchCount(), 2u);
    EXPECT_TRUE(group->batchMesh(0)->premultipliedImage);
    EXPECT_FALSE(group->batchMesh(0)->darkTint.has_value());
    ASSERT_TRUE(group->batchMesh(1)->darkTint.has_value());
    EXPECT_EQ(*group->batchMesh(1)->darkTint, (Color{0, 0, 1, 1}));
    EXPECT_EQ(group->batchMesh(1)->indices.size(), 12u);
}

} // namespace
