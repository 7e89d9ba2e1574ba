#include "Utils/OverlayStack.hpp"

#include <engine/registry.hpp>
#include <engine/runtime.hpp>

#include <gtest/gtest.h>

namespace {

class OverlayStackTest : public testing::Test {
protected:
    engine::GroupPtr view = std::make_shared<engine::Group>();
    engine::GroupPtr sceneContent = std::make_shared<engine::Group>();
    engine::GroupPtr a = std::make_shared<engine::Group>();
    engine::GroupPtr b = std::make_shared<engine::Group>();
    OverlayStack stack{view};

    void SetUp() override { view->insert(sceneContent); }
};

TEST_F(OverlayStackTest, PushedOverlaysGoOnTopAndPopInReverseOrder)
{
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(stack.ui_group_add(a), a);
    EXPECT_EQ(stack.ui_group_add(b), b);
    ASSERT_EQ(view->numChildren(), 3u);
    EXPECT_EQ(view->child(1), a);
    EXPECT_EQ(view->child(2), b);
    EXPECT_EQ(stack.top(), b);
    EXPECT_EQ(stack.previousOf(b), a);
    EXPECT_EQ(stack.previousOf(a), nullptr);

    EXPECT_EQ(stack.ui_group_remove(b), a);
    EXPECT_EQ(stack.ui_group_remove(a), nullptr);
    EXPECT_TRUE(stack.empty());
    // Taking the groups off the screen is the caller's step.
    EXPECT_EQ(view->numChildren(), 3u);
}

TEST_F(OverlayStackTest, ClosingOutOfOrderLeavesTheStackAlone)
{
    stack.ui_group_add(a);
    stack.ui_group_add(b);
    EXPECT_EQ(stack.ui_group_remove(a), nullptr);
    a->removeSelf();
    EXPECT_EQ(stack.top(), b);
    // B's link still names A, so A is the top again although it is no longer shown.
    EXPECT_EQ(stack.ui_group_remove(b), a);
    EXPECT_EQ(stack.top(), a);
    EXPECT_EQ(stack.ui_group_remove(a), nullptr);
    EXPECT_TRUE(stack.empty());

    EXPECT_EQ(stack.ui_group_remove(b), nullptr) << "popping an empty stack does nothing";
    EXPECT_EQ(stack.ui_group_remove(nullptr), nullptr);
}

TEST_F(OverlayStackTest, AnOverlayOfAnotherSceneOrOneThatIsGonePopsNothing)
{
    engine::GroupPtr otherView = std::make_shared<engine::Group>();
    OverlayStack other{otherView};
    stack.ui_group_add(a);
    other.ui_group_add(b);
    EXPECT_EQ(other.ui_group_remove(a), nullptr);
    EXPECT_EQ(other.top(), b);

    // A closed overlay that nobody holds any more is no top: the stack does not keep it alive.
    stack.ui_group_add(b);
    a->removeSelf();
    std::weak_ptr<engine::Group> watch = a;
    a.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(stack.ui_group_remove(b), nullptr);
    EXPECT_TRUE(stack.empty());

    // Pushed again, an overlay takes its new place in the stack.
    engine::GroupPtr c = std::make_shared<engine::Group>();
    stack.ui_group_add(c);
    stack.ui_group_add(b);
    EXPECT_EQ(stack.previousOf(b), c);
}

TEST(SceneOverlays, EachSceneHasItsOwnStackAndALateCloseOnAnotherScenePopsNothing)
{
    engine::runtime::resetEngine();
    engine::modules::registerModule("GameViews.FirstScene", [] { return std::make_shared<engine::Scene>(); });
    engine::modules::registerModule("GameViews.SecondScene", [] { return std::make_shared<engine::Scene>(); });
    ASSERT_TRUE(engine::scenes::gotoScene("GameViews.FirstScene"));
    const std::shared_ptr<engine::Scene> first = engine::scenes::currentScene();
    ASSERT_TRUE(first);

    auto dialog = std::make_shared<engine::Group>();
    EXPECT_EQ(ui_group_add(first, dialog), dialog);
    EXPECT_EQ(dialog->parent(), first->view.get());
    EXPECT_EQ(first->view->child(first->view->numChildren() - 1), dialog);

    ASSERT_TRUE(engine::scenes::gotoScene("GameViews.SecondScene"));
    const std::shared_ptr<engine::Scene> second = engine::scenes::currentScene();
    ASSERT_NE(second, first);
    EXPECT_TRUE(overlayStackOf(second).empty());
    // The dialog closes after the scene changed: it is no top of the scene that is current now.
    EXPECT_EQ(ui_group_remove(engine::scenes::currentScene(), dialog), nullptr);
    EXPECT_EQ(overlayStackOf(first).top(), dialog);
    EXPECT_EQ(ui_group_remove(first, dialog), nullptr);
    EXPECT_TRUE(overlayStackOf(first).empty());

    EXPECT_EQ(ui_group_add(nullptr, dialog), nullptr);
    EXPECT_EQ(ui_group_remove(nullptr, dialog), nullptr);

    // A scene made afresh starts with an empty stack.
    ui_group_add(first, dialog);
    engine::scenes::removeScene("GameViews.FirstScene");
    ASSERT_TRUE(engine::scenes::gotoScene("GameViews.FirstScene"));
    ASSERT_NE(engine::scenes::currentScene(), first);
    EXPECT_TRUE(overlayStackOf(engine::scenes::currentScene()).empty());
    EXPECT_EQ(overlayStackOf(first).top(), dialog);
    engine::runtime::resetEngine();
    engine::modules::unregisterAll();
}

} // namespace
