#pragma once
// The battle scene on show, driven and read without naming the battle's types: the planet's screens and the
// battle's each declare a grid position of their own, so a road through both keeps the battle in this file's
// source.

#include <engine/display.hpp>
#include <engine/testing.hpp>

#include <optional>
#include <string>
#include <utility>

namespace shownbattle {

// Waits for the battle scene to be the shown one; false when it does not come.
bool await(engine::testing::TestDriver& driver);
bool placing();
bool hasBackButton();
bool resultWindowOpen();
// The grid position of the placement list's first unit, once it stands on the grid.
std::optional<std::pair<int, int>> firstRowPosition();
// Armour and life of the unit on the cell together, or nothing when none stands there.
std::optional<double> poolsAt(int x, int y);
// The drawn tile of the cell, and the picture of the unit standing on it; nullptr when there is none.
engine::DisplayObject* cellView(int x, int y);
engine::DisplayObject* unitViewAt(int x, int y);
// Drags the squad from the placement list onto the grid; false when a row cannot be placed.
bool dragSquad(engine::testing::TestDriver& driver);
// How many of the player's units waited this round.
int waitedUnits();
// Every unit of the player's side, or of the enemy's, down to one life point and no armour.
void weaken(bool playersSide);
// Plays the player's side by taps to the end (only waiting when asked); false when it does not end in time.
bool playToTheEnd(engine::testing::TestDriver& driver, bool waitOnly = false);
// Taps the result window's cross once it is open; false when it never opens.
bool closeResult(engine::testing::TestDriver& driver);

} // namespace shownbattle
