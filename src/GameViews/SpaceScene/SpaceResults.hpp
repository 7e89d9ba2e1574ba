#pragma once
// What the space map does with the answer a screen it opened hands back: a dialogue's transition flags lead to
// landings, battles, the tile-flip games, the rate request's addresses or the crew's death; the tile-flip game's
// handicaps lead to the battle confirmation.

#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <any>
#include <memory>
#include <optional>
#include <string>

// What the handler asks of the scene and its view model.
class SpaceResultHost {
public:
    virtual ~SpaceResultHost() = default;
    // The scene's navigation function.
    virtual void showView(gameui::ShowViewParams params) = 0;
    virtual void configurePanels() = 0;
    // Reloads the galaxy objects and rebuilds the map.
    virtual void refresh() = 0;
    virtual void doLandToPvp(const Record& army) = 0;
    virtual void doPvpAbordaz(const Record& army) = 0;
    virtual void removeGasGigantQuest(const SpaceBodyPtr& planet, const std::string& questId) = 0;
    // The fade to black, the death screen and then the new-game scene.
    virtual void crewDied() = 0;
};
using SpaceResultHostPtr = std::shared_ptr<SpaceResultHost>;

// The rows of the transition table, in the order they are tried.
enum class SpaceOutcome {
    none,
    goLater,
    toBombs,
    baseDiedSoldiers,
    toBattle,
    abordaz,
    finish,
    plitka,
    spaceBattle,
    abordazDeviation,
    died,
    landingBattle,
    deviation,
    doLand,
    writeUs,
    cancelRate,
    rateStore,
    snoozeRate,
    asteroid,
    pompFinishSuccess,
    toEarth,
    returnAndEvent,
};

// The first row whose flag the transition's data carries (or whose name it has); none for a transition the map
// does not know.
SpaceOutcome spaceOutcomeFor(const Resource& transition);

// The handler the space scene installs on every screen it opens.
void handleSpaceResult(const SpaceResultHostPtr& host, const gameui::ViewResult& result);

// Opens the battle confirmation for the army of the current planet: "battle" lands to the fight, any other
// answer leaves the planet.
void openBattleConfirmation(const SpaceResultHostPtr& host, const Record& army, const Record& battleData);

// A screen opened with the game event it shows (a std::shared_ptr<GameEvent>, as the screens read it), or with
// none when `event` is empty.
gameui::ShowViewParams viewWithEvent(const std::string& view, bool isModal, const std::any& event);

// The player stays in the system, at no planet.
void clearSpacePlanet();
