/*
 * Keeps one process-wide finder, empty until assigned through the returned reference; lookups
 * before that give null.
 */
#include "BusinessLayer/GameObjects/ActiveEvents.hpp"

InfoViewEventFinder& infoViewEventFinder()
{
    static InfoViewEventFinder finder;
    return finder;
}

std::shared_ptr<GameEvent> findInfoViewEvent(const std::string& list, const std::string& uniqId)
{
    const InfoViewEventFinder& finder = infoViewEventFinder();
    return finder ? finder(list, uniqId) : nullptr;
}
