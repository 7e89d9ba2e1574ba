#pragma once
// The overlays (windows shown inside a scene) a scene has open, as a stack from the top down: each overlay
// remembers the one that was on top when it was pushed.

#include <engine/display.hpp>
#include <engine/scene.hpp>

#include <memory>
#include <vector>

class OverlayStack {
public:
    OverlayStack() = default;
    // The stack of a scene whose view group is `view`.
    explicit OverlayStack(const engine::GroupPtr& view) : view_(view) {}

    // Pushes the group and inserts it as the topmost child of the view group; returns the group.
    engine::GroupPtr ui_group_add(const engine::GroupPtr& group);
    // Pops the group when it is the top and returns the new top (nullptr when empty); any other group changes
    // nothing and gives nullptr. The group stays on screen: removing it is the caller's step.
    engine::GroupPtr ui_group_remove(const engine::GroupPtr& group);

    // The top overlay, or nullptr.
    engine::GroupPtr top() const { return top_.lock(); }
    // The overlay that was on top when `group` was pushed, or nullptr.
    engine::GroupPtr previousOf(const engine::GroupPtr& group) const;
    bool empty() const { return top() == nullptr; }
    void setView(const engine::GroupPtr& view) { view_ = view; }

private:
    struct Link {
        std::weak_ptr<engine::Group> overlay;
        std::weak_ptr<engine::Group> previous;
    };
    const Link* findLink(const engine::Group* group) const;

    std::weak_ptr<engine::Group> view_;
    // Held weakly: an overlay that is gone counts as none, and the stack never keeps a closed screen alive.
    std::weak_ptr<engine::Group> top_;
    std::vector<Link> links_;
};

// Every scene's own stack, made on first use and gone with the scene. Overlays go into the scene's view.
OverlayStack& overlayStackOf(const std::shared_ptr<engine::Scene>& scene);
// ui_group_add and ui_group_remove on a scene's stack; nullptr and no change without a scene.
engine::GroupPtr ui_group_add(const std::shared_ptr<engine::Scene>& scene, const engine::GroupPtr& group);
engine::GroupPtr ui_group_remove(const std::shared_ptr<engine::Scene>& scene, const engine::GroupPtr& group);
