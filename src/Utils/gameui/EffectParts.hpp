#pragma once
// What the effect builders share: a completion called once, delayed calls that outlive the effect, the bang of
// rockets and bombs, and skeletons read from the effect folders.

#include "Utils/gameui/Effects.hpp"

#include <functional>
#include <memory>
#include <string>

namespace gameui::effects {

inline constexpr const char* kAnimationsDir = "GameResources/animations/";

// oncomplete at most once, whoever calls first.
class Completion {
public:
    explicit Completion(std::function<void(engine::DisplayObject*)> fn) : fn_(std::move(fn)) {}
    void operator()(engine::DisplayObject* object = nullptr);
    bool done() const { return done_; }

private:
    std::function<void(engine::DisplayObject*)> fn_;
    bool done_ = false;
};
using CompletionPtr = std::shared_ptr<Completion>;

inline CompletionPtr completionOf(const EffectParams& params)
{
    return std::make_shared<Completion>(params.oncomplete);
}

inline std::weak_ptr<Effect> weakOf(Effect& effect)
{
    return std::static_pointer_cast<Effect>(effect.shared_from_this());
}

// A protected call after ms on the timers of the scene that shows the anchor (else of the scene whose step is
// running, else of the current one), so it dies with that scene; it fires even when the effect is gone by then.
void after(const engine::DisplayObject* anchor, double ms, std::function<void()> fn);

// "GameResources/animations/" + path
std::string animationImage(const std::string& path);

struct BangSpec {
    engine::Group* group = nullptr;
    float x = 0, y = 0;
    float size = 1;
    int area = 0;
    bool sound = false;
    PaletteColor flareColor{};
};

// A rocket bang that is not launched yet.
RocketBangPtr makeRocketBang(const BangSpec& spec, std::function<void(engine::DisplayObject*)> oncomplete);

// Eight flares from (x, y) toward the points 150 away on one or both axes, each shifted by its own random whole
// number from shiftMin to shiftMax and starting after 50 to 100 ms.
void launchFlares(engine::Group* into, float x, float y, float size, const PaletteColor& color, int shiftMin,
                  int shiftMax);

// A skeleton of an effect folder, its atlas named after the skeleton file; nullptr (with the loader's console
// line) when it cannot be read.
SkeletonObjectPtr loadEffectSkeleton(const std::string& folder, const std::string& jsonFile, double jsonScale,
                                     const std::string& version, std::optional<double> timeScale = std::nullopt);

// Plays the animation looping and answers its duration in ms (the 3.x runtimes answer seconds).
double playLooping(SkeletonObject& object, const std::string& animation);

} // namespace gameui::effects
