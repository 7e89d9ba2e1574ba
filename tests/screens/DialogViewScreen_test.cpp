// The dialogue screen drawn with the shipped dialogues: an avatar question with three answers, a picture
// question with a lone untitled answer and its rewards, and the green banner after a won intellect test.
#include "ScreenFixture.hpp"

#include "support/Backdrop.hpp"
#include "support/DialogGame.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/DialogView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"

namespace {

using namespace screentest;
using engine::Record;

class DialogViewScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The frames below step the virtual clock, whatever time the drawing takes.
        engine::runtime::setFrameClock(nullptr);
        ASSERT_TRUE(dialoggame::startGame());
        setScreenMetrics({});
        ASSERT_TRUE(testsupport::gotoBackdrop());
        run(2);
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
        ScreenTest::TearDown();
    }

    std::shared_ptr<DialogView> open(Record data) { return dialoggame::open(std::move(data)); }
    static Rgba rgba(const PaletteColor& c)
    {
        return {static_cast<int>(c[0] * 255 + 0.5), static_cast<int>(c[1] * 255 + 0.5),
                static_cast<int>(c[2] * 255 + 0.5), 255};
    }
};

TEST_F(DialogViewScreen, AnAvatarQuestionWithThreeAnswers)
{
    auto dialog = open(Record{{"t", "quest"}, {"dialogId", "1"}, {"conversationId", "18"}});
    ASSERT_TRUE(dialog);
    run(90);
    draw("dialog_avatar_three_answers");
    ASSERT_TRUE(dialog->answerView->findByName("answer_3"));
    EXPECT_FALSE(dialog->answerView->findByName("answer_4"));
    ASSERT_TRUE(dialog->questionView->findByName("speakerAvatar"));
    // The three answer buttons' green across the lower half, one every 98 points, and the avatar's skin at the
    // left of the question.
    const Rgba button = {0x2f, 0x6b, 0x4f, 255};
    int rows = 0;
    for (int y = 400; y < 740; ++y) {
        rows += count(button, 600, y, 601, y + 1, 40);
    }
    EXPECT_GT(rows, 150);
    EXPECT_GT(count({0xd8, 0xa8, 0x78, 255}, 80, 80, 300, 300, 40), 2000);
    // Text in the main colour inside the question panel.
    EXPECT_GT(count(rgba(pColor.main), 300, 60, 1250, 320, 40), 200);
}

TEST_F(DialogViewScreen, APictureQuestionWithALoneUntitledAnswerAndItsRewards)
{
    auto dialog = open(Record{{"t", "quest"}, {"dialogId", "e"}, {"conversationId", "4"}, {"cellPosition", "1.1"}});
    ASSERT_TRUE(dialog);
    run(90);
    draw("dialog_picture_lone_answer");
    ASSERT_TRUE(dialog->questionView->findByName("speakerPicture"));
    EXPECT_TRUE(dialog->answerView->findByName("componentCard"));
    EXPECT_TRUE(dialog->answerView->findByName("rewardRow"));
    EXPECT_TRUE(dialog->answerView->findByName("next"));
    // The picture's orange sun at the left of the question, through the round mask; the answer panel's dark fill.
    EXPECT_GT(count({0xd0, 0x8a, 0x40, 255}, 60, 20, 460, 360, 60), 300);
    EXPECT_GT(count({0x12, 0x30, 0x3a, 255}, 40, 400, 1300, 740, 30), 5000);
    // The boxes hide what lies behind them: the panel's own colour, unmixed, in the question's empty right part.
    EXPECT_GT(count({0x12, 0x30, 0x3a, 255}, 800, 250, 1280, 340, 3), 20000);
    // Over the rest of the scene lies the fade colour.
    const auto* fade = dynamic_cast<const engine::Rect*>(dialog->view->findByName("dialogFade"));
    ASSERT_TRUE(fade);
    EXPECT_NEAR(fade->fill.color.a, pColor.fade[3], 0.01);
}

TEST_F(DialogViewScreen, TheGreenBannerAfterAWonIntellectTest)
{
    auto dialog = open(Record{{"t", "quest"}, {"dialogId", "e"}, {"conversationId", "8"}, {"cellPosition", "1.1"}});
    ASSERT_TRUE(dialog);
    dialog->model()->_dialogSpecialResources["@unitIntellect"] =
        Resource::newWithData(ResourceTypes::type("features", "intellect"), Record{{"value", 1}});
    run(90);
    draw("dialog_verdict_success");
    ASSERT_TRUE(dialog->questionView->findByName("verdictSuccess"));
    EXPECT_GT(count(rgba(pColor.darkgreen), 300, 20, 1030, 90, 20), 3000);
    // The banner stands over the picture and reads the interface text.
    EXPECT_GT(count(rgba(pColor.darkgreen), 250, 30, 460, 80, 20), 1500);
    EXPECT_NE(dialog->questionView->findByName("verdictSuccess"), nullptr);
}

} // namespace
