#pragma once
// The overlay that plays a dialogue or a quest: the speaker's line with an avatar or a picture above, the
// player's answers below (one answer with the next arrow, or a list of buttons); it closes on a transition and
// hands it to its opener.

#include "GameViews/DialogView/DialogViewModel.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/scroll.hpp>
#include <engine/timer.hpp>

#include <any>
#include <memory>
#include <string>
#include <vector>

class DialogView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.DialogView";

    void create(const gameui::OverlayOptions& options) override;
    void configurePanels() override;
    std::optional<bool> sceneManualOnPressClose() override;

    // What tests and the back key read.
    const std::unique_ptr<DialogViewModel>& model() const { return model_; }
    bool pressLocked() const { return locked_; }
    float textSize() const { return S_; }

    engine::GroupPtr questionView{};
    engine::GroupPtr answerView{};

private:
    void updateConversation(BaseConversation& conversation);
    void updateWithQuestion(const BaseSpeech& question);
    void updateWithAnswers(std::vector<BaseSpeech>& answers, bool questionHasTitle);
    void buildLoneAnswer(BaseSpeech& answer, double readyAfter);
    void buildRewardRows(const std::vector<Resource>& features);
    void takeAnswer(BaseSpeech& answer, bool testConditions);
    void closeWith(const DialogCloseRecord& record);
    void clearAnswers();
    void scheduleVideoPlay();

    std::unique_ptr<DialogViewModel> model_;
    gameui::SceneParams params_{};
    // The game event the dialogue was opened with, handed back in the result.
    std::any handedBack_{};
    float S_ = 31;
    bool locked_ = false;
    engine::TimerScope timers_;

    // question panel
    engine::DisplayObjectPtr questionPlain_, questionAvatarBg_;
    ui::TextObjectPtr questionText_, avatarText_, pictureText_;
    engine::DisplayObjectPtr speakerImage_;
    // the latest verdict banner and its text
    engine::DisplayObjectPtr verdictBanner_;
    ui::TextObjectPtr verdictText_;
    // answer panel
    engine::DisplayObjectPtr answerFull_, answerShort_;
    ui::TextObjectPtr answerText_;
    engine::GroupPtr answerContent_;
    std::shared_ptr<engine::ScrollView> answerList_;
    ui::ButtonPtr nextButton_, nextFullButton_;
    engine::DisplayObjectPtr playerAvatar_;
};
