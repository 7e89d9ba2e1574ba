/*
 * Shows the settings buttons and carries out what they do. The two switches flip a global audio
 * flag, store it and relabel their own button, while the page stays open. The language goes a
 * longer way: a dialogue is opened with a quest event, its answer comes back through onViewResult,
 * and changeLanguage closes the page before it loads the new texts. Press handlers hold the page
 * weakly, so they do nothing once it is gone.
 */
#include "GameViews/Options/OptionsView.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/Options/OptionsSupport.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/Buttons.hpp"

#include <engine/native.hpp>
#include <engine/prefs.hpp>

namespace {

constexpr const char* kDialogView = "GameViews.DialogView";
constexpr float kButtonW = 500;
constexpr float kColumn = 270;
constexpr float kRow = 135;

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

} // namespace

std::string optionsSwitchCaption(bool isOn, const std::string& what)
{
    return LOC(isOn ? "options.off" : "options.on") + " " + LOC(what);
}

void OptionsView::create(const gameui::OverlayOptions& options)
{
    buildPage(options, gameui::WindowCaption{.text = ui::upper(LOC("menu.sett"))}, true);
    window_->name = "optionsWindow";
    window_->closeBtn->name = "optionsClose";
    window_->show({.animate = "popfrom", .time = 500, .transition = engine::Easing::inQuad});

    engine::Group* content = window_->content.get();
    // The page owns its buttons through the window, so a strong pointer in their handlers would
    // form a cycle and keep the page alive for good.
    std::weak_ptr<OptionsView> weak = std::static_pointer_cast<OptionsView>(shared_from_this());
    // Turns a member function into a press handler that first checks whether the page still
    // exists.
    const auto act = [weak](void (OptionsView::*step)()) {
        return [weak, step](ui::Button*) {
            if (const auto self = weak.lock()) {
                ((*self).*step)();
            }
        };
    };
    const auto button = [&](const char* name, float x, float y, std::string caption,
                            std::function<void(ui::Button*)> onpress) {
        ui::ButtonPtr made = gameui::createDefaultButton({.width = kButtonW,
                                                          .x = x,
                                                          .y = y,
                                                          .group = content,
                                                          .caption = {.text = std::move(caption)},
                                                          .onpress = std::move(onpress)});
        made->name = name;
        return made;
    };
    // The rows lie at -90, 45 and 180. With columns at -270 and 270 and buttons 500 wide, a gap of
    // 40 stays between the columns.
    const float top = 45 - kRow;
    soundButton = button("optionsSound", -kColumn, top, optionsSwitchCaption(audio::IS_SOUND, "options.sound"),
                         act(&OptionsView::switchSound));
    musicButton = button("optionsMusic", -kColumn, top + kRow, optionsSwitchCaption(audio::IS_MUSIC, "options.music"),
                         act(&OptionsView::switchMusic));
    button("optionsLanguage", kColumn, top, LOC("options.language"), act(&OptionsView::openLanguages));
    button("optionsSupport", kColumn, top + kRow, LOC("options.support"), act(&OptionsView::openSupport));
    button("optionsPrivacy", kColumn, top + 2 * kRow, "Privacy Policy URL",
           [](ui::Button*) { engine::native().openUrl(privacyPolicyUrl); });
}

void OptionsView::switchSound()
{
    audio::IS_SOUND = !audio::IS_SOUND;
    engine::prefs::setString("app", "is_sound_on", onOff(audio::IS_SOUND));
    soundButton->setText(optionsSwitchCaption(audio::IS_SOUND, "options.sound"));
}

void OptionsView::switchMusic()
{
    audio::IS_MUSIC = !audio::IS_MUSIC;
    engine::prefs::setString("app", "is_music_on", onOff(audio::IS_MUSIC));
    // Music needs this further step, which the sound switch has not; it comes after the flip, so
    // it can only meet the new flag.
    audio::defineMusic();
    musicButton->setText(optionsSwitchCaption(audio::IS_MUSIC, "options.music"));
}

void OptionsView::openLanguages()
{
    GameModel& model = GameModel::instance();
    Record data = {{"t", "quest"}, {"dialogId", "1"}, {"conversationId", "19"}};
    // Only one branch of the choice runs, so the data is moved once. Without an event manager the
    // event is built directly.
    const std::shared_ptr<GameEvent> event =
        model.events ? model.events->newEvent(std::move(data)) : GameEvent::newWithData(std::move(data));
    // A quest without times does nothing on start; it is neither listed nor saved.
    event->start();
    gameui::ShowViewParams params{.view = kDialogView, .isModal = true};
    params.data.objects["gameEvent"] = event;
    gameModelShowView(std::move(params));
}

void OptionsView::openSupport()
{
    gameModelShowView({.view = OptionsSupport::kPath, .isModal = true});
}

void OptionsView::onViewResult(const gameui::ViewResult& result)
{
    if (result.fromView != kDialogView) {
        return;
    }
    // The panels are taken back before the answer is looked at, so a dialogue closed without a
    // choice returns them too.
    configurePanels();
    if (!result.transitionData || !result.transitionData->_data) {
        return;
    }
    const std::optional<std::string> code = settingsLanguageFor(*result.transitionData->_data);
    // Choosing the language already in use changes nothing and leaves the page open.
    if (code && *code != localesLanguage) {
        changeLanguage(*code);
    }
}

void OptionsView::changeLanguage(const std::string& code)
{
    // Closing lets the registry and the scene go of this screen; it stays until the opener has been told.
    const auto keep = shared_from_this();
    // Locked before the page closes, so the opener can still be told at the end.
    const std::shared_ptr<gameui::ScreenBase> parent = params_.parentView.lock();
    localesLanguage = code;
    closeScreen();
    engine::prefs::setString("app", "lang", code);
    // The loader takes no argument, so the new code is in localesLanguage and in the preferences
    // before it is called.
    loadLocales();
    GameModel& model = GameModel::instance();
    if (model.objects && model.objects->galaxyObjects) {
        model.reloadGalaxyTexts();
    }
    // Relabelling waits for the loaded texts; any earlier, the opener's buttons would be given the
    // old language again.
    if (parent) {
        parent->updateButtonsLocales();
    }
}
