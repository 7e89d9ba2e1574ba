#include "GameModel/ManagerAds.hpp"

void ManagerAds::showRewardedVideo(const RewardedVideoParams& params)
{
    if (params.onComplete) {
        params.onComplete(RewardedVideoResult{true});
    }
}
