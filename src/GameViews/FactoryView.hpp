#pragma once
// The factory window: a modal overlay over the planet (or the citadel) with three columns, the categories
// (dismantling, crafting, containers), the entries of the chosen one and the chosen entry's detail with its
// price and action button. It checks the price, runs the job, charges, shows what the job gave, hands the
// waiting loot of a dismantling to the player and runs the tutorial's factory step. Closing hands
// {needUpdate} back when something was done.
//
// Opened with objects["unit"] (the factory), record["bubblecategoryId"] (1 or 3: that category opens with its
// first entry) or record["componentId"] {id, typeId} (the craft category opens on that stack).

#include "GameViews/FactoryView/FactoryViewModel.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/SkeletonObject.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/scroll.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FactoryView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.FactoryView";
    static constexpr const char* kTutorialStep = "c_19";

    // One tile of a column: what it shows and the function a tap calls (the screen calls it too).
    struct EntryView {
        engine::GroupPtr group{};
        ui::ButtonPtr button{};
        engine::DisplayObjectPtr backdrop{};
        ui::TextObjectPtr caption{};
        ui::TextObjectPtr countText{};
        std::optional<FactoryCategory> category{};
        std::optional<FactoryEntry> item{};
        std::function<void()> manualyTapPress{};
    };
    using EntryViewPtr = std::shared_ptr<EntryView>;

    struct ColumnView {
        engine::GroupPtr group{};
        std::shared_ptr<engine::ScrollView> scroll{};
        std::vector<EntryViewPtr> viewItems{};
        std::vector<SkeletonObjectPtr> skeletons{};
        float width = 0;
    };

    void create(const gameui::OverlayOptions& options) override;
    void ondestroy(const Record& event) override;
    void configurePanels() override;

    // Empties the second and third columns and fills the first.
    void showObjects();
    // The close cross and the back key.
    void closeView();

    const std::unique_ptr<FactoryViewModel>& model() const { return model_; }
    const ColumnView& column(size_t index) const { return columns_[index]; }
    // The third column's panel.
    const engine::GroupPtr& detailPanel() const { return detail_; }
    gameui::WindowPtr factoryWindow() const { return window_; }
    gameui::ManualScreenPtr tutorialMask{};

private:
    void tapCategory(const EntryViewPtr& tile);
    void tapEntry(const EntryViewPtr& tile);
    // Taps the tile of the column whose entry satisfies the test (the first tile without one).
    void tapTile(size_t column, const std::function<bool(const EntryView&)>& test = {});
    void tapCategoryId(int id);
    void emptyColumn(ColumnView& column);
    void fillEntries(const std::vector<FactoryEntry>& entries);
    EntryViewPtr addEntryTile(const FactoryEntry& entry, float y);
    void showDetail(const FactoryDetail& detail);
    void showCraftOffer(const CraftOffer& offer);
    void showDemountOffer(const JobOffer& offer);
    void showContainerOffer(const JobOffer& offer);
    void showContainerResult(const ContainerResult& result);
    void showFinishDemount(const std::vector<GameObjectPtr>& components, const Record& resources,
                           const std::shared_ptr<GameEvent>& event);
    void onProgress(const FactoryProgress& report);
    void addComponentTile(engine::Group* group, const GameObjectPtr& component, float x, float y, float size);
    SkeletonObjectPtr addTrophySkeleton(engine::Group* group, GameObject& unit, double scale, float x, float y,
                                        ColumnView& owner);
    void addActionButton(const std::string& caption, bool withIcon, const std::vector<Resource>& price,
                         std::function<void()> onpress, bool enabled = true);
    void newDetailPanel();
    // The price check of a job; the pop-up naming the lacking resource when it cannot be paid.
    bool canPay(const std::vector<Resource>& price);
    void charge(const std::vector<Resource>& price);

    void payCraft(const CraftResult& result);
    void payDemount();
    void payContainer();
    void takeLoot(const std::shared_ptr<GameEvent>& event);
    void containerDone();

    void startTutorial();
    void tutorialDemounted();
    void showMask(const TutorialStep& step, std::function<void(const std::string&)> callback);
    void closeMask();

    std::unique_ptr<FactoryViewModel> model_;
    gameui::SceneParams params_{};
    gameui::WindowPtr window_{};
    ColumnView columns_[3]{};
    engine::GroupPtr detail_{};
    // the results of the containers opened during this opening, by container
    std::map<GameObjectPtr, ContainerResult> demountedResults_{};
    // the loot event the third column shows, if any
    std::shared_ptr<GameEvent> shownLoot_{};
    bool closing_ = false;
};
