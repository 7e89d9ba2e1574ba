#pragma once
// What the shop's information pages share: the title in dark yellow, the text below it, the picture, the layer
// that swallows every tap on the page and the status line.

#include "GameViews/Shop/ShopDetailView/ShopPages.hpp"
#include "Utils/ui.hpp"

#include <engine/timer.hpp>

#include <string>

class ShopInfoPage : public ShopPage {
public:
    using ShopPage::ShopPage;
    ~ShopInfoPage() override { hideBusy(); }

protected:
    // The busy indicator of a page waiting for the backend; a 30-second timer hides it when no answer comes.
    void showBusy();
    void hideBusy();
    // The item's title in capitals centred 24.5 below the panel's top, and its description below it; the
    // description's text object.
    ui::TextObjectPtr addTitleAndDescription(engine::Group* group, const Record& viewParams, float descriptionSize,
                                             float descriptionWidth);
    // The picture with its centre `y` below the panel's centre.
    void addPicture(engine::Group* group, const std::string& image, float width, float height, float y);
    // A button over the page, from its top down to `bottom` below the panel's centre, whose press does nothing.
    void addTapCatcher(engine::Group* group, float bottom);
    // A line in capitals, size 29, centred `y` below the panel's centre.
    ui::TextObjectPtr addStatusLine(engine::Group* group, const std::string& text, float y);

private:
    engine::Timer busyTimer_{};
    bool busy_ = false;
};

class GameUnit;

// A unit's feature grid: an icon and a value per row, the first half of the rows (rounded up) in a column at
// `left`, the rest in one `columnGap` to its right, from `firstRow` down; `extraWeapon` as unitFeatureRows takes it.
// The items are named `<prefix>Icon_<n>` and `<prefix>_<n>`, n from 1.
void addUnitFeatureGrid(engine::Group* group, GameUnit& unit, size_t extraWeapon, float left, float firstRow,
                        float columnGap, const std::string& prefix);

// The preference of a difficulty switch ("is_levelslow" for "levelslow").
std::string levelSwitchKey(const std::string& id);
// The switch is on only when its preference reads "on".
bool levelSwitchIsOn(const std::string& id);
