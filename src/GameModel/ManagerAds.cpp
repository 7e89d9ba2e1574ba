/*
 * Rewards are handed out synchronously, before showRewardedVideo returns, and the tracking
 * question goes out only while its status is undetermined.
 */
#include "GameModel/ManagerAds.hpp"

bool ManagerAds::needCheckATTStatus() const
{
    return _att && _att->status && _att->status() == "notDetermined";
}

void ManagerAds::checkATTStatusIfNeeded()
{
    if (needCheckATTStatus() && _att->request) {
        _att->request([] {});
    }
}

void ManagerAds::showRewardedVideo(const RewardedVideoParams& params)
{
    if (!params.onComplete) {
        return;
    }
    _rewardedBlock = params.onComplete;
    // No provider: the video counts as watched to its end.
    auto block = std::move(_rewardedBlock);
    // A moved-from std::function has unspecified content, so it is emptied explicitly.
    _rewardedBlock = nullptr;
    block(RewardedVideoResult{true});
}
