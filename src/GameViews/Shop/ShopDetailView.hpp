#pragma once
// The shop: a modal window over the planet, the space map or the main menu with three columns, the categories of
// the shop data, the entries of the selected one and the page of the selected entry. It opens on the presents
// (or the finished science box) or on the page a deep link names, and hands back whether anything was obtained.

#include "GameModel/GameModel.hpp"
#include "GameViews/Shop/ShopDetailView/ShopColumns.hpp"
#include "GameViews/Shop/ShopDetailView/ShopDetailViewModel.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ShopDetailView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.Shop.ShopDetailView";

    void create(const gameui::OverlayOptions& options) override;
    void oncreate(const gameui::OverlayOptions& options) override;
    void ondestroy(const Record& event) override;
    void configurePanels() override;

    // Fills the categories column and wires the taps of the first two columns.
    void showObjects();
    // Selects the category of the 1-based categories row and lists its entries; with an entry row, selects that
    // entry and shows its page.
    void customShowObjects(size_t categoryRow, std::optional<size_t> entryRow = std::nullopt);
    // The close button and the back key: nothing while a box opens; else the columns emptied, the opener's
    // panels, the presents detached, the window and the overlay closed, the opener told once.
    void closeShop();

    // The taps of the first two columns; nothing while a box opens.
    void selectCategory(ShopTile& tile);
    void selectEntry(ShopTile& tile);

    // The default page, or the page of the deep link.
    void openStartPage();

    std::unique_ptr<ShopDetailViewModel> model{};
    gameui::WindowPtr shopWindow{};
    ShopColumnPtr view_1{}, view_2{}, view_3{};
    std::shared_ptr<ShopCategoriesColumn> categories() const;
    std::shared_ptr<ShopEntriesColumn> entries() const;
    std::shared_ptr<ShopPageColumn> page() const;

    // Set by the present page while a box opens: no tap and no close.
    bool boxIsOpening = false;
    // Something was obtained; handed back on close.
    bool didBought = false;

    // What the opener handed over.
    const gameui::SceneParams& params() const { return params_; }
    // The planet's ship swap for the pages that grant a ship (nothing from other openers).
    std::function<void(const ChangeShipParams&)> boughtShipCallBack{};
    // True when the shop was not opened (the tutorial runs).
    bool refused() const { return refused_; }

private:
    void showPageOf(ShopTile& tile);
    // The deep links: false when the link names nothing the shop shows (column 1 alone then).
    void openDeepLink(const Record& link);
    // The robots entry a "resources" or "reagents" link names, as a 1-based row, or nothing.
    std::optional<size_t> robotsRowFor(const std::string& kind, const std::string& wanted) const;
    std::optional<size_t> surprisesRowOf(const std::string& id) const;

    gameui::SceneParams params_{};
    bool refused_ = false;
    bool closing_ = false;
};
