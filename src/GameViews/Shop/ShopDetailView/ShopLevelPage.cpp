// The difficulty switch page: one of the two switches with its title, text and picture, and the button that
// turns it on or off in the preferences.
#include "GameViews/Shop/ShopDetailView/ShopInfoPage.hpp"

#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"

#include <engine/prefs.hpp>

namespace {

// The panel keeps no on/off state of its own: each build reads the preference again, and a press
// writes the opposite value and rebuilds.
class LevelItemView : public ShopInfoPage {
public:
    using ShopInfoPage::ShopInfoPage;

    void setItem(const Record& entry) override
    {
        item = entry;
        engine::Group* group = freshContent();
        const std::string id = engine::getString(entry, "id");
        const Record view = engine::getRecord(entry, "viewParams");
        // Read once per build and captured by the button's handler, so the caption and the value a
        // press writes come from the same reading.
        const bool on = levelSwitchIsOn(id);
        addTitleAndDescription(group, view, 25, panelWidth() - 20);
        addPicture(group, "GameResources/interface/shop/" + engine::getString(view, "image") + "@2x.png", 368.2f, 175,
                   200);
        // The catcher ends at 460, just below the button, whose lower edge is at 415 + 35 = 450.
        // It is added before the button so that the button lies above it and still gets its taps.
        addTapCatcher(group, 460);
        addStatusLine(group, LOC("ship.shop.bought"), 335);
        std::weak_ptr<LevelItemView> weak = std::static_pointer_cast<LevelItemView>(shared_from_this());
        auto button =
            gameui::createDefaultButton({.width = 600,
                                         .height = 70,
                                         .y = 415,
                                         .group = group,
                                         .caption = {.text = on ? LOC("level.on") : LOC(id + ".off"), .size = 30},
                                         .onpress = [weak, id, on](ui::Button*) {
                                             const auto self = weak.lock();
                                             if (!self) {
                                                 return;
                                             }
                                             // The rebuild below removes this button: its group stays alive until the
                                             // press is over.
                                             const engine::GroupPtr pressed = self->content_;
                                             // Written before the rebuild, because setItem reads
                                             // the preference again to choose the caption and the
                                             // next value.
                                             engine::prefs::setString("app", levelSwitchKey(id), on ? "off" : "on");
                                             self->setItem(self->item);
                                         }});
        button->name = "levelSwitch_" + id;
    }
};

} // namespace

std::string levelSwitchKey(const std::string& id)
{
    return "is_" + id;
}

bool levelSwitchIsOn(const std::string& id)
{
    // Compared as an optional, so a preference that was never set is unequal to "on" and the
    // switch counts as off.
    return engine::prefs::getString("app", levelSwitchKey(id)) == std::optional<std::string>("on");
}

ShopPagePtr loadLevelItemView(const ShopPageOptions& options)
{
    // Shared ownership is required: setItem calls shared_from_this.
    return std::make_shared<LevelItemView>(options);
}
