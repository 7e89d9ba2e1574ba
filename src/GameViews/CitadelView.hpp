#pragma once
// The citadel window: a modal overlay over the planet in which a crew member evolves into another catalogue entry
// for a price and up to three kinds of components, and the partners are looked at. The crew column on the left,
// the chosen crew member's evolutions beside it, and the chosen evolution's detail (the crew member, the component
// slots, the evolved one and the action); a partner's detail covers the middle and the right. A short slot opens
// the factory on the recipe that makes the missing component. The same window serves the citadel and the fort.
//
// Opened with objects["unit"] (the citadel or fort) and objects["bubbleUnit"] (a crew member: the window opens on
// its first evolution's detail). Closing hands {} back.

#include "GameViews/CitadelView/CitadelViewModel.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/SkeletonObject.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/scroll.hpp>

#include <memory>
#include <string>
#include <vector>

class GameUnit;

namespace gameui {
class PriceButton;
}

class CitadelView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.CitadelView";

    struct CrewTile {
        GameObjectPtr unit{};
        bool partner = false;
        ui::ButtonPtr button{};
        ui::TextObjectPtr caption{};
        SkeletonObjectPtr spine{};
    };
    struct EvolutionTile {
        EvolutionChoice choice{};
        ui::ButtonPtr button{};
        ui::TextObjectPtr caption{};
    };
    struct SlotView {
        ComponentNeed need{};
        engine::GroupPtr group{};
        ui::ButtonPtr button{};
        ui::TextObjectPtr count{};
    };

    void create(const gameui::OverlayOptions& options) override;
    void ondestroy(const Record& event) override;
    void configurePanels() override;

    // The crew column afresh; the model's selected crew member selected again.
    void showObjects();
    // A tap on a crew-column tile, on an evolution tile, on a component slot (index from 0).
    void tapCrew(size_t index);
    void tapEvolution(size_t index);
    void tapSlot(size_t index);
    // The action button: the price checked, the evolution made and saved, then the price charged.
    void improve();
    // The slots' counts and the action's state from the stock.
    void refreshSlots();
    // The close cross and the back key.
    void closeView();

    const std::unique_ptr<CitadelViewModel>& model() const { return model_; }
    const std::vector<CrewTile>& crewTiles() const { return crew_; }
    const std::vector<EvolutionTile>& evolutionTiles() const { return evolutions_; }
    const std::vector<SlotView>& slots() const { return slots_; }
    const std::shared_ptr<gameui::PriceButton>& actionButton() const { return action_; }
    const ui::TextObjectPtr& crewTitle() const { return crewTitle_; }
    const engine::GroupPtr& partnerDetail() const { return partner_; }
    bool evolutionsShown() const;
    gameui::WindowPtr citadelWindow() const { return window_; }

private:
    void buildCrewTile(const GameObjectPtr& unit, bool partner, size_t index);
    void clearEvolutions();
    void clearDetail();
    void clearPartner();
    void showEvolutions(const std::vector<EvolutionChoice>& choices);
    void showDetail(const EvolutionDetail& detail);
    void showPartner(const GameObjectPtr& partner);
    void addUnitBox(engine::Group* group, GameObject& unit, float x, float y, const std::string& name);
    void addStatRows(engine::Group* group, GameUnit& unit, const std::vector<const ResourceType*>& options, float x,
                     float y, size_t columns, const std::string& name);
    SkeletonObjectPtr addIdleSkeleton(engine::Group* group, GameObject& unit, double scale, float x, float y);
    void onFactoryResult(const gameui::ViewResult& result);

    std::unique_ptr<CitadelViewModel> model_{};
    gameui::SceneParams params_{};
    gameui::WindowPtr window_{};
    ui::TextObjectPtr crewTitle_{};
    std::shared_ptr<engine::ScrollView> crewList_{};
    std::vector<CrewTile> crew_{};
    bool crewBuilt_ = false;
    ui::TextObjectPtr evolutionsTitle_{};
    std::shared_ptr<engine::ScrollView> evolutionsList_{};
    std::vector<EvolutionTile> evolutions_{};
    engine::GroupPtr detail_{};
    std::vector<SlotView> slots_{};
    std::shared_ptr<gameui::PriceButton> action_{};
    std::vector<Resource> price_{};
    engine::GroupPtr partner_{};
    // the skeletons of the detail and the partner detail, stopped when those go
    std::vector<SkeletonObjectPtr> detailSpines_{};
    bool closing_ = false;
};
