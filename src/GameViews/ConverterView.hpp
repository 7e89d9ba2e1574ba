#pragma once
// The house window: a modal overlay over the planet with the house's crew column on the left and, beside it, the
// birth or revival panel with its implants column, a living crew member's features and missions, or the house
// upgrade page. The rules and prices are the house rules'; the window pays the prices and hands the upgrade back
// to the planet, which puts the next-level house in the old one's place.

#include "GameViews/ConverterView/ConverterViewModel.hpp"
#include "Utils/gameui/Confirmation.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Progress.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>
#include <engine/scroll.hpp>
#include <engine/timer.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ConverterPanel;
struct TutorialStep;

// Where the window's areas stand, in the window's content (its centre is the origin).
namespace houselayout {
inline constexpr float kWindowW = 1200, kWindowH = 675;
inline constexpr float kTop = -kWindowH / 2;
inline constexpr float kListTop = kTop + 70, kListBottom = kWindowH / 2 - 20;
inline constexpr float kListH = kListBottom - kListTop;
inline constexpr float kCrewX = -455, kCrewW = 250, kEntryH = 190;
inline constexpr float kSideX = -210, kSideW = 200;
inline constexpr float kPanelX = 245, kPanelW = 670;
inline constexpr float kPageX = 135, kPageW = 890;
inline constexpr float kActionY = 250, kUpgradeY = 265;
// The framed box every area and figure of the window stands in.
std::shared_ptr<engine::RoundedRect> addFrame(engine::Group* group, float x, float y, float w, float h);
} // namespace houselayout

// One entry of the crew column.
struct CrewEntry {
    HouseListItem item;
    ui::ButtonPtr button;
    ui::TextObjectPtr caption;
    std::shared_ptr<engine::Rect> light;
    SkeletonObjectPtr spine;
    bool selected = false;
};

// One tile of the implants column.
struct ImplantTile {
    ImplantOffer offer;
    engine::GroupPtr group;
    ui::ButtonPtr button;
};

class ConverterView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.ConverterView";

    void create(const gameui::OverlayOptions& options) override;
    void ondestroy(const Record& event) override;
    void configurePanels() override;

    // The crew column afresh, everything on its right emptied.
    void showObjects();
    // The implants column from the rules' offers; with none it has no frame and no title.
    void showReagentsView(const BaseReagentsParams& params);
    // One slotted implant back to its tile, or (nullptr) those of all three slots.
    void putReagentToBack(const GameObjectPtr& item = nullptr);
    // A tap on a crew-column entry.
    void tapEntry(size_t index);
    // A tap on an implant tile.
    void tapTile(size_t index);
    // The crew-column entry of the unit, or of one with its name; the entry is tapped and scrolled to the top.
    void selectUnitEntry(const GameObjectPtr& unit, const std::string& name);
    // Lights the entry of the item (nothing for none) and unlights the others.
    void selectEntryOf(const GameObjectPtr& unit, bool upgradeEntry = false);
    // The close cross and the back key.
    void onCloseTapped();
    // Upgrades the house: paid by `price`, or free (the tutorial) without one.
    void upgradeHouse(bool paid);
    // The tutorial's answer to the mask of a step.
    void onTutorialKey(const std::string& key);
    // The birth panel's hook: all three slots filled while the tutorial runs.
    void tutorialSlotsFilled();
    bool tutorialActive() const;

    const std::unique_ptr<ConverterViewModel>& model() const { return model_; }
    gameui::WindowPtr pageWindow() const { return window_; }
    const std::vector<CrewEntry>& crewEntries() const { return crewEntries_; }
    const std::vector<ImplantTile>& implantTiles() const { return tiles_; }
    std::shared_ptr<engine::ScrollView> crewList() const { return crewList_; }
    std::shared_ptr<engine::ScrollView> implantsList() const { return implantsList_; }
    const std::shared_ptr<ConverterPanel>& panel() const { return converterView; }
    bool upgradePageShown() const { return static_cast<bool>(upgradePage_); }
    engine::Group* content() const;

    // the birth and revival panel
    std::shared_ptr<ConverterPanel> converterView;
    gameui::ManualScreenPtr tutorialMask;

private:
    void buildCrewEntry(const HouseListItem& item, size_t index);
    void stopCrewSkeletons();
    void removeUpgradePage();
    void showUpgradePage();
    void clearDetail();
    void showFeatures(const GameObjectPtr& unit);
    void setMissions();
    void redrawTile(ImplantTile& tile);
    void closeScreen(bool fromTutorial);
    void showTutorialStep(const TutorialStep& step, bool transparent = false,
                          std::function<void(const std::string&)> callback = {}, std::function<void()> onHand = {});
    void closeTutorialMask();
    std::optional<TutorialStep> tutorialReport(const std::string& key);

    std::unique_ptr<ConverterViewModel> model_;
    std::function<void(const gameui::ConfirmationAction&)> buttonCallback_;
    gameui::ViewResultHandler nextViewCallBack_;
    std::weak_ptr<gameui::ScreenBase> parentView_;
    std::optional<GameObjectPtr> startObject_;
    std::optional<std::string> componentOptionName_;

    gameui::WindowPtr window_;
    std::shared_ptr<engine::ScrollView> crewList_;
    std::vector<CrewEntry> crewEntries_;
    bool crewBuilt_ = false;
    ui::TextObjectPtr implantsTitle_;
    std::shared_ptr<engine::RoundedRect> implantsFrame_;
    std::shared_ptr<engine::ScrollView> implantsList_;
    std::vector<ImplantTile> tiles_;
    engine::GroupPtr features_;
    engine::GroupPtr missions_;
    engine::GroupPtr upgradePage_;
    ui::ButtonPtr upgradeButton_;
    std::vector<SkeletonObjectPtr> upgradeSpines_;
    engine::TimerScope timers_;
    bool closing_ = false;
};
