#pragma once
// The tutorial mask: one step of the tutorial script drawn over a screen. The screen is darkened by half
// except in holes over what to tap, titles explain the step and a hand points the way. Taps on a hole report
// its key, taps elsewhere "null"; the screen that showed the mask acts on them and closes it.

#include "GameModel/TutorialStep.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>

#include <engine/runtime.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gameui {

struct ManualScreenParams {
    std::vector<TutorialTitle> titles;
    std::vector<TutorialCircle> circles;
    std::vector<TutorialRect> rects;
    std::optional<TutorialHand> hand;
    // No dark layer, no holes and no tap areas: taps reach the screen beneath.
    bool grouptransparentscreen = false;
    // The mask fades in over 300 ms and the hand waits as long.
    bool groupalphaanimation = false;
    // The screen's group; the mask goes on top of it.
    engine::Group* group = nullptr;
    std::function<void(const std::string& key)> callback;
    // Runs once the hand has reached its last position (never without a hand).
    std::function<void()> onComplete;
    // What a hole points at, by its callback key: the hole lies on the object's bounds as the screen lays it out,
    // frame by frame, and the hand keeps to the first such hole. Without a shown target the step's numbers hold.
    std::map<std::string, std::weak_ptr<engine::DisplayObject>> targets;

    // The parts of a script step (the screen adds group and callback).
    static ManualScreenParams fromStep(const TutorialStep& step);
};

class ManualScreen : public engine::Group {
public:
    ~ManualScreen() override;

    // The pointing hand while one is shown.
    SkeletonObjectPtr hand;
    // The tag of the hand's moves.
    std::string moveTag;

    // Stops the hand, cancels its moves and removes the mask with everything in it.
    void closeManualScreen();

    // A hole that lies on its target: its erased shape and tap area, both made at `baseW` by `baseH`.
    struct FollowedHole {
        std::weak_ptr<engine::DisplayObject> target;
        engine::DisplayObjectPtr shape;
        engine::DisplayObjectPtr tapArea;
        bool circle = false;
        float baseW = 0, baseH = 0;
        // Where the step's numbers put it, in the mask's frame.
        float bookX = 0, bookY = 0;
    };
    std::vector<FollowedHole> followed;
    std::shared_ptr<engine::Snapshot> dark;
    // Holds the hand; moved by as much as the first followed hole lies off the step's numbers.
    engine::GroupPtr handFrame;
    engine::ListenerId frameListener = 0;

    // Lays every followed hole on its target again (the mask does it every frame while it shows).
    void followTargets();
};
using ManualScreenPtr = std::shared_ptr<ManualScreen>;

// Builds and shows the mask over params.group and starts the hand.
ManualScreenPtr addManualScreen(const ManualScreenParams& params);

// The screen metrics positions of the script are resolved against (the content size and the screen origin).
TutorialScreen tutorialScreen();

} // namespace gameui
