// The newest runtime's skeletons drawn into meshes: batches by page, colour and blend, kept and refilled.
#include "SkeletonFixture.hpp"

#include <engine/skeleton_group.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace skeletonfixture;

class SkeletonMesh : public SkeletonFiles {
protected:
    void SetUp() override
    {
        SkeletonFiles::SetUp();
        writeSkeleton("GameResources/animations/v4/", "fig", "4.0", true);
        Record p = params("GameResources/animations/v4/", "fig", "4.0");
        p["iscleanfile"] = true;
        object = gameui::loadSpineObject(p);
        ASSERT_NE(object, nullptr);
        frame();
    }

    // One advance at the next frame time.
    void frame()
    {
        time += 1000.0 / 60;
        object->onEnterFrame(engine::FrameEvent{time, 0});
    }

    engine::SkeletonGroup& group() { return *object->group(); }
    const engine::Mesh& mesh(size_t i) { return *group().batchMesh(i); }
    std::vector<const engine::DisplayObject*> drawn()
    {
        std::vector<const engine::DisplayObject*> out;
        for (const auto& child : group().drawingGroup()->children()) {
            out.push_back(child.get());
        }
        return out;
    }

    SkeletonObjectPtr object;
    double time = 0;
};

TEST_F(SkeletonMesh, OnePageOneColourAndBlendIsOneMeshAndATextureSwitchSplitsIt)
{
    ASSERT_EQ(group().batchCount(), 1u) << "one page, one colour, one blend";
    EXPECT_EQ(mesh(0).fill.image, "GameResources/animations/v4/pageA.png");
    // Two quads and the four-corner mesh.
    EXPECT_EQ(mesh(0).vertices.size(), 24u);
    EXPECT_EQ(mesh(0).indices.size(), 18u);

    ASSERT_TRUE(object->skeleton->setAttachment("top", "b1"));
    frame();
    ASSERT_EQ(group().batchCount(), 2u);
    EXPECT_EQ(mesh(0).vertices.size(), 24u);
    EXPECT_EQ(mesh(1).fill.image, "GameResources/animations/v4/pageB.png");
    EXPECT_EQ(mesh(1).vertices.size(), 8u);
    EXPECT_TRUE(mesh(1).isVisible);
    // The page B quad is drawn last, on top.
    EXPECT_EQ(drawn().back(), &mesh(1));
}

TEST_F(SkeletonMesh, ABatchThatGoesLeavesItsMeshHiddenUntilItReturns)
{
    ASSERT_TRUE(object->skeleton->setAttachment("top", "b1"));
    frame();
    ASSERT_EQ(group().batchCount(), 2u);
    const engine::Mesh* top = &mesh(1);

    ASSERT_TRUE(object->skeleton->setAttachment("top", ""));
    frame();
    EXPECT_EQ(group().batchCount(), 1u);
    EXPECT_FALSE(top->isVisible);
    EXPECT_TRUE(top->localBounds().width() <= 0) << "a hidden mesh adds nothing to the group's box";
    frame();
    EXPECT_FALSE(top->isVisible);

    ASSERT_TRUE(object->skeleton->setAttachment("top", "b1"));
    frame();
    ASSERT_EQ(group().batchCount(), 2u);
    EXPECT_EQ(&mesh(1), top) << "the same mesh, refilled";
    EXPECT_TRUE(top->isVisible);
    EXPECT_EQ(top->vertices.size(), 8u);
}

TEST_F(SkeletonMesh, AnAttachmentSwappedForOneWithMoreVerticesRefillsItsMesh)
{
    // Set apart by a colour of its own, the swapping slot is a batch alone.
    object->skeleton->findSlot("swap")->color.g = 0.5f;
    frame();
    ASSERT_EQ(group().batchCount(), 2u);
    const engine::Mesh* swap = &mesh(1);
    ASSERT_EQ(swap->vertices.size(), 8u);
    ASSERT_TRUE(object->skeleton->setAttachment("swap", "m6"));
    frame();
    ASSERT_EQ(group().batchCount(), 2u);
    ASSERT_EQ(&mesh(1), swap);
    EXPECT_EQ(swap->vertices.size(), 12u);
    EXPECT_EQ(swap->uvs.size(), 12u);
    ASSERT_EQ(swap->indices.size(), 12u);
    std::set<uint32_t> corners(swap->indices.begin(), swap->indices.end());
    EXPECT_EQ(corners, (std::set<uint32_t>{0, 1, 2, 3, 4, 5}));
    // Region m covers the lower half of page A: v from 0.5 to 1.
    for (size_t i = 1; i < swap->uvs.size(); i += 2) {
        EXPECT_GE(swap->uvs[i], 0.5f - 1e-5f);
    }

    // And back to four corners: nothing stale is left behind.
    ASSERT_TRUE(object->skeleton->setAttachment("swap", "m4"));
    frame();
    EXPECT_EQ(swap->vertices.size(), 8u);
    EXPECT_EQ(swap->indices.size(), 6u);
}

TEST_F(SkeletonMesh, HalfAlphaIsKeptAndPremultipliedOnlyWhenAsked)
{
    ASSERT_TRUE(object->skeleton->setAttachment("top", "b1"));
    frame();
    const engine::Mesh& top = mesh(1);
    EXPECT_FLOAT_EQ(top.tint.r, 1);
    EXPECT_FLOAT_EQ(top.tint.g, 1);
    EXPECT_NEAR(top.tint.a, 128 / 255.0f, 1e-5);
    EXPECT_FLOAT_EQ(mesh(0).tint.a, 1);

    group().premultipliedAlpha = true;
    frame();
    EXPECT_NEAR(mesh(1).tint.r, 128 / 255.0f, 1e-5);
    EXPECT_NEAR(mesh(1).tint.a, 128 / 255.0f, 1e-5);
}

TEST_F(SkeletonMesh, SteadyFramesMakeNoDisplayObject)
{
    ASSERT_NE(object->setAnimationByType({"hop", std::nullopt}, true), 0);
    frame();
    const auto before = drawn();
    const float y0 = mesh(0).vertices[1];
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_EQ(drawn(), before);
    // The figure moved meanwhile: the same meshes carry the new pose.
    EXPECT_NEAR(mesh(0).vertices[1] - y0, 15, 1.0);
}

TEST_F(SkeletonMesh, TheGroupIsMirroredSoTheFigureStandsUpright)
{
    ASSERT_TRUE(object->skeleton->setAttachment("top", "b1"));
    frame();
    auto root = engine::newGroup();
    root->insert(object->group());
    EXPECT_EQ(object->group()->yScale, -1);
    // The head bone stands 50 up in the skeleton: its quad is above the group's origin on the screen.
    const engine::Bounds head = group().batchMesh(group().batchCount() - 1)->contentBounds();
    EXPECT_NEAR(head.yMin, -66, 1e-3);
    EXPECT_NEAR(head.yMax, -34, 1e-3);
}

} // namespace
