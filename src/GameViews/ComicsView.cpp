#include "GameViews/ComicsView.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "Utils/Constants.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/SceneSteps.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/native.hpp>
#include <engine/scene.hpp>
#include <engine/timer.hpp>
#include <engine/transition.hpp>

namespace {

constexpr double kFadeMs = 300;
constexpr double kPictureRatio = 1167.0 / 3500.0;
constexpr float kCaptionGap = 16;

void fadeTo(const engine::DisplayObjectPtr& object, float alpha, engine::Easing easing,
            std::function<void(engine::DisplayObject&)> done = {})
{
    engine::TransitionParams params;
    params.alpha = alpha;
    params.time = kFadeMs;
    params.transition = easing;
    params.onComplete = std::move(done);
    transitionTo(object, std::move(params));
}

// The visible area's size: the content area with the letterbox margins on either side.
float visibleWidth()
{
    return static_cast<float>(screenW - 2 * originX);
}

float visibleHeight()
{
    return static_cast<float>(screenH - 2 * originY);
}

float bandMiddle()
{
    return static_cast<float>(screenH - originY) - ComicsView::kBandHeight / 2;
}

} // namespace

void ComicsView::create(const engine::SceneEvent&)
{
    GameModel& game = GameModel::instance();
    if (game.analytics) {
        game.analytics->logGA({"design", Record{{"eventId", "comic:init"}}});
    }
    engine::Group* root = view.get();
    engine::newRect(root, static_cast<float>(centerX), static_cast<float>(centerY), visibleWidth(), visibleHeight())
        ->setFillColor(0, 0, 0);
    pictureGroup = engine::newGroup(root);
    pictureGroup->alpha = 0;

    std::weak_ptr<ComicsView> weak = std::dynamic_pointer_cast<ComicsView>(screenSelf());
    auto advance = [weak](ui::Button*) {
        if (const auto self = weak.lock(); self && self->model_) {
            self->model_->answerTapped();
        }
    };
    // Below the band and the buttons: a tap anywhere advances.
    fullButton = ui::createButton({.width = visibleWidth(),
                                   .height = visibleHeight(),
                                   .x = static_cast<float>(centerX),
                                   .y = static_cast<float>(centerY),
                                   .group = root,
                                   .onpress = advance,
                                   .sound = ""});
    fullButton->name = "comicsFull";

    const float bandY = bandMiddle();
    auto bandRect = engine::newRect(root, static_cast<float>(centerX), bandY, visibleWidth(), kBandHeight);
    bandRect->setFillColor(0, 0, 0, 0.7f);
    bandRect->name = "comicsBand";
    band = bandRect;
    band->alpha = 0;
    captionGroup_ = engine::newGroup(root);

    // At the band's very end, clear of the caption's wrap width.
    nextButton = gameui::createOvalButton({.x = static_cast<float>(screenW - originX) - 62,
                                           .y = bandY,
                                           .group = root,
                                           .onpress = advance,
                                           .icon = "arrow"});
    nextButton->name = "comicsNext";
    skipButton = gameui::createCloseButton(root, 90, static_cast<float>(screenW - originX) - 60,
                                           static_cast<float>(originY) + 60, [weak] {
                                               if (const auto self = weak.lock(); self && self->model_) {
                                                   self->model_->skipTapped();
                                               }
                                           });
    skipButton->name = "comicsSkip";

    model_ = std::make_unique<ComicsViewModel>();
    model_->comicsViewModelUpdateQuestion = [weak](const BaseSpeech& question) {
        if (const auto self = weak.lock()) {
            self->updateQuestion(question);
        }
    };
    model_->comicsViewModelUpdateAnswer = [weak](const BaseSpeech* answer) {
        if (const auto self = weak.lock()) {
            self->updateAnswer(answer);
        }
    };
    model_->gameModelShowView = [weak](const std::string& target, const Record& params) {
        if (const auto self = weak.lock()) {
            gameui::ShowViewParams show{.view = target};
            show.data.record = params;
            show.time = 200;
            show.nextViewCallBack = [](const gameui::ViewResult&) {};
            self->gameModelShowView(std::move(show));
        }
    };
}

void ComicsView::show(const engine::SceneEvent& event)
{
    if (event.phase == "will") {
        configurePanels();
    } else if (event.phase == "did") {
        audio::playMusic(audio::sounds.entry("music", "gameMusic_1"));
        model_->startConversation();
    }
}

void ComicsView::hide(const engine::SceneEvent& event)
{
    if (event.phase == "did") {
        gameui::removeSceneAfterHide(kPath);
    }
}

void ComicsView::configurePanels()
{
    configurePanelsAs(kPath);
}

std::optional<bool> ComicsView::sceneManualOnPressClose()
{
    return gameui::androidBackLeavesGame();
}

void ComicsView::placePicture(const BaseSpeech& question)
{
    if (picture) {
        picture->removeSelf();
        picture.reset();
    }
    if (!question.hasImage() || question.image().fileName().empty()) {
        return;
    }
    const float width = visibleWidth();
    const float height = width * static_cast<float>(kPictureRatio);
    float y = static_cast<float>(centerY) - 50;
    if (height + 300 > visibleHeight()) {
        y -= (height + 300 - visibleHeight()) / 2;
    }
    picture = ui::createImageRect({.image = "GameResources/books/" + question.image().fileName() + ".jpg",
                                   .width = width,
                                   .height = height,
                                   .group = pictureGroup.get(),
                                   .x = static_cast<float>(centerX),
                                   .y = y});
    picture->name = "comicsPicture";
}

void ComicsView::updateQuestion(const BaseSpeech& question)
{
    if (!picture) {
        placePicture(question);
        fadeTo(pictureGroup, 1, engine::Easing::outQuad);
        fadeTo(band, 1, engine::Easing::outQuad);
        return;
    }
    std::weak_ptr<ComicsView> weak = std::dynamic_pointer_cast<ComicsView>(screenSelf());
    const BaseSpeech next = question;
    fadeTo(band, 0, engine::Easing::inQuad);
    fadeTo(pictureGroup, 0, engine::Easing::inQuad, [weak, next](engine::DisplayObject&) {
        if (const auto self = weak.lock()) {
            self->placePicture(next);
            fadeTo(self->pictureGroup, 1, engine::Easing::outQuad);
            fadeTo(self->band, 1, engine::Easing::outQuad);
        }
    });
}

void ComicsView::updateAnswer(const BaseSpeech* answer)
{
    if (caption) {
        const ui::TextObjectPtr old = caption;
        fadeTo(old, 0, engine::Easing::inQuad, [old](engine::DisplayObject&) { old->removeSelf(); });
        caption.reset();
    }
    if (!answer || !answer->hasTitle() || answer->title().text().empty()) {
        return;
    }
    const float bandY = bandMiddle();
    // Centred on the screen and ending short of the arrow button at the band's right end.
    const float arrowLeft =
        nextButton ? nextButton->x - nextButton->localBounds().width() / 2 : static_cast<float>(screenW - originX);
    const float wrap = 2 * (arrowLeft - kCaptionGap - static_cast<float>(centerX));
    caption = ui::createText({.text = model_->localizedString(answer->title().text()),
                              .x = static_cast<float>(centerX),
                              .y = bandY,
                              .size = kCaptionSize,
                              .font = pFont.comicsFont,
                              .color = pColor.white,
                              .text_align = "center",
                              .width = wrap,
                              .group = captionGroup_.get()});
    if (caption->contentBounds().height() > kBandHeight) {
        caption->setTextSize(kSmallCaptionSize);
    }
    caption->name = "comicsCaption";
    caption->alpha = 0;
    fadeTo(caption, 1, engine::Easing::outQuad);
}
