#pragma once
// The planet scene: the surface of the planet where the player stands, a grid of 5 columns by 3 rows in
// perspective over the planet type's backdrop, with the player's buildings and the ship on their cells, marker
// poles on quest, battle and wall cells, and a bubble over whatever has produced something to collect.

#include "BusinessLayer/BaseObjects/PlanetType.hpp"
#include "GameModel/GameModel.hpp"
#include "GameViews/PlanetView/PlanetProduction.hpp"
#include "GameViews/PlanetView/PlanetViewModel.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Progress.hpp"
#include "Utils/gameui/SkeletonObject.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/scene.hpp>

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PlanetView;
class Producer;

// The information panel's generation bar: what the unit has made of its capacity (for the ship, its bomb clock).
class FillingScale : public engine::Group {
public:
    std::weak_ptr<PlanetTileUnit> unit;
    std::shared_ptr<engine::Rect> bar;
    ui::TextObjectPtr number;
    // Reads the unit's generated value again.
    void updateProgress();
};

// The view of one cell: an invisible button over it, its backdrop and what stands drawn on it.
class PlanetCellView : public engine::Group {
public:
    PlanetTileData* tileData = nullptr;
    std::shared_ptr<engine::Mesh> backdrop;
    ui::ButtonPtr button;
    // scaled by the row's content scale
    engine::GroupPtr gameView;
    // the tile picture and its marker pole
    engine::GroupPtr typeView;
    // the armour bar
    gameui::ProgressPanelPtr unitInfo;
    PlanetView* scene = nullptr;

    void updateTileTypeInfo();
    // Shows the cell's armour bar (or only removes it with `hide`).
    void updateHp(bool hide = false);
    void updateResponse(bool hide = false) { updateHp(hide); }
    void onDied();
    void clearCell();
    // Battle operations the planet has no use for.
    void showAttackInfo() {}
    void turnToX(int) {}
    double startAnimationByType(const std::string&, bool) { return 0; }
};
using PlanetCellViewPtr = std::shared_ptr<PlanetCellView>;

// The view of a building or of the ship.
class PlanetUnitView : public engine::Group {
public:
    std::weak_ptr<PlanetTileUnit> unit;
    std::shared_ptr<engine::Mesh> backdrop;
    ui::ButtonPtr button;
    engine::GroupPtr gameView;
    SkeletonObjectPtr spineObject;
    engine::DisplayObjectPtr image;
    // the production bubble and the alert bubble
    engine::GroupPtr resourceUpdatesView;
    engine::GroupPtr specialAlertView;
    // the crew member the citadel's alert found; the factory's category (1 trophies, 3 containers)
    GameObjectPtr bubbleUnit;
    std::optional<int> bubblecategoryId;
    std::string animationType;
    PlanetView* scene = nullptr;

    void addSpecialAlertView(bool show, const std::string& imageName = {});
    // Floats the resource's icon from the unit to its place in the resource panel.
    void addFlyingBubble(const std::string& resource);
    double startAnimationByType(const std::string& type, bool loop);
    void turnToX(int column);
    void onDied();
    void addSpineEventListeners();
    void removeSpineEventListeners();
    void updateHp() {}
    void showAttackInfo() {}
};
using PlanetUnitViewPtr = std::shared_ptr<PlanetUnitView>;

class PlanetView : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.PlanetView";

    void create(const engine::SceneEvent& event) override;
    void show(const engine::SceneEvent& event) override;
    void hide(const engine::SceneEvent& event) override;
    void destroy(const engine::SceneEvent& event) override;

    void configurePanels() override;
    std::optional<bool> sceneManualOnPressClose() override;
    // The result handler of every screen the planet opens.
    void onViewResult(const gameui::ViewResult& result) override;
    void prepareShowView(const gameui::ShowViewParams& params) override;
    // The shop gets boughtShipCallBack: the ship it gives replaces the one on the planet.
    void addShowViewData(gameui::ShowViewParams& params) override;

    // Builds the unit view of a tile unit; nothing for a dead one.
    PlanetUnitViewPtr addUnitView(const PlanetTileUnitPtr& tileUnit);
    // The production bubble of a unit view.
    void resourceUpdatesTimerCallback(PlanetUnitView& view);
    void touchCellForBuildingInfo(const PlanetCellTouch& touch);
    // Closes the building-information panel and the build panel.
    void touchCell();
    void showBuildingInfoView(bool show, const PlanetTileUnitPtr& tileUnit, PlanetTileData* tileData);
    // The build panel of an empty grass cell.
    void touchCellForArrange(const PlanetCellTouch& touch);
    void showArrangeView(bool show, const std::vector<GameObjectPtr>& units = {}, PlanetTileData* tileData = nullptr);
    // The spark animation over a tile unit's view: onHalf at the sixth spark's end, onComplete at the last's.
    void buildAnimationTileData(const PlanetTileUnitPtr& tileUnit, std::function<void()> onHalf,
                                std::function<void()> onComplete);
    // The side of a build panel item for the window's width and the number of buildings offered.
    static double arrangeItemSize(double windowWidth, size_t count);
    // The shop's ship: it replaces the ship on its cell at once.
    void boughtShipCallback(const ChangeShipParams& bought);
    // What the confirmation screen answers for a building or the ship: "destroy" demolishes it, "improve" puts
    // the next level in its place; anything else changes nothing.
    void onConfirmationAction(const PlanetTileUnitPtr& tileUnit, const gameui::ConfirmationAction& action);
    // The house screen's answer: the improved house (oldUnit) is replaced by nextUnit as the improve button does.
    void houseImproveHandler(const gameui::ConfirmationAction& action);
    void setColorForObject(const PaletteColor& colour, PlanetTileData& cell);
    bool calcCitadelCanUpdateUnits();
    bool calcFactoryCanConvert();

    // The cell actions. Each first closes the panels and lets a home attack that starts now take the tap.
    void touchCellForQuest(const PlanetCellTouch& touch);
    void touchCellForBattle(const PlanetCellTouch& touch);
    void touchCellForWalls(const PlanetCellTouch& touch);
    void touchCellForLake(const PlanetCellTouch& touch);
    // A cell's battle: its event added and started, then the battle scene.
    void startCellBattle(const Record& battleData, GridPosition position);
    // The rockets fly at the cell; when the last arrives the damage is taken off the wall, which goes at 0, and
    // the planet system is saved.
    void hitWall(GridPosition position, int64_t bombs, double damage);
    // The cell of a dialogue event's "cellPosition", cleared and saved.
    void clearQuestCell(const std::any& gameEvent);

    // The tutorial's mask over the scene; a new one replaces the old.
    // `targets`: what the step's holes point at, by callback key (the holes lie on them as they are laid out).
    // `abovePanels`: the step points at a panel, so its mask lies over the panels rather than in the scene.
    void showTutorialMask(const TutorialStep& step, std::function<void(const std::string& key)> callback,
                          std::map<std::string, std::weak_ptr<engine::DisplayObject>> targets = {},
                          bool abovePanels = false);
    void closeTutorialMask();
    gameui::ManualScreenPtr tutorialMask;

    PlanetViewModel* model() const { return model_.get(); }
    const std::optional<PlanetType>& planetType() const { return planetType_; }
    engine::GroupPtr backdrop() const { return backdrop_; }
    engine::GroupPtr tileLayer() const { return tileLayer_; }
    engine::GroupPtr unitLayer() const { return unitLayer_; }
    engine::GroupPtr windowLayer() const { return windowLayer_; }
    double baselineY() const { return baselineY_; }

    // The open panels (none until they are built).
    engine::GroupPtr buildingInfoView;
    // the open information panel's generation bar, or none
    std::shared_ptr<FillingScale> fillingScale;
    engine::GroupPtr arrangeView;
    // One offered building of the build panel.
    struct ArrangeItem {
        GameObjectPtr unit;
        engine::DisplayObjectPtr avatar, avatarSelected;
        ui::ButtonPtr onavatarbutton;
    };
    std::vector<ArrangeItem> arrangeUnitGroups;
    // the half-transparent preview on the cell and the chosen building's name and build button
    PlanetTileUnitPtr arrangeUnit;
    engine::GroupPtr unitDescriptionView;

private:
    void buildBackdrop();
    void buildCellView(const PlanetTileDataPtr& cell);
    void placeView(engine::Group& view, GridPosition position, engine::Mesh* backdrop, ui::Button* button) const;
    CollectAnswer collect(const PlanetTileUnitPtr& tileUnit);
    PlanetUnitView* unitViewOf(const PlanetTileUnitPtr& tileUnit) const;
    // The first building of the player here of one of the types.
    PlanetTileUnitPtr firstBuildingOfType(std::initializer_list<const char*> types) const;
    void clearUnitHooks(const PlanetTileUnitPtr& tileUnit);
    void openGameEvent(const gameui::SceneParams& params);
    // The battle the home-attack dialogue's battle answer starts: the attackers weakened by the ship's model.
    void startHomeAttackBattle();
    // Closes the panels; true when a home attack starts now and takes the tap.
    bool cellActionGate();
    // A new event of the record, added to the events (which saves them) and started; nullptr without a model.
    static std::shared_ptr<GameEvent> addStartedEvent(Record data);
    // The request that opens the screen of the module path over the planet with the event it plays.
    static gameui::ShowViewParams eventScreen(const char* view, bool modal, std::any gameEvent);
    // The cell record of the position as the model holds it, or nullptr.
    PlanetTileDataPtr tileDataPtr(GridPosition position) const;
    void onDialogResult(const gameui::ViewResult& result);
    void clearCellAndSave(PlanetTileData& cell);
    // The tutorial's steps on the planet: the house at "c_3", the factory at "c_16", the battle when the house
    // window comes back at "c_11", the last steps when the factory window comes back.
    void startTutorialSteps();
    void tutorialHouseSteps(const TutorialStep& step);
    void tutorialFactorySteps(const TutorialStep& step);
    void tutorialFactoryBuilt(const GameObjectPtr& unit);
    void tutorialHouseReturned();
    void tutorialFactoryReturned();
    // Reports the item; the step it leads to, or nothing.
    std::optional<TutorialStep> tutorialReport(const std::string& item);
    void pressEnterButton();
    // The information panel's enter button while the panel shows, or nothing.
    std::weak_ptr<engine::DisplayObject> enterButton() const;
    void closeArrangeView();
    void destroyTileUnit(const PlanetTileUnitPtr& tileUnit);
    // The next level on the old one's cell, drawn hidden until the spark animation's half.
    void replaceTileUnit(const PlanetTileUnitPtr& old, const GameObjectPtr& next);
    void swapShip(const GameObjectPtr& newShip, bool animated);
    // houseImproveHandler, held weakly: the house screen may outlive the scene.
    gameui::ConfirmationCallback houseCallback();
    // The spark animation over the old view: at its half the old content hides and the new one shows; at its end
    // the old view goes.
    void playSwap(const PlanetTileUnitPtr& old, const PlanetUnitViewPtr& shown);
    // The previewed building on the cell and its name, if shown.
    void removeArrangePreview();
    void closeBuildingInfoView();
    void clearSelection();
    void chooseArrangeItem(size_t index);
    void buildArranged();

    std::unique_ptr<PlanetViewModel> model_;
    std::optional<PlanetType> planetType_;
    engine::GroupPtr backdrop_;
    engine::GroupPtr tileLayer_, unitLayer_, windowLayer_;
    std::array<engine::GroupPtr, 3> tileRows_{}, unitRows_{};
    double baselineY_ = 0;
    PlanetTileData* arrangeCell_ = nullptr;
    // set by a build press that succeeded: the panel takes no more presses until it closes
    bool arrangeBuilt_ = false;

    friend class PlanetCellView;
    friend class PlanetUnitView;
};
