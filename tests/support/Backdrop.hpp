#pragma once
// A plain scene of one colour for the pictures of screens opened over it.

#include "Utils/gameui/Overlays.hpp"

#include <engine/display.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <memory>

namespace testsupport {

inline constexpr const char* kBackdrop = "Tests.Backdrop";

// Registers the backdrop and goes to it; false when the scene does not open.
inline bool gotoBackdrop()
{
    engine::modules::registerModule(kBackdrop, [] {
        auto scene = std::make_shared<gameui::SceneScreen>();
        scene->onCreate = [raw = scene.get()](const engine::SceneEvent&) {
            engine::newRect(raw->view.get(), 667, 375, 1334, 750)->setFillColor(0.35f, 0.3f, 0.5f);
        };
        return std::static_pointer_cast<engine::Module>(scene);
    });
    return engine::scenes::gotoScene(kBackdrop);
}

} // namespace testsupport
