/*
 * Tracks which overlay is on top of a scene by links from each pushed group to the one that was on
 * top before it. A push records the link and moves the top; a pop follows the link back. The free
 * functions find the scene's stack through overlayStackOf, which keeps one per live scene and
 * renews its view group on each call.
 */
#include "Utils/OverlayStack.hpp"

#include <algorithm>

engine::GroupPtr OverlayStack::ui_group_add(const engine::GroupPtr& group)
{
    if (!group) {
        return group;
    }
    // Forget overlays that are gone, and this group's link from an earlier push.
    std::erase_if(links_, [&](const Link& link) {
        const engine::GroupPtr overlay = link.overlay.lock();
        return !overlay || overlay == group;
    });
    links_.push_back({group, top_});
    top_ = group;
    if (const engine::GroupPtr view = view_.lock()) {
        view->insert(group);
    }
    return group;
}

engine::GroupPtr OverlayStack::ui_group_remove(const engine::GroupPtr& group)
{
    const engine::GroupPtr current = top();
    if (!group || group != current) {
        return nullptr;
    }
    // The link itself stays in links_, so previousOf still answers for the popped group until a
    // later push clears it.
    const Link* link = findLink(group.get());
    top_ = link ? link->previous : std::weak_ptr<engine::Group>();
    return top();
}

engine::GroupPtr OverlayStack::previousOf(const engine::GroupPtr& group) const
{
    // The null check matters: a link whose overlay is gone also locks to a null pointer, and
    // findLink would match it.
    const Link* link = group ? findLink(group.get()) : nullptr;
    return link ? link->previous.lock() : nullptr;
}

const OverlayStack::Link* OverlayStack::findLink(const engine::Group* group) const
{
    const auto found = std::find_if(links_.begin(), links_.end(),
                                    [&](const Link& link) { return link.overlay.lock().get() == group; });
    return found == links_.end() ? nullptr : &*found;
}

namespace {

struct SceneStack {
    std::weak_ptr<engine::Scene> scene;
    // Its own allocation, so references stay valid while other scenes come and go.
    std::unique_ptr<OverlayStack> stack;
};

std::vector<SceneStack>& sceneStacks()
{
    static std::vector<SceneStack> stacks;
    return stacks;
}

} // namespace

OverlayStack& overlayStackOf(const std::shared_ptr<engine::Scene>& scene)
{
    auto& stacks = sceneStacks();
    // Expired scenes go first, so the search below compares live ones. The returned reference
    // therefore holds until the first call after its scene is gone.
    std::erase_if(stacks, [](const SceneStack& entry) { return entry.scene.expired(); });
    auto found = std::find_if(stacks.begin(), stacks.end(),
                              [&](const SceneStack& entry) { return entry.scene.lock() == scene; });
    if (found == stacks.end()) {
        stacks.push_back({scene, std::make_unique<OverlayStack>()});
        found = stacks.end() - 1;
    }
    found->stack->setView(scene ? scene->view : nullptr);
    return *found->stack;
}

engine::GroupPtr ui_group_add(const std::shared_ptr<engine::Scene>& scene, const engine::GroupPtr& group)
{
    if (!scene) {
        return nullptr;
    }
    return overlayStackOf(scene).ui_group_add(group);
}

engine::GroupPtr ui_group_remove(const std::shared_ptr<engine::Scene>& scene, const engine::GroupPtr& group)
{
    if (!scene) {
        return nullptr;
    }
    return overlayStackOf(scene).ui_group_remove(group);
}
