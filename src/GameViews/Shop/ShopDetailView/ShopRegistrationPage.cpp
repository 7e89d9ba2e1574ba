// The cloud account page: the sign-in form (login, password, the action), or the signed-in login with the
// support button and the removal of the account.
#include "GameViews/Shop/ShopDetailView/ShopInfoPage.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerServer.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/SupportMail.hpp"

#include <engine/native.hpp>
#include <engine/textfield.hpp>
#include <engine/timer.hpp>

namespace {

// Null without a model or server manager. Button handlers ask again at each press and do not rely
// on what was there when the page was built.
ManagerServer* accountService()
{
    GameModel* model = GameModel::existing();
    return model && model->server ? model->server.get() : nullptr;
}

// Which of the two views stands is decided by the server manager alone. Registration and removal
// both end in setItem, which asks it again and rebuilds, so the page keeps no signed-in flag of
// its own.
class RegistrationItemView : public ShopInfoPage {
public:
    using ShopInfoPage::ShopInfoPage;

    // Also called with the page's own item once an account request is answered, so entry may refer
    // to the member assigned here.
    void setItem(const Record& entry) override
    {
        item = entry;
        hideBusy();
        // The three stay null on the signed-in view; ready and updateAction test for that.
        login_.reset();
        password_.reset();
        action_.reset();
        engine::Group* group = freshContent();
        addTapCatcher(group, 340);
        ManagerServer* server = accountService();
        if (server && server->isUserRegistered()) {
            buildSignedIn(group, *server);
        } else {
            buildForm(group);
        }
    }

private:
    std::weak_ptr<RegistrationItemView> weakSelf()
    {
        return std::static_pointer_cast<RegistrationItemView>(shared_from_this());
    }

    void addHeading(engine::Group* group, const std::string& text)
    {
        ui::TextObjectPtr title = ui::createText(
            {.text = ui::upper(text), .y = top() + 24.5f, .size = 29, .color = pColor.darkyellow, .group = group});
        title->name = "shopPageTitle";
    }

    void buildSignedIn(engine::Group* group, ManagerServer& server)
    {
        const Record view = engine::getRecord(item, "viewParams");
        addHeading(group, LOC(engine::getString(view, "boughtTitle"), server.userLogin()));
        // Read once while building, so the caption, the icon and the press handler agree on the
        // same kind of support.
        const bool ru = localesLanguage == "ru";
        gameui::DefaultButtonParams support{
            .width = 600,
            .height = 70,
            .y = 90,
            .group = group,
            .caption = {.text = ru ? LOC("options.support.vk") : LOC("options.support.mail"), .size = 30},
            .onpress = [ru](ui::Button*) {
                // Looked up at the press: the server reference this view was built with is
                // deliberately not captured, and without a service the mail just carries no login.
                ManagerServer* service = accountService();
                if (ru) {
                    engine::native().openUrl(vkSupportString);
                } else {
                    gameui::openSupportMail("Vorlune 2", "login " + (service ? service->userLogin() : ""));
                }
            }};
        if (!ru) {
            support.iconParams = gameui::IconParams{.icon = "icon-mail"};
        }
        gameui::createDefaultButton(support)->name = "registrationSupport";
        std::weak_ptr<RegistrationItemView> weak = weakSelf();
        ui::ButtonPtr remove = ui::createButton(
            {.width = 600,
             .height = 60,
             .y = 200,
             .group = group,
             .caption = {.text = LOC("registration.removeall"), .size = 26, .color = pColor.darkyellow},
             .onpress = [weak](ui::Button*) {
                 const auto self = weak.lock();
                 ManagerServer* service = accountService();
                 // One removal at a time: a second press would delete an account already forgotten.
                 if (!self || !service || self->removing_) {
                     return;
                 }
                 // Set before the request and cleared only by its answer. setItem does not touch
                 // it, so a rebuild in between does not allow a second removal.
                 self->removing_ = true;
                 self->showBusy();
                 service->removeAccount([weak](bool success, const std::string& error) {
                     const auto page = weak.lock();
                     if (!page) {
                         return;
                     }
                     page->removing_ = false;
                     page->hideBusy();
                     // The device has forgotten the account, but the record is still on the backend.
                     if (!success) {
                         engine::native().showAlert("Error", error, {"OK"}, nullptr);
                     }
                     // Rebuilt after success and failure alike; whether the form or the signed-in
                     // view follows depends on what the server manager then reports.
                     page->setItem(page->item);
                 });
             }});
        remove->name = "registrationRemove";
    }

    // Both fields report to updateAction when submitted, and submitting the password also starts
    // the sign-in, so the form can be used without pressing the button.
    void buildForm(engine::Group* group)
    {
        const Record view = engine::getRecord(item, "viewParams");
        addHeading(group, LOC(engine::getString(view, "title")));
        std::weak_ptr<RegistrationItemView> weak = weakSelf();
        login_ = engine::newTextField(group, 0, 40, 560, 60);
        login_->name = "registrationLogin";
        login_->placeholder = "  " + LOC("registration.login");
        login_->fontSize = 26;
        login_->onUserInput = [weak](const engine::TextFieldEvent& event) {
            const auto self = weak.lock();
            if (self && event.phase == "submitted") {
                // The password field is made after this handler, so it is reached through the page
                // when the event comes and not captured here.
                engine::textfield::setFocus(self->password_.get());
                self->updateAction();
            }
        };
        password_ = engine::newTextField(group, 0, 120, 560, 60);
        password_->name = "registrationPassword";
        password_->placeholder = "  " + LOC("registration.pass");
        password_->isSecure = true;
        password_->fontSize = 26;
        password_->onUserInput = [weak](const engine::TextFieldEvent& event) {
            const auto self = weak.lock();
            if (self && event.phase == "submitted") {
                // The button is brought up to date before act, which makes its own check: a
                // password that is too short just ends the input.
                engine::textfield::setFocus(nullptr);
                self->updateAction();
                self->act();
            }
        };
        gameui::PriceButtonParams action;
        action.button = {.width = 600,
                         .height = 70,
                         .y = 220,
                         .group = group,
                         .caption = {.text = LOC("menu.resumeGame") + "         ", .size = 30},
                         .enabled = false,
                         .iconParams = gameui::IconParams{.icon = "icon-save"}};
        action.w = 600;
        action.h = 70;
        action.onPress = [weak](ui::Button*) {
            if (const auto self = weak.lock()) {
                self->act();
            }
        };
        action_ = gameui::createPriceButton(action);
        action_->name = "registrationAction";
        // Both fields start empty, so the action starts shut. Typing alone does not open it; that
        // takes a submitted field.
        action_->enabled(false);
    }

    // Each text needs at least two chars: "a" is refused and "ab" passes. The size counts bytes,
    // not letters. On the signed-in view the fields are null and the answer is false.
    bool ready() const { return login_ && password_ && login_->text().size() > 1 && password_->text().size() > 1; }

    void updateAction()
    {
        ManagerServer* server = accountService();
        if (action_) {
            action_->enabled(ready() && !(server && server->isRegistrationPending()));
        }
    }

    void act()
    {
        ManagerServer* server = accountService();
        // The tests of updateAction are repeated because the password field calls this directly,
        // whatever state the button is in.
        if (!ready() || !server || server->isRegistrationPending()) {
            return;
        }
        // No null test is needed: ready has found both fields, and buildForm makes the button
        // along with them.
        action_->enabled(false);
        showBusy();
        std::weak_ptr<RegistrationItemView> weak = weakSelf();
        // The texts are copied into the request, since setItem lets the fields go.
        server->doRegistration({login_->text(), password_->text(), [weak](const AccountResult& result) {
                                    const auto self = weak.lock();
                                    if (!self) {
                                        return;
                                    }
                                    self->hideBusy();
                                    if (!result.error.empty()) {
                                        engine::native().showAlert("Error", result.error, {"OK"}, nullptr);
                                    }
                                    // Runs after an error too: if the account is still not
                                    // registered, the form comes back with empty fields and must
                                    // be filled in again.
                                    self->setItem(self->item);
                                }});
    }

    std::shared_ptr<engine::TextField> login_{};
    std::shared_ptr<engine::TextField> password_{};
    std::shared_ptr<gameui::PriceButton> action_{};
    // True from the press on the removal button until the backend's answer.
    bool removing_ = false;
};

} // namespace

ShopPagePtr loadRegistrationItemView(const ShopPageOptions& options)
{
    // weakSelf needs a page owned by a shared_ptr, which make_shared provides.
    return std::make_shared<RegistrationItemView>(options);
}
