/*
 * Runs ManagerTutorial through small scripts and then through the shipped one. A script maps step
 * ids to what a step shows, and its "callbacks" block maps tap keys to the next step;
 * gotCallback() follows that map, while screens may also assign currentId directly. Starting
 * deletes the stored finished mark and finishing writes it back, so the fixture resets both the
 * model and the preferences before each test. The parsing tests check how positions resolve
 * against a screen and what is dropped from a malformed step.
 */
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ModelFixture.hpp"

#include <engine/prefs.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Three steps chained by taps; "circle_2" leads to a step the script lacks.
const Record kScript = Record::parse(R"({
    "c_1": {"titles": [{"text": "tutorial.c_1.title", "pos": {"x": 0, "y": -200}}],
            "circles": [{"coord": {"x": "screenW/2", "y": 10, "r": 60, "originX": -1}, "callbackKey": "circle_1"}],
            "hand": {"pos_1": {"x": 100, "y": 100}, "pos_2": {"x": "-screenH/2", "y": 0}, "tapanimation": true,
                     "delay": 300}},
    "c_2": {"rects": [{"coord": {"x": 0, "y": 0, "w": 200, "h": 80}, "callbackKey": "rect_1"},
                      {"fullscreen": true, "callbackKey": "rect_any"}]},
    "c_3": {"titles": [{"text": "tutorial.c_3.title", "pos": {"x": 0, "y": 0}}]},
    "callbacks": {"circle_1": {"to": "c_2"}, "rect_1": {"to": "c_3"}, "rect_any": {}, "circle_2": {"to": "c_9"}}
})");

class ManagerTutorialTest : public fixture::ModelTest {
protected:
    void SetUp() override
    {
        fixture::ModelTest::SetUp();
        // Comes after the base SetUp has emptied the documents folder, so values an earlier test
        // left in memory are dropped too.
        engine::prefs::reload();
        // Has to follow the base SetUp, which resets the GameModel and would discard the manager.
        model().analytics = std::make_shared<ManagerAnalytics>();
    }
    // Empty when no mark is stored; a finished tutorial stores "+".
    static std::optional<std::string> finishedMark() { return engine::prefs::getString("app", "tutfin"); }
};

TEST_F(ManagerTutorialTest, NewManagerHasNoStep)
{
    ManagerTutorial tutorial;
    EXPECT_FALSE(tutorial.isActive());
    EXPECT_FALSE(tutorial.getCurrent());
    // Before a start there is no script to look the key up in, so even a key that kScript knows
    // gives no step.
    EXPECT_FALSE(tutorial.gotCallback({"circle_1"}).tutorial);
}

TEST_F(ManagerTutorialTest, CallbackChainFromStartToFinish)
{
    // Stored beforehand so that its deletion by the start can be observed.
    engine::prefs::setString("app", "tutfin", "+");
    ManagerTutorial tutorial;
    tutorial.startWithScript(kScript);
    EXPECT_FALSE(finishedMark()) << "a new tutorial deletes the finished mark";
    ASSERT_TRUE(tutorial.isActive());
    ASSERT_TRUE(tutorial.getCurrent());
    EXPECT_EQ(tutorial.getCurrent()->id, "c_1");

    // Taps without a move: the dark part, a key with no `to`, a key the script does not know.
    tutorial.gotCallback({"circle_1"});
    // The answer carries the current step even when the tap moved nothing, so each of these keys
    // gives c_2 again.
    for (const char* key : {"null", "rect_any", "unknown"}) {
        const auto answer = tutorial.gotCallback({key});
        ASSERT_TRUE(answer.tutorial) << key;
        EXPECT_EQ(answer.tutorial->id, "c_2") << key;
    }
    // The ignored taps did no harm: rect_1 still leads from c_2 to c_3.
    const auto third = tutorial.gotCallback({"rect_1"});
    ASSERT_TRUE(third.tutorial);
    EXPECT_EQ(third.tutorial->id, "c_3");
    EXPECT_EQ(tutorial.currentId, "c_3");

    // A screen jumps directly; a jump to a step the script lacks shows nothing but keeps the tutorial running.
    tutorial.currentId = "c_1";
    EXPECT_EQ(tutorial.getCurrent()->id, "c_1");
    // circle_2 points to c_9, which has no entry, so there is no step to return.
    EXPECT_FALSE(tutorial.gotCallback({"circle_2"}).tutorial);
    // An active tutorial therefore does not guarantee that getCurrent() holds a step; callers must
    // check both.
    EXPECT_TRUE(tutorial.isActive());

    tutorial.finishTutorial();
    EXPECT_EQ(finishedMark(), "+");
    EXPECT_FALSE(tutorial.isActive());
    EXPECT_FALSE(tutorial.getCurrent());
    // The mark is stored, not only held in memory.
    engine::prefs::reload();
    EXPECT_EQ(finishedMark(), "+");
}

TEST_F(ManagerTutorialTest, DebugModeSilencesAnyStep)
{
    ManagerTutorial tutorial;
    tutorial.startWithScript(kScript);
    // Set after the start: isActive() consults the flag when asked. The base TearDown resets the
    // globals, so it does not leak into other tests.
    GLOBALS.debugMode = true;
    EXPECT_FALSE(tutorial.isActive());
    EXPECT_TRUE(tutorial.getCurrent()) << "the step itself is still there";
}

TEST_F(ManagerTutorialTest, UnusableScriptMeansNoTutorial)
{
    // Starts empty, so the first manager finds no script; each later manager is new and reads
    // whatever the file holds by then.
    fixture::ScopedResourceDir res;
    ManagerTutorial missing;
    missing.startGame();
    EXPECT_FALSE(missing.isActive()) << "no file";

    // Written as plain text, without the enciphering that write() applies.
    res.writeText("initData/Books/Tutorial.json", "not base64 at all");
    ManagerTutorial garbled;
    garbled.startGame();
    EXPECT_FALSE(garbled.isActive()) << "undecodable file";
    EXPECT_FALSE(garbled.tutorial);

    // Decodes and parses well, but lacks c_1, the step a tutorial starts from.
    res.write("initData/Books/Tutorial.json", Record::parse(R"({"c_2": {}, "callbacks": {}})"));
    ManagerTutorial noFirstStep;
    noFirstStep.startGame();
    EXPECT_FALSE(noFirstStep.isActive()) << "no first step";

    // The counterpart to the refusals above: same path, usable content, so those came from what
    // the file held and not from where it was.
    res.write("initData/Books/Tutorial.json", kScript);
    ManagerTutorial readable;
    readable.startGame();
    EXPECT_TRUE(readable.isActive());
    EXPECT_EQ(readable.getCurrent()->id, "c_1");
}

TEST_F(ManagerTutorialTest, StepFieldsAndScreenRelativePositions)
{
    ManagerTutorial tutorial;
    tutorial.startWithScript(kScript);
    // A copy, so its fields stay as they are when the tap below moves the tutorial on.
    const TutorialStep first = *tutorial.getCurrent();
    ASSERT_EQ(first.titles.size(), 1u);
    EXPECT_EQ(first.titles[0].text, "tutorial.c_1.title");
    // A plain number needs no screen, so an empty one will do.
    EXPECT_EQ(first.titles[0].pos.resolveY({}), -200);
    ASSERT_EQ(first.circles.size(), 1u);
    EXPECT_EQ(first.circles[0].callbackKey, "circle_1");

    const TutorialScreen screen{1334, 750, 40, 12};
    // "screenW/2" is 1334 / 2 = 667, and originX of -1 takes off the screen's third value once:
    // 667 - 40 = 627.
    EXPECT_EQ(first.circles[0].coord.resolveX(screen), 667 - 40);
    // The circle names no vertical origin, so the 12 does not enter and y stays 10.
    EXPECT_EQ(first.circles[0].coord.resolveY(screen), 10);
    EXPECT_EQ(first.circles[0].r.resolve(screen), 60);
    ASSERT_TRUE(first.hand);
    EXPECT_TRUE(first.hand->tapanimation);
    EXPECT_EQ(first.hand->delay, 300);
    // The script gives no speed, so this is the default.
    EXPECT_EQ(first.hand->customSpeed, 1000);
    ASSERT_TRUE(first.hand->pos_2);
    // "-screenH/2" is -750 / 2 = -375; without an originX the 40 is not applied.
    EXPECT_EQ(first.hand->pos_2->resolveX(screen), -375);
    EXPECT_FALSE(first.hand->pos_3);

    tutorial.gotCallback({"circle_1"});
    const TutorialStep second = *tutorial.getCurrent();
    ASSERT_EQ(second.rects.size(), 2u);
    EXPECT_EQ(second.rects[0].w.resolve(screen), 200);
    EXPECT_FALSE(second.rects[0].fullscreen);
    // A fullscreen rectangle is accepted without a "coord".
    EXPECT_TRUE(second.rects[1].fullscreen);
    EXPECT_EQ(second.rects[1].callbackKey, "rect_any");
}

TEST_F(ManagerTutorialTest, MalformedPartsOfAStepAreLeftOut)
{
    std::vector<std::string> problems;
    // A bad part is dropped or defaulted and reported in `problems`, while the rest of the step
    // survives.
    const auto step = TutorialStep::fromRecord("c_x", Record::parse(R"({
        "titles": [{"pos": {"x": 0, "y": 0}}, {"text": "ok", "pos": {"x": "wide", "y": 0}}],
        "circles": [{"callbackKey": "no coord"}],
        "rects": "not a list",
        "hand": {"pos_2": {"x": 0, "y": 0}}})"),
                                               problems);
    ASSERT_TRUE(step);
    ASSERT_EQ(step->titles.size(), 1u);
    EXPECT_EQ(step->titles[0].text, "ok");
    // An expression that cannot be evaluated counts as 0 and does not cost the title its place.
    EXPECT_EQ(step->titles[0].pos.resolveX({}), 0);
    EXPECT_TRUE(step->circles.empty());
    EXPECT_TRUE(step->rects.empty());
    EXPECT_FALSE(step->hand);
    // One each for the title without text, the unusable "wide", the circle without "coord", the
    // "rects" that is no list and the hand without "pos_1".
    EXPECT_EQ(problems.size(), 5u);
    // When the step as a whole is not an object there is nothing to keep, so no step comes back.
    EXPECT_FALSE(TutorialStep::fromRecord("c_y", Record("text"), problems));
}

} // namespace

namespace {

// The shipped script: the screens' taps lead from the first step through every step the screens name.
TEST_F(ManagerTutorialTest, ShippedScriptLeadsThroughTheScreensSteps)
{
    // No ScopedResourceDir here, so startGame() reads the real script.
    ManagerTutorial tutorial;
    tutorial.startGame();
    ASSERT_TRUE(tutorial.isActive()) << "the shipped script is readable";
    std::vector<std::string> visited{tutorial.currentId.value_or("")};
    // Each step's first hole is the tap that moves on; the battle and the planet jump by themselves.
    for (int guard = 0; guard < 60 && tutorial.getCurrent(); ++guard) {
        // The loop's limit of 60 rounds ends the walk even if the script's taps should lead in a
        // circle.
        const TutorialStep step = *tutorial.getCurrent();
        // Circles come before rectangles; a step with no hole gives an empty key.
        std::string key = !step.circles.empty() ? step.circles[0].callbackKey
                                                : (!step.rects.empty() ? step.rects[0].callbackKey : "");
        const std::string before = *tutorial.currentId;
        tutorial.gotCallback({key});
        // An unchanged id means the tap led nowhere. Only c_15 and c_20 are then moved on by hand,
        // in place of the screens; any other such step ends the walk.
        if (*tutorial.currentId == before) {
            if (before == "c_15") {
                tutorial.currentId = "c_16";
            } else if (before == "c_20") {
                tutorial.currentId = "c_21";
            } else {
                break;
            }
        }
        visited.push_back(*tutorial.currentId);
    }
    // Only these ids are required; the walk may pass through others in between.
    for (const char* id :
         {"c_1", "c_3", "c_5", "c_11", "c_12", "c_13", "c_14", "c_16", "c_19", "c_21", "c_23", "c_24"}) {
        EXPECT_NE(std::find(visited.begin(), visited.end(), id), visited.end()) << id;
    }
    EXPECT_EQ(visited.back(), "c_24") << "the last step waits for the planet screen to end the tutorial";
}

} // namespace
