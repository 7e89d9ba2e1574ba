#pragma once
// Rewarded videos. No advert provider runs, so every reward a video would pay is granted at once.

#include <functional>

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
    ManagerAds() = default;

    void startGame(const AdsStartParams& params) { (void)params; }
    void showRewardedVideo(const RewardedVideoParams& params);
};
