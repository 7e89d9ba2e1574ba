/*
 * Builds a question window from a record and turns the way it is dismissed into at most one answer
 * for the opener. Creation keeps the parameters, lays out picture, message and buttons, and gives
 * the controls handlers that reach the alert through a weak pointer. The three choice handlers all
 * pass through closeAlert, whose closing_ flag lets a single caller proceed. The callback or the
 * opener's panels are touched only after that call has succeeded, so an answer is given once the
 * alert is already closed.
 */
#include "GameViews/AlertView.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"

#include <engine/log.hpp>
#include <engine/scene.hpp>

#include <functional>

void AlertView::create(const gameui::OverlayOptions& options)
{
    // Held in a member because the choice handlers need the opener and its callback after create
    // has returned; record below refers into this copy.
    params_ = options.params;
    const Record& record = params_.record;

    gameui::createFade({view.get(), pColor.fade})->show();
    const auto width = static_cast<float>(0.7 * screenW);
    const auto height = static_cast<float>(0.85 * screenH);
    std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(shared_from_this());
    // Turns a member function into a plain handler. It locks the weak pointer on each call, so a
    // press that arrives after the alert is gone does nothing, and the handler does not keep the
    // alert alive.
    const auto with = [weak](void (AlertView::*step)()) {
        return [weak, step] {
            if (const auto self = weak.lock()) {
                ((*self).*step)();
            }
        };
    };
    alertWindow = gameui::createDefaultWindow({.width = width,
                                               .height = height,
                                               .x = static_cast<float>(centerX),
                                               .y = static_cast<float>(centerY + 0.05 * screenH),
                                               .group = view.get(),
                                               .hide = true,
                                               .onclose = with(&AlertView::closeWithoutChoice)});
    alertWindow->name = "alertWindow";
    alertWindow->closeBtn->name = "alertClose";
    engine::Group* content = alertWindow->content.get();

    const Record* image = engine::findField(record, "imageParams");
    if (image && image->is_object()) {
        const auto w = static_cast<float>(engine::getNumber(*image, "width"));
        const auto h = static_cast<float>(engine::getNumber(*image, "height"));
        // The offset puts the bottom edge 10 above the content's origin: a height of 200 gives a
        // centre at -110 and an extent from -210 to -10. The message then starts at 10, leaving 20
        // between the two.
        picture = ui::createImageRect(
            {.image = engine::getString(*image, "image"), .width = w, .height = h, .group = content, .y = -h / 2 - 10});
        picture->name = "alertPicture";
    }
    const Record* title = engine::findField(record, "titleParams");
    if (title && title->is_object()) {
        // Below the picture, or over the window's middle without one.
        message = ui::createText({.text = engine::getString(*title, "title"),
                                  .y = picture ? 10.0f : -40.0f,
                                  .size = kMessageSize,
                                  .font = pFont.textFont,
                                  .color = pColor.main,
                                  .align = {0.5f, picture ? 0.0f : 0.5f},
                                  .text_align = "center",
                                  .width = width - 30,
                                  .group = content});
        message->name = "alertMessage";
    }

    // A record without this field gives a window without buttons and without a console line. A
    // field that is not an array counts as an empty list, which is logged.
    if (const Record* list = engine::findField(record, "buttonsParams")) {
        const Record records = list->is_array() ? *list : Record::array();
        if (records.size() != 2) {
            engine::logLine("AlertView: " + std::to_string(records.size()) +
                            " button records where two were expected; " +
                            (records.empty() ? "no button is shown" : "the first ones are shown"));
        }
        const size_t shown = std::min<size_t>(records.size(), 2);
        for (size_t i = 0; i < shown; ++i) {
            const Record& button = records[i];
            // A single button is centred. Two stand at -180 and 180 (half of 320 plus 20), which
            // leaves 40 between their inner edges.
            const float x = shown == 1 ? 0.0f : (i == 0 ? -1.0f : 1.0f) * (kButtonWidth / 2 + 20);
            // A lone button answers its own action; of two, only the second answers.
            std::function<void(ui::Button*)> press;
            if (shown == 2 && i == 0) {
                press = [weak](ui::Button*) {
                    if (const auto self = weak.lock()) {
                        self->chooseFirst();
                    }
                };
            } else {
                // The action is captured by value, so the handler does not depend on the record it
                // was read from.
                press = [weak, action = engine::field(button, "action")](ui::Button*) {
                    if (const auto self = weak.lock()) {
                        self->chooseAction(action);
                    }
                };
            }
            auto made = gameui::createDefaultButton({.width = kButtonWidth,
                                                     .height = kButtonHeight,
                                                     .x = x,
                                                     .y = height / 2 - 100,
                                                     .group = content,
                                                     .caption = {.text = LOC(engine::getString(button, "title"))},
                                                     .onpress = std::move(press)});
            made->name = "alertBtn_" + std::to_string(i + 1);
            buttons.push_back(made);
        }
    }
    alertWindow->show({.animate = "fade"});
}

// The window member has to name the alert's window before the panels are configured for this path.
void AlertView::configurePanels()
{
    window = alertWindow;
    configurePanelsAs(kPath);
}

// The gate for the choice handlers: true goes only to the call that really closed the alert, and
// that caller alone may answer.
bool AlertView::closeAlert()
{
    if (closing_ || !isOpen()) {
        return false;
    }
    // Set before anything is closed, so a handler that runs again during closeWindow or close gets
    // false and gives no second answer.
    closing_ = true;
    if (alertWindow) {
        alertWindow->closeWindow();
    }
    close();
    return true;
}

void AlertView::chooseFirst()
{
    // Closing may drop the last outside reference to the alert; this one keeps the object alive
    // until the method ends. The parent is copied beforehand for the same reason.
    const auto keep = shared_from_this();
    const std::weak_ptr<gameui::ScreenBase> parent = params_.parentView;
    if (!closeAlert()) {
        return;
    }
    // The opener shows its own panels again (the alert's hid its side menu) and takes the back key back,
    // unless it stopped being shown meanwhile.
    const auto opener = parent.lock();
    if (!opener) {
        return;
    }
    // An opener that is a scene must still be the current one, and one that is an overlay must
    // still be open. An opener of neither kind passes both tests, since both casts give null.
    if (const auto* scene = dynamic_cast<const engine::Scene*>(opener.get());
        scene && scene != engine::scenes::currentScene().get()) {
        return;
    }
    if (const auto* overlay = dynamic_cast<const gameui::OverlayView*>(opener.get()); overlay && !overlay->isOpen()) {
        return;
    }
    opener->configurePanels();
}

// The callback is copied before closing and called after it, so it may open another view without
// this alert still being up. An empty callback is skipped, but the alert closes all the same.
void AlertView::chooseAction(const Record& action)
{
    const auto keep = shared_from_this();
    const auto callback = params_.buttonCallback;
    if (closeAlert() && callback) {
        callback(Record{{"action", action}});
    }
}

// The empty record tells the opener that no action was chosen, as opposed to chooseAction, whose
// record has an "action" field.
void AlertView::closeWithoutChoice()
{
    const auto keep = shared_from_this();
    const auto callback = params_.buttonCallback;
    if (closeAlert() && callback) {
        callback(Record::object());
    }
}
