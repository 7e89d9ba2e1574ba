#pragma once
// The shop's timed gift presents: each present of the shop data has a "mailPresent" event on the game clock,
// started when a game is loaded and again by the shop after the player opened it.

#include <engine/record.hpp>

#include <memory>

using engine::Record;

class GameEvent;
class ManagerEvents;
class ManagerObjects;

class ManagerMails {
public:
    ManagerMails() = default;

    // Starts an event for every present of the groups "presents" and "sciencebox" that has none yet (present
    // "1" and the science box wait 2 seconds on this first start), then lets the events manager badge the ready
    // ones.
    void startGame();
    // The event of one present {id, price {seconds}}: added to the events manager (which saves) and started;
    // nothing without an events manager.
    std::shared_ptr<GameEvent> startMailPresent(const Record& present);
};
