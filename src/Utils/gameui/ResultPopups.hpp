#pragma once
// The result pop-ups: short toasts of gains, losses and messages (one line), their longer battle variant, the
// resource column in the top-left corner and the full-width achievement banner. Each kind keeps its own queue
// and shows one pop-up at a time; the kinds show side by side.

#include "BusinessLayer/ResultInfo.hpp"

#include <engine/record.hpp>

namespace gameui {

// One line of items at the record's place (top centre by default), 2000 ms on screen.
void showBattleResult(const ResultInfo& info);
// The same line, 3000 ms on screen, amounts never hidden.
void showBattleViewResult(const ResultInfo& info);
// A column hanging from the top-left corner of the screen; resources in the display order, seconds first.
void showResourceResult(const ResultInfo& info);
// Queues one banner per entry.
void showAchievement(const AchievementInfo& list);

// Listens for the app-wide result events ("showBattleResult", "showBattleViewResult", "showResourceResult",
// "showQuestResourcesResult", "showAchievement"), once at start-up; the quest event is a short toast that hides
// gains. An event carries its ResultInfo (AchievementInfo) as its typed value, or its record form.
void listenForResultEvents();

// The record form of the events read back; types the vocabulary lacks are left out.
ResultInfo resultInfoFromRecord(const engine::Record& record);
AchievementInfo achievementInfoFromRecord(const engine::Record& record);

// Empties the four queues and removes what they show (a new run; tests).
void resetResultQueues();

} // namespace gameui
