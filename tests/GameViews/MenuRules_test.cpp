// The main menu's two decisions as tables: where a resumed game opens, and what a dialogue's answer makes the
// menu do.
#include "GameViews/menu.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;

TEST(MenuRules, AResumedGameOpensTheSceneOfItsRow)
{
    struct Case {
        ResumeState state;
        std::string scene;
        bool withEvent;
    };
    // An event is kept in three of the eight rows: with either event type when the planet opens,
    // and with a battle alone under the flags true, false, true. A quest under those same flags
    // falls back to the space scene and loses its event. With an empty type the scene still
    // follows the flags.
    const std::vector<Case> cases = {
        {{"quest", true, true, false}, "GameViews.PlanetView", true},
        {{"battle", true, true, false}, "GameViews.PlanetView", true},
        {{"battle", true, false, true}, "GameViews.BattleView", true},
        {{"quest", true, false, true}, "GameViews.SpaceScene", false},
        {{"", true, true, false}, "GameViews.PlanetView", false},
        {{"", true, false, true}, "GameViews.SpaceScene", false},
        {{"quest", false, false, false}, "GameViews.SpaceScene", false},
        {{"", false, false, false}, "GameViews.SpaceScene", false},
    };
    for (const Case& c : cases) {
        const ResumeTarget target = resumeTargetFor(c.state);
        EXPECT_EQ(target.scene, c.scene) << c.state.activeEventType << c.state.planet << c.state.hole << c.state.pomp;
        EXPECT_EQ(target.withEvent, c.withEvent) << c.scene;
    }
}

// Builds what a closed dialogue hands back. An empty key leaves the type null, so the flags alone
// must decide the row; any other key is looked up among the transitions.
gameui::ViewResult answer(const std::string& key, const Record& flags, const std::string& from = "GameViews.DialogView")
{
    gameui::ViewResult result;
    result.fromView = from;
    const ResourceType* type = key.empty() ? nullptr : ResourceTypes::type("transitions", key);
    result.transitionData = Resource::newWithData(type, flags);
    return result;
}

TEST(MenuRules, TheResultHandlerTakesTheFirstRowThatMatches)
{
    struct Case {
        gameui::ViewResult result;
        MenuAction action;
    };
    // This result carries no transition data at all, so the handler has to cope with its absence.
    gameui::ViewResult bare;
    bare.fromView = "GameViews.DialogView";
    // Rows with two signals fix the precedence: the shop type beats finish, finish beats
    // continueStartNewGame, how-to-play beats new game, and continueStartNewGame beats the
    // asteroid type. Reordering the handler's checks would break them.
    const std::vector<Case> cases = {
        {answer("shop", {{"finish", true}}), MenuAction::shop},
        {answer("", {{"finish", true}, {"continueStartNewGame", true}}), MenuAction::stay},
        {answer("", {{"menuGoToHowToPlay", true}, {"menuGoToNewGame", true}}), MenuAction::howToPlay},
        {answer("", {{"menuGoToNewGame", true}, {"continueStartNewGame", true}}), MenuAction::newGameWithoutComic},
        {answer("", {{"continueStartNewGame", true}}), MenuAction::continueStartNewGame},
        {answer("asteroid", {{"value", 1}}), MenuAction::asteroid},
        {answer("asteroid", {{"continueStartNewGame", true}}), MenuAction::continueStartNewGame},
        {answer("", {{"pvpToBattle", true}}), MenuAction::none},
        {answer("", {{"finish", true}}, "GameViews.ShopView"), MenuAction::none},
        {bare, MenuAction::none},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(menuActionFor(cases[i].result), cases[i].action) << "row " << i;
    }
}

} // namespace
