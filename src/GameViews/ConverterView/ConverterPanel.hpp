#pragma once
// The house's birth and revival panel: the selected embryo or dead crew member, three implant slots, the result
// and the paid action; or the message that the army is full; or the progress of a running job.

#include "GameViews/ConverterView/ConverterViewModel.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Progress.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>

#include <memory>
#include <vector>

class ConverterView;

class ConverterPanel : public engine::Group {
public:
    explicit ConverterPanel(ConverterView& screen);

    // The panel for an embryo, or for a dead crew member with deadSps; without an item, empty.
    void setContainer(const GameObjectPtr& item, bool deadSps = false);
    // The component into the first empty slot.
    void setReagent(const GameObjectPtr& item);
    // The action button, the result's stats and the tutorial hook.
    void updateOptions();
    void createProgressWindow(const std::vector<GameObjectPtr>& components);
    void removeProgressWindow();
    // What the rules report of a running job of the selected unit.
    void showProgress(ConverterProgress& progress);
    // The tap on the action button.
    void pressAction();
    // Empties the slot holding the item (its button goes).
    void emptySlotOf(const GameObjectPtr& item);

    bool deadSps() const { return deadSps_; }
    bool armyFull() const { return static_cast<bool>(armyFull_); }
    bool progressShown() const { return static_cast<bool>(progress_); }
    const std::shared_ptr<gameui::PriceButton>& actionButton() const { return action_; }
    const std::shared_ptr<gameui::PriceButton>& speedButton() const { return speed_; }
    const gameui::ProgressPanelPtr& progressPanel() const { return progressBar_; }
    // The shown values of the result's four stats, in the rules' order.
    const std::vector<ui::TextObjectPtr>& resultValues() const { return rightValues_; }
    // Skeletons are stopped before the panel is rebuilt or goes.
    void stopSkeletons();

private:
    engine::GroupPtr unitGroup(GameObject& unit, float x, bool dying, bool bornLife,
                               std::vector<ui::TextObjectPtr>* values);
    void fillValues(GameObject& unit, bool bornLife, std::vector<ui::TextObjectPtr>& values);
    void clear();

    ConverterView* screen_;
    bool deadSps_ = false;
    GameObjectPtr shownUnit_;
    GameObjectPtr preview_;
    engine::GroupPtr frame_;
    engine::GroupPtr left_, right_;
    std::vector<engine::GroupPtr> slotWindows_;
    std::vector<ui::ButtonPtr> slotButtons_;
    std::vector<ui::TextObjectPtr> rightValues_;
    std::shared_ptr<gameui::PriceButton> action_;
    ui::TextObjectPtr armyFull_;
    engine::GroupPtr progress_;
    gameui::ProgressPanelPtr progressBar_;
    std::shared_ptr<gameui::PriceButton> speed_;
    std::vector<SkeletonObjectPtr> spines_;
};
