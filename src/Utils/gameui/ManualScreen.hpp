#pragma once
// The tutorial mask: one step of the tutorial script drawn over a screen. The screen is darkened by half
// except in holes over what to tap, titles explain the step and a hand points the way. Taps on a hole report
// its key, taps elsewhere "null"; the screen that showed the mask acts on them and closes it.

#include "GameModel/TutorialStep.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>

#include <functional>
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

    // The parts of a script step (the screen adds group and callback).
    static ManualScreenParams fromStep(const TutorialStep& step);
};

class ManualScreen : public engine::Group {
public:
    // The pointing hand while one is shown.
    SkeletonObjectPtr hand;
    // The tag of the hand's moves.
    std::string moveTag;

    // Stops the hand, cancels its moves and removes the mask with everything in it.
    void closeManualScreen();
};
using ManualScreenPtr = std::shared_ptr<ManualScreen>;

// Builds and shows the mask over params.group and starts the hand.
ManualScreenPtr addManualScreen(const ManualScreenParams& params);

// The screen metrics positions of the script are resolved against (the content size and the screen origin).
TutorialScreen tutorialScreen();

} // namespace gameui
