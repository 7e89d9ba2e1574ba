/*
 * Expands a compact table of screens into one shared PanelsConfig and applies a screen's row to
 * the resource panel and the side menu. GameModel::configurePanels is the entry: it records the
 * screen and its scene, then hands the shared config, the two global panels and the tutorial state
 * to applyPanelsConfig. That function takes its whole input as arguments and reads no global
 * itself.
 */
#include "GameModel/PanelsTable.hpp"

#include "BusinessLayer/ResourcePanel.hpp"
#include "BusinessLayer/SideMenu.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/Globals.hpp"

namespace {

// The side options of a row: "none" leaves them unset, "a" gives type "a" with the menu and shop
// buttons, and "empty" sets options that hold an empty type and no buttons.
enum class Side { none, a, empty };

// The constexpr form of a row, with plain values in place of the optionals and strings of
// PanelViewRow; buildDefaults translates it.
struct RowDef {
    const char* view;
    bool showSidePanel;
    Side side;
    bool showResourcePanel;
    // -1: no resource panel options; 0 or 1: showFade.
    int fade;
    bool manualOnPressClose;
};

// view, side menu, side options, resource panel, fade, back key closes window
constexpr RowDef kRows[] = {
    {"GameViews.ComicsView", false, Side::none, false, -1, false},
    {"GameViews.StartComicsView", false, Side::none, false, -1, false},
    {"GameViews.menu", false, Side::none, false, -1, false},
    {"GameViews.BattleView", false, Side::none, false, -1, false},
    {"GameViews.DialogView", false, Side::none, false, -1, false},
    {"GameViews.Runner.runner", false, Side::none, false, -1, false},
    {"GameViews.OptionsView", false, Side::none, false, -1, true},
    {"GameViews.OptionsSupport", false, Side::none, false, -1, true},
    {"GameViews.ShuttleLandingView", false, Side::none, false, -1, false},
    {"GameViews.InfoView", false, Side::none, true, 0, true},
    {"GameViews.SaleShopView", false, Side::none, true, 0, true},
    {"GameViews.ShipInfoView", false, Side::none, true, 1, false},
    {"GameViews.ShipView", false, Side::none, true, 0, true},
    {"GameViews.SpaceScene.GalaxyView", false, Side::a, true, 1, false},
    {"GameViews.SpaceScene.PlanetSystemView", true, Side::a, true, 1, false},
    {"GameViews.SpaceScene.PlanetView", false, Side::a, true, 1, false},
    {"GameViews.SpaceScene.PlanetViewNotLanding", false, Side::a, true, 1, false},
    {"GameViews.SpaceScene.HolesView", false, Side::a, true, 1, false},
    {"GameViews.SpaceScene.FlyProgress", false, Side::a, true, 1, false},
    {"GameViews.SpaceScene.FlyProgressPlanet", false, Side::none, false, 1, false},
    {"GameViews.Stock.StockView", false, Side::a, true, 1, false},
    {"GameViews.ShipInsideView", false, Side::a, true, 1, false},
    {"GameViews.Shop.ShopView", false, Side::a, true, 0, false},
    {"GameViews.Stock.StockDetailView", false, Side::empty, true, 0, true},
    {"GameViews.Shop.ShopDetailView", false, Side::empty, true, 0, true},
    {"GameViews.PlanetView", true, Side::a, true, 1, false},
    {"GameViews.CitadelView", false, Side::none, false, 0, true},
    {"GameViews.ConfirmationView", false, Side::none, true, 0, true},
    {"GameViews.ConverterView", false, Side::none, false, 0, true},
    {"GameViews.PersonalsView", false, Side::none, true, 0, true},
    {"GameViews.FactoryView", false, Side::none, false, 0, true},
    {"GameViews.PlitkaView", false, Side::none, true, 0, true},
    {"GameViews.AlertView", false, Side::none, true, 0, true},
};

PanelsConfig buildDefaults()
{
    PanelsConfig config;
    auto viewButton = [](const char* view, bool isModal) {
        return SidePanelButtonOption{view, isModal, Record::object()};
    };
    config.sidePanelButtons["menu"] = viewButton("GameViews.menu", false);
    config.sidePanelButtons["galaxy"] = viewButton("GameViews.SpaceScene", false);
    config.sidePanelButtons["shop"] = viewButton("GameViews.Shop.ShopDetailView", true);
    config.sidePanelButtons["ship"] = viewButton("GameViews.ShipView", true);
    // These two name an action instead of a view, so they carry neither a modal flag nor a record.
    config.sidePanelButtons["system"] = SidePanelButtonOption{"doBackEvent", std::nullopt, std::nullopt};
    config.sidePanelButtons["orbit"] = SidePanelButtonOption{"doLand", std::nullopt, std::nullopt};

    for (const RowDef& def : kRows) {
        PanelViewRow row;
        row.view = def.view;
        row.showSidePanel = def.showSidePanel;
        if (def.side == Side::a) {
            row.sidePanelOptions = SidePanelOptions{"a", {"menu", "shop"}};
        } else if (def.side == Side::empty) {
            row.sidePanelOptions = SidePanelOptions{"", {}};
        }
        row.showResourcePanel = def.showResourcePanel;
        // Unset options and a false showFade differ: -1 means applyPanelsConfig makes no showFade
        // call, while 0 makes it call showFade(false). FlyProgressPlanet has fade 1 but hides the
        // panel, so its options are stored and not applied.
        if (def.fade >= 0) {
            row.resourcePanelOptions = ResourcePanelOptions{def.fade == 1};
        }
        // The optional is set only for true; a false in the table leaves it empty instead of
        // storing false.
        if (def.manualOnPressClose) {
            row.manualOnPressClose = true;
        }
        config.views.push_back(std::move(row));
    }
    return config;
}

} // namespace

const PanelsConfig& PanelsConfig::defaults()
{
    static const PanelsConfig config = buildDefaults();
    return config;
}

// The key must match in full; "GameViews.PlanetView" does not find
// "GameViews.SpaceScene.PlanetView". The pointer leads into views, so it holds only while that
// vector is unchanged.
const PanelViewRow* PanelsConfig::rowForView(const std::string& view) const
{
    for (const PanelViewRow& row : views) {
        if (row.view == view) {
            return &row;
        }
    }
    return nullptr;
}

void applyPanelsConfig(const PanelsConfig& config, const PanelsParams& params, ResourcePanel* panel, SideMenu* sidemenu,
                       bool tutorialActive)
{
    const PanelViewRow* row = config.rowForView(params.view);
    if (!row) {
        return;
    }
    if (panel) {
        if (row->showResourcePanel) {
            // A tap on a resource counter does nothing.
            panel->show([](const std::string&) {});
            if (row->resourcePanelOptions) {
                panel->showFade(row->resourcePanelOptions->showFade);
            }
        } else {
            panel->hide();
        }
    }
    if (!sidemenu) {
        return;
    }
    // The tutorial outranks the row: PlanetSystemView asks for the side menu, yet it is hidden
    // there while a step is current. The resource panel above does not depend on the tutorial.
    if (tutorialActive || !row->showSidePanel) {
        sidemenu->hide();
        return;
    }
    SideMenuShowParams show;
    if (row->sidePanelOptions) {
        show.buttonsType = row->sidePanelOptions->buttonsType;
        for (const std::string& key : row->sidePanelOptions->buttons) {
            // A key missing from sidePanelButtons still adds a button, with a default option, so
            // the buttons keep the number and order the row gives.
            auto option = config.sidePanelButtons.find(key);
            show.buttons.push_back(
                {key, option != config.sidePanelButtons.end() ? option->second : SidePanelButtonOption{}});
        }
    }
    // The callback is copied into the handler because a press comes after this call, when params
    // may be gone. It may be empty, hence the check before it runs.
    show.onpress = [callback = params.sidePanelCallback](const SidePanelButtonOption& option) {
        if (callback) {
            callback(option);
        }
    };
    sidemenu->show(show);
}

void GameModel::configurePanels(const PanelsParams& params)
{
    // Recorded before the row is looked up, so a screen without a row becomes the current one as
    // well, although its panels stay as they were.
    currentActiveViewData = {params.view, params.scene};
    applyPanelsConfig(PanelsConfig::defaults(), params, GLOBALS.panel.get(), GLOBALS.sidemenu.get(),
                      tutorial && tutorial->isActive());
}
