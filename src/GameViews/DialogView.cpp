/*
 * Plays a dialogue on two fading panels, the question above and the answers below, and tells the
 * opener how it ended. create builds the panels invisible, installs the model's callbacks and only
 * then starts the conversation; after that the model passes in conversations and the view passes
 * back the taken answer. locked_ guards the player's presses: taking an answer sets it, and it is
 * cleared when new answers have faded in, when conditions refuse the answer or when the model
 * reports that the dialogue stays. The delayed steps run on timers_, which closeWith cancels
 * before it closes the view and answers the opener.
 */
#include "GameViews/DialogView.hpp"

#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "GameModel/TutorialStep.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>
#include <engine/platform.hpp>
#include <engine/transition.hpp>

namespace {

// The layout counts in a space of 1334 by 750. The panels are placed by their centres, so both
// span x 17 to 1317, the question y 12 to 362 and the answers y 387 to 737.
constexpr float kCentreX = 667;
constexpr float kQuestionY = 187;
constexpr float kAnswerY = 562;
constexpr float kPanelW = 1300;
constexpr float kPanelH = 350;
constexpr float kAvatarSize = 266;
constexpr float kPictureW = 427.81f;
constexpr float kPictureH = 335.625f;
constexpr float kAnswerButtonW = 1070;
constexpr float kAnswerButtonH = 92;
// The button height of 92 plus a gap of 6.
constexpr float kAnswerStep = 98;

const std::string kDialogArt = "GameResources/interface/dialog/";

// Flipping both axes turns the art by half a turn, so one picture serves the question panel and
// the answer panel alike.
engine::DisplayObjectPtr background(engine::Group* group, const std::string& name, float y, bool mirrored)
{
    auto image = ui::createImageRect({kDialogArt + name, kPanelW, kPanelH, group, kCentreX, y});
    if (mirrored) {
        image->xScale = -1;
        image->yScale = -1;
    }
    return image;
}

void fadeTo(const engine::DisplayObjectPtr& object, float alpha, double time, double delay = 0,
            std::function<void(engine::DisplayObject&)> done = {})
{
    engine::TransitionParams params;
    params.alpha = alpha;
    params.time = time;
    params.delay = delay;
    params.onComplete = std::move(done);
    engine::transition::to(object, params);
}

// A game event as the dialogue plays it: changes are saved through the events manager.
class GameDialogEvent : public DialogEvent {
public:
    explicit GameDialogEvent(std::shared_ptr<GameEvent> event) : event_(std::move(event)) {}
    Record& data() override { return event_->data(); }
    // Without an events manager the params are merged into the event's own data: a named key is
    // replaced whole, nested values included, and the other keys stay. Params that are not an
    // object change nothing.
    void updateWithParams(const Record& params) override
    {
        GameModel* model = GameModel::existing();
        if (model && model->events) {
            model->events->updateEventWithParams(*event_, params);
            return;
        }
        if (params.is_object()) {
            for (const auto& [key, value] : params.items()) {
                event_->data()[key] = value;
            }
        }
    }
    void finish() override { event_->finish(); }

private:
    std::shared_ptr<GameEvent> event_;
};

} // namespace

void DialogView::create(const gameui::OverlayOptions& options)
{
    params_ = options.params;
    DialogEventPtr event;
    if (const auto found = params_.objects.find("gameEvent"); found != params_.objects.end()) {
        // The opener may give a ready DialogEventPtr, used as it is, or a GameEvent, which is
        // wrapped while the original is kept in handedBack_ for closeWith. With an absent entry,
        // another type or an empty pointer the model is built on a null event.
        if (const auto* held = std::any_cast<DialogEventPtr>(&found->second)) {
            event = *held;
        } else if (const auto* game = std::any_cast<std::shared_ptr<GameEvent>>(&found->second); game && *game) {
            event = std::make_shared<GameDialogEvent>(*game);
            handedBack_ = *game;
        }
    }
    model_ = std::make_unique<DialogViewModel>(event);
    S_ = model_->isQuestBook() ? 34.f : 31.f;

    auto fade = gameui::createFade({view.get(), pColor.fade});
    fade->name = "dialogFade";
    fade->show(100);

    questionView = engine::newGroup(view.get());
    // Both panels start at alpha 0, so the fade-out that opens updateConversation shows nothing
    // the first time.
    questionView->alpha = 0;
    questionPlain_ = background(questionView.get(), "bg-s-d@2x.png", kQuestionY, true);
    questionAvatarBg_ = background(questionView.get(), "bg-a-d@2x.png", kQuestionY, true);
    questionAvatarBg_->isVisible = false;
    // Three texts share the panel, one for each layout, and updateWithQuestion shows the fitting
    // one. Each leaves room for its picture: the plain text spans x 77 to 1257, the one beside an
    // avatar (44 to 310) starts at 367, and the one beside a large picture (43 to about 471)
    // starts at 482.
    questionText_ = ui::createText({.text = "",
                                    .x = kCentreX,
                                    .y = kQuestionY,
                                    .size = S_ + 2,
                                    .text_align = "center",
                                    .width = 1180,
                                    .group = questionView.get()});
    avatarText_ = ui::createText({.text = "",
                                  .x = kCentreX + 140,
                                  .y = kQuestionY,
                                  .size = S_ + 2,
                                  .text_align = "center",
                                  .width = 880,
                                  .group = questionView.get()});
    pictureText_ = ui::createText({.text = "",
                                   .x = kCentreX + 215,
                                   .y = kQuestionY,
                                   .size = S_,
                                   .align = {0.5f, 0.5f},
                                   .text_align = "left",
                                   .width = 800,
                                   .group = questionView.get()});
    avatarText_->isVisible = false;
    pictureText_->isVisible = false;
    gameui::playInterfaceSound("dialogStart");

    answerView = engine::newGroup(view.get());
    answerView->alpha = 0;
    answerFull_ = background(answerView.get(), "bg-s-d@2x.png", kAnswerY, true);
    // The low strip for a lone answer without a title; it and answerFull_ take turns, so code that
    // shows one has to hide the other.
    answerShort_ =
        ui::createImageRect({kDialogArt + "bg-s-d0@2x.png", kPanelW, 150, answerView.get(), kCentreX, kAnswerY});
    answerShort_->isVisible = false;
    answerContent_ = engine::newGroup(answerView.get());

    model_->dialogViewModelUpdateConversation = [this](BaseConversation& conversation) {
        updateConversation(conversation);
    };
    model_->gameModelShowView = [this](const DialogCloseRecord& record) { closeWith(record); };
    model_->dialogViewModelStay = [this] { locked_ = false; };
    // Comes after the callbacks and both panels, because the conversation reaches
    // updateConversation through the model and that touches the groups made above. The start may
    // also end the dialogue through closeWith, hence the isOpen test before the video timers.
    model_->startConversation();
    if (isOpen() && GameModel::instance().videoModeActive()) {
        scheduleVideoPlay();
    }
}

void DialogView::configurePanels()
{
    configurePanelsAs(kPath);
}

std::optional<bool> DialogView::sceneManualOnPressClose()
{
    // The language choice of the settings closes with the key; everywhere else it asks whether to leave.
    if (engine::platformName() == "android" && model_ && model_->dialogId() == "1" &&
        model_->currentConversationId() == "19") {
        closeWith({});
        return true;
    }
    return false;
}

void DialogView::updateConversation(BaseConversation& conversation)
{
    // The conversation is held by pointer until the fade ends, and the answer buttons later point
    // into its answers, so it has to outlive both. The swap hangs on the longer fade, 400 against
    // 300 for the question, so both panels are invisible when their content changes.
    BaseConversation* shown = &conversation;
    fadeTo(questionView, 0, 300);
    fadeTo(answerView, 0, 400, 0, [this, shown](engine::DisplayObject&) {
        updateWithQuestion(shown->question());
        updateWithAnswers(shown->answers(), shown->question().hasTitle());
    });
}

void DialogView::updateWithQuestion(const BaseSpeech& question)
{
    // Back to the plain layout first: the picture of the previous question goes, and the image
    // branch below switches on only what it needs.
    if (speakerImage_) {
        speakerImage_->removeSelf();
        speakerImage_.reset();
    }
    avatarText_->isVisible = false;
    pictureText_->isVisible = false;
    questionAvatarBg_->isVisible = false;
    questionPlain_->isVisible = true;
    questionText_->isVisible = question.hasTitle();
    const std::string title = question.hasTitle() ? model_->localizedString(question.title().text()) : std::string();
    if (question.hasTitle()) {
        std::string shown = title;
        if (const auto* verdict = model_->special("@unitIntellect")) {
            const Resource* value = std::get_if<Resource>(verdict);
            // Success needs a Resource whose value reads as exactly 1. A verdict of another kind,
            // an unreadable value or a 0 shows the failure banner.
            const bool success = value && engine::readNumber(value->getValue()).value_or(0) == 1;
            auto banner = engine::newRoundedRect(questionView.get(), kCentreX, kQuestionY - 135, 900, 56, 14);
            const PaletteColor& fill = success ? pColor.darkgreen : pColor.darkred;
            banner->setFillColor(float(fill[0]), float(fill[1]), float(fill[2]));
            banner->setStrokeColor(float(pColor.main[0]), float(pColor.main[1]), float(pColor.main[2]));
            banner->strokeWidth = 3;
            banner->name = success ? "verdictSuccess" : "verdictFailure";
            verdictText_ = ui::createText({.text = LOC(success ? "quest.success" : "quest.notsuccess"),
                                           .x = kCentreX,
                                           .y = kQuestionY - 135,
                                           .size = S_ + 7,
                                           .group = questionView.get()});
            verdictBanner_ = banner;
            // The banner covers y 24 to 80 at the top of the panel; the extra line break pushes
            // the centred text down from it. The avatar and picture texts take the title without
            // the break.
            shown = "\n" + shown;
        }
        questionText_->setText(shown);
    }
    if (question.hasImage()) {
        // The model has the last word on the file name. The stem then goes to the avatars folder
        // as a png or to the images folder as a jpg, depending on isSmall.
        const std::string stem = model_->customQuestionImage(question.image().fileName());
        questionText_->isVisible = false;
        if (question.image().isSmall()) {
            avatarText_->setText(title);
            avatarText_->isVisible = true;
            questionAvatarBg_->isVisible = true;
            questionPlain_->isVisible = false;
            auto avatar =
                ui::createImageRect({"GameResources/dialogs/avatars/" + stem + ".png", kAvatarSize, kAvatarSize,
                                     questionView.get(), kCentreX - kPanelW / 2 + 160, kQuestionY});
            // The speaker's avatar is flipped sideways; the player's, on the right of the answer
            // panel, is drawn as it is.
            avatar->xScale = -1;
            avatar->name = "speakerAvatar";
            speakerImage_ = avatar;
        } else {
            pictureText_->setText(title);
            pictureText_->isVisible = true;
            auto picture = ui::createImageRect({"GameResources/dialogs/images/" + stem + ".jpg", kPictureW, kPictureH,
                                                questionView.get(), kCentreX - kPanelW / 2 + 240, kQuestionY});
            // The scale is set only when the mask has loaded; otherwise the picture stays a plain
            // rectangle.
            if (picture->setMask("GameResources/interface/timer-p1m@2x.png") && picture->mask) {
                picture->mask->xScale = 2.2f;
                picture->mask->yScale = 2.2f;
            }
            picture->name = "speakerPicture";
            speakerImage_ = picture;
        }
    }
    // The banner stands over the picture.
    if (verdictBanner_ && !verdictBanner_->isRemoved()) {
        verdictBanner_->toFront();
        verdictText_->toFront();
    }
    fadeTo(questionView, 1, 500);
}

// The list, the two buttons and the avatar hang on answerView beside the backgrounds, which must
// stay, so they are removed one by one. Text and reward rows live in answerContent_ and go with
// removeAll; answerText_ then only drops its pointer.
void DialogView::clearAnswers()
{
    if (answerList_) {
        answerList_->removeSelf();
        answerList_.reset();
    }
    if (nextButton_) {
        nextButton_->removeSelf();
        nextButton_.reset();
    }
    if (nextFullButton_) {
        nextFullButton_->removeSelf();
        nextFullButton_.reset();
    }
    if (playerAvatar_) {
        playerAvatar_->removeSelf();
        playerAvatar_.reset();
    }
    answerContent_->removeAll();
    answerText_.reset();
    answerFull_->isVisible = true;
    answerShort_->isVisible = false;
}

// Exactly one answer gets the text and arrow layout. Any other number gets the scrolling list,
// which stays empty for an empty vector. The answers wait longer, 400 against 200, when there is a
// question to read first.
void DialogView::updateWithAnswers(std::vector<BaseSpeech>& answers, bool questionHasTitle)
{
    clearAnswers();
    const double delay = questionHasTitle ? 400 : 200;
    if (answers.size() == 1) {
        buildLoneAnswer(answers.front(), delay);
    } else {
        answerList_ = engine::newScrollView(answerView.get(), kCentreX, kAnswerY, kAnswerButtonW + 20, kPanelH - 40);
        answerList_->horizontalScrollDisabled = true;
        for (size_t i = 0; i < answers.size(); ++i) {
            // The press handler keeps this pointer, so the vector must not grow or shrink while
            // the buttons exist.
            BaseSpeech* answer = &answers[i];
            const bool titled = answer->hasTitle();
            ui::ButtonParams button;
            button.width = kAnswerButtonW;
            button.height = kAnswerButtonH;
            button.x = (kAnswerButtonW + 20) / 2;
            // The centres fall at 52, 150, 248 and so on. Three answers need a scroll height of 3
            // * 98 + 12 = 306, which fits the visible 310; a fourth makes it 404 and the list
            // scrolls.
            button.y = kAnswerButtonH / 2 + 6 + kAnswerStep * static_cast<float>(i);
            // An answer without a title keeps its place as an empty button with no handler, so
            // positions and names still follow the answer's index.
            button.image_default = titled ? kDialogArt + "a-bg-s@2x.png" : ui::kNullImage;
            if (titled) {
                button.over_scale = {1, 0.95f};
                button.caption = ui::TextParams{.text = model_->localizedString(answer->title().text()),
                                                .size = S_,
                                                .text_align = "center",
                                                .width = 1030};
                button.onpress = [this, answer](ui::Button*) { takeAnswer(*answer, true); };
            }
            auto made = ui::createButton(button);
            made->name = "answer_" + std::to_string(i + 1);
            answerList_->insertContent(made);
        }
        answerList_->scrollHeight = kAnswerStep * static_cast<float>(answers.size()) + 12;
        answerList_->layout();
    }
    // The lock set by the previous answer opens only here, once the new answers are fully visible,
    // so a quick second tap cannot take one of them unseen.
    fadeTo(answerView, 1, 250, delay, [this](engine::DisplayObject&) { locked_ = false; });
}

// Shows the text or the rewards at once and adds the controls later. With a delay of 400 the
// controls start at 450 and take touches at 700, after the panel's own fade has cleared locked_ at
// 650.
void DialogView::buildLoneAnswer(BaseSpeech& answer, double readyAfter)
{
    if (answer.hasImage()) {
        auto avatar =
            ui::createImageRect({"GameResources/dialogs/avatars/" + answer.image().fileName() + ".png", kAvatarSize,
                                 kAvatarSize, answerView.get(), kCentreX + kPanelW / 2 - 160, kAnswerY});
        avatar->name = "playerAvatar";
        playerAvatar_ = avatar;
    }
    // Beside an avatar (x 1024 to 1290) the text spans 167 to 867; without one it spans 77 to 1137
    // and ends short of the arrow at 1227.
    const float width = answer.hasImage() ? 700.f : 1060.f;
    if (answer.hasTitle()) {
        answerText_ = ui::createText({.text = model_->localizedString(answer.title().text()),
                                      .x = kCentreX - (answer.hasImage() ? 150.f : 60.f),
                                      .y = kAnswerY,
                                      .size = S_,
                                      .text_align = "center",
                                      .width = width,
                                      .group = answerContent_.get()});
    } else {
        // Without a title the answer shows the low strip, with rewards if the model has them;
        // buildRewardRows goes back to the full panel when a component is among them.
        answerFull_->isVisible = false;
        answerShort_->isVisible = true;
        if (const auto features = model_->smallPanelResources()) {
            buildRewardRows(*features);
        }
    }

    BaseSpeech* taken = &answer;
    timers_.performWithDelay(readyAfter + 50, [this, taken](const engine::TimerEvent&) {
        if (!isOpen()) {
            return;
        }
        gameui::OvalButtonParams arrow;
        arrow.x = kCentreX + kPanelW / 2 - 90;
        arrow.y = kAnswerY;
        arrow.group = answerView.get();
        arrow.icon = "arrow";
        nextButton_ = gameui::createOvalButton(arrow);
        nextButton_->name = "next";
        ui::ButtonParams full;
        // One and a half times the layout, 2001 by 1125 around its centre, so a tap outside the
        // panels, or in margins beyond the 1334 by 750 area, also moves on.
        full.width = 1334 * 1.5f;
        full.height = 750 * 1.5f;
        full.x = kCentreX;
        full.y = 375;
        full.group = answerView.get();
        nextFullButton_ = ui::createButton(full);
        nextFullButton_->name = "nextFull";
        // The full-screen button was added later and would otherwise lie over the arrow and take
        // its touches.
        nextButton_->toFront();
        for (const auto& control : {nextButton_, nextFullButton_}) {
            control->alpha = 0;
            control->ignoreTouch(true);
            fadeTo(control, 1, 250, 0, [control](engine::DisplayObject&) { control->ignoreTouch(false); });
        }
        // Both controls share this handler, and the first press wins. It sets locked_ itself
        // because takeAnswer leaves the lock alone when conditions are not tested.
        const auto press = [this, taken](ui::Button*) {
            if (locked_) {
                return;
            }
            locked_ = true;
            if (nextButton_) {
                nextButton_->ignoreTouch(true);
            }
            if (nextFullButton_) {
                nextFullButton_->removeSelf();
                nextFullButton_.reset();
            }
            // A lone answer is taken whatever its conditions.
            takeAnswer(*taken, false);
        };
        nextButton_->params.onpress = press;
        nextFullButton_->params.onpress = press;
    });
}

// Only resources whose type has an infoView get a row, and "components" is left out because the
// component has its own card. With a component the rows are joined in one price object beside the
// card; without one each resource stands alone, at x 367, 547, 727 and so on.
void DialogView::buildRewardRows(const std::vector<Resource>& features)
{
    std::vector<Resource> shown;
    for (const Resource& item : features) {
        if (item._resourceType && item._resourceType->infoView && item.name() != "components") {
            shown.push_back(item);
        }
    }
    const GameObjectPtr& component = model_->_smallResourcesComponent;
    if (component) {
        answerFull_->isVisible = true;
        answerShort_->isVisible = false;
        // A unit that is no GameComponent leaves this null: the card then has an empty image path
        // and the caption is just the name.
        auto* live = dynamic_cast<GameComponent*>(component.get());
        auto card = ui::createImageRect(
            {live ? live->avatarPath() : std::string(), 150, 150, answerContent_.get(), kCentreX - 420, kAnswerY});
        card->name = "componentCard";
        // The component's first feature that is no medal: as a number of generations for the implants
        // (ids up to 6), as its icon and value for the others.
        const Resource* first = live ? live->shownFeature() : nullptr;
        const bool implant = live && live->isImplant();
        std::string caption = LOC(component->name());
        // An implant with the value 3 gets "3" and the generation word as a second caption line.
        // The feature of another component goes to the front of the row instead.
        if (first && implant) {
            caption += "\n" + engine::numberToText(engine::readNumber(first->getValue()).value_or(0)) + " " +
                       LOC("generationw");
        } else if (first && first->_resourceType && first->_resourceType->infoView) {
            shown.insert(shown.begin(), *first);
        }
        ui::createText({.text = caption,
                        .x = kCentreX - 180,
                        .y = kAnswerY,
                        .size = S_,
                        .text_align = "center",
                        .width = 320,
                        .group = answerContent_.get()});
        if (!shown.empty()) {
            gameui::PriceObjectParams row;
            row.prices = shown;
            row.s = 45.7f;
            row.group = answerContent_.get();
            row.priceViewOptions.priceViewParamsView = "infoView";
            row.priceViewOptions.priceTextColor = pColor.main;
            auto prices = gameui::createPriceObject(row);
            prices->x = kCentreX + 260;
            prices->y = kAnswerY;
            prices->name = "rewardRow";
        }
        return;
    }
    float x = kCentreX - 300;
    for (const Resource& item : shown) {
        gameui::PriceObjectParams row;
        row.prices = {item};
        row.s = 36;
        row.group = answerContent_.get();
        row.priceViewOptions.priceViewParamsView = "infoView";
        auto prices = gameui::createPriceObject(row);
        prices->x = x;
        prices->y = kAnswerY;
        prices->name = "rewardRow";
        x += 180;
    }
}

// With testConditions the lock is taken here and given back if the conditions refuse, so another
// answer can be tried. Without it neither lock nor conditions are looked at; the lone answer's
// handler locks beforehand, while the video playback goes ahead regardless.
void DialogView::takeAnswer(BaseSpeech& answer, bool testConditions)
{
    // An answer that closes the dialogue unloads this screen: it and its model stay until the answer is done.
    const auto keep = shared_from_this();
    if (testConditions) {
        if (locked_) {
            return;
        }
        locked_ = true;
        if (!model_->allowedConditionsForAnswer(answer)) {
            locked_ = false;
            return;
        }
    }
    model_->checkResultsForAnswer(answer);
}

// A second call does nothing once the view is closed. The timers are cancelled first so that no
// late arrow or video step runs, and the model is finished last because the result still reads its
// dialogue id and event.
void DialogView::closeWith(const DialogCloseRecord& record)
{
    if (!isOpen()) {
        return;
    }
    const auto keep = shared_from_this();
    timers_.cancelAll();
    close();
    if (params_.nextViewCallBack) {
        gameui::ViewResult result;
        result.fromView = kPath;
        result.dialogId = model_->dialogId();
        // the opener gets back the event it gave
        result.gameEvent = handedBack_.has_value() ? handedBack_ : std::any(model_->gameEvent());
        result.transitionData = record.transitionData;
        // The call runs on a copy, so it does not depend on params_ staying unchanged during the
        // handler.
        const auto handler = params_.nextViewCallBack;
        handler(result);
    }
    model_->finishView();
}

// Plays without the player, counted from the start: the hint mask appears at 2000, at 3500 it
// closes and the first answer is taken, and at 5500 the first answer of the then current
// conversation follows.
void DialogView::scheduleVideoPlay()
{
    timers_.performWithDelay(2000, [this](const engine::TimerEvent&) {
        GameModel& game = GameModel::instance();
        std::shared_ptr<gameui::ManualScreen> mask;
        // Without a video manager, an entry or a readable step the mask stays null, and the
        // answers are still taken on the same schedule.
        if (const auto entry = game.video ? game.video->getVideo("c_3") : std::nullopt) {
            if (const auto step = TutorialStep::fromRecord("c_3", *entry)) {
                auto params = gameui::ManualScreenParams::fromStep(*step);
                params.group = view.get();
                params.callback = [](const std::string&) {};
                mask = gameui::addManualScreen(params);
            }
        }
        timers_.performWithDelay(1500, [this, mask](const engine::TimerEvent&) {
            if (mask) {
                mask->closeManualScreen();
            }
            // The conversation is looked up on each run, since the first answer may have led to
            // another one or closed the dialogue; in the latter case the second run does nothing.
            const auto takeFirst = [this] {
                BaseConversation* conversation = model_ ? model_->currentConversation() : nullptr;
                if (isOpen() && conversation && !conversation->answers().empty()) {
                    takeAnswer(conversation->answers().front(), false);
                }
            };
            takeFirst();
            timers_.performWithDelay(2000, [takeFirst](const engine::TimerEvent&) { takeFirst(); });
        });
    });
}
