#pragma once
// Rewarded videos. No advert provider runs, so every reward a video would pay is granted at once.

#include <functional>
#include <optional>
#include <string>

struct AdsStartParams {
    bool canLoadAds = false;
};

struct RewardedVideoResult {
    bool reward = false;
};

struct RewardedVideoParams {
    std::function<void(const RewardedVideoResult&)> onComplete;
};

class ManagerAds {
public:
    // The platform's tracking-permission question; only iOS has one, so nothing here installs it.
    struct TrackingPermission {
        std::function<std::string()> status;
        std::function<void(std::function<void()>)> request;
    };

    ManagerAds() = default;

    // Afterwards no video provider is held (none is ever loaded).
    void startGame(const AdsStartParams& params) { (void)params; }
    // True while the tracking question exists and the player has not answered it ("notDetermined").
    bool needCheckATTStatus() const;
    // Asks the tracking question when needCheckATTStatus; nothing waits for the answer.
    void checkATTStatusIfNeeded();
    // No video is ever loaded.
    bool isRewardedVideoLoaded() const { return false; }
    // With no provider the reward is granted at once: onComplete gets {reward = true} and is cleared.
    void showRewardedVideo(const RewardedVideoParams& params);
    void applicationDidSuspend(const std::string& t) { (void)t; }
    void applicationDidResume(const std::string& t) { (void)t; }

    std::optional<TrackingPermission> _att{};
    std::function<void(const RewardedVideoResult&)> _rewardedBlock{};
};
