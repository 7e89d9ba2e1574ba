// The display order and price rows: order, texts, signs, icons and their places.
#include "KitFixture.hpp"

#include "Utils/gameui/Prices.hpp"

#include <engine/log.hpp>

namespace {

// The value is a record and not a number, so that a test can also pass a ready text such as
// "-20/150".
Resource amount(const char* name, engine::Record value)
{
    return Resource::newWithData(ResourceTypes::type("features", name), engine::Record{{"value", std::move(value)}});
}

// The row's items from left to right: texts and icon names.
std::vector<std::string> leftToRight(const gameui::PriceObject& row)
{
    // Each item is paired with its left edge, so sorting the pairs gives the reading order
    // whatever order the row stores them in. Only left edges are compared, so a text that overlaps
    // its icon still comes before it.
    std::vector<std::pair<float, std::string>> items;
    for (const auto& [name, item] : row.prices) {
        items.emplace_back(item.image->contentBounds().xMin, pieceName(*item.image));
        // An empty text is left out, so an icon without an amount counts as a single item.
        if (!item.text->getText().empty()) {
            items.emplace_back(item.text->contentBounds().xMin, item.text->getText());
        }
    }
    std::sort(items.begin(), items.end());
    std::vector<std::string> out;
    for (const auto& item : items) {
        out.push_back(item.second);
    }
    return out;
}

} // namespace

TEST(DisplayOrder, SortFeaturesPutsTheHigherRankFirstAndUnknownNamesLast)
{
    // The expected order follows neither the alphabet nor the values: armor with 2 comes before
    // metals with 7, and accuracy, first in the alphabet, comes last but one. The values only show
    // that each one stays with its key.
    const std::map<std::string, int> features = {{"seconds", 30}, {"energy", 5}, {"metals", 7},
                                                 {"zeal", 1},     {"armor", 2},  {"accuracy", 3}};
    std::vector<std::string> keys;
    for (const auto& entry : gameui::sortFeatures(features)) {
        keys.push_back(entry.key + "=" + std::to_string(entry.value));
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"seconds=30", "armor=2", "metals=7", "energy=5", "accuracy=3", "zeal=1"}));
}

TEST_F(KitTest, PriceRowsReadInDisplayOrderWithTheirSigns)
{
    struct Case {
        const char* what;
        std::vector<Resource> prices;
        std::vector<std::string> shown;
    };
    // Each amount stands left of its icon, and the item with the higher rank stands further right:
    // metals is passed before energy, yet energy is read first. A positive amount gets a plus, a
    // zero gets no sign, and crash is shown bare. Seconds become minutes and seconds without an
    // hour part, so 3600 reads 60:00 and 125 reads 02:05.
    const Case cases[] = {
        {"costs", {amount("metals", -50), amount("energy", -10)}, {"-10", "info-energy", "-50", "info-metals"}},
        {"a gain", {amount("food", 5)}, {"+5", "info-food"}},
        {"crash has no sign", {amount("crash", 5)}, {"5", "info-crash"}},
        // the seconds text overlaps its icon by 5
        {"seconds as minutes", {amount("seconds", 3600)}, {"60:00", "info-seconds"}},
        {"seconds of a short job",
         {amount("seconds", 125), amount("energy", 0)},
         {"0", "info-energy", "02:05", "info-seconds"}},
        {"a fraction", {amount("science", 2.5)}, {"+2.5", "info-science"}},
        // what a player lacks comes without a value: its icon alone, no "0" to read as the need
        {"a lacking resource",
         {Resource::newWithData(ResourceTypes::type("features", "metals"), engine::Record::object()),
          amount("food", 0)},
         {"0", "info-food", "info-metals"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = gameui::createPriceObject({.prices = c.prices, .group = &root()});
        EXPECT_EQ(leftToRight(*row), c.shown);
        // The row's x is half its width less 15. Without a width it lands where a width of 40 puts
        // it, at 5.
        EXPECT_FLOAT_EQ(row->x, 40.0f / 2 - 15);
    }
}

TEST_F(KitTest, PriceRowPlacesIconsFromTheRightWithGrowingGaps)
{
    // The prices are passed out of display order on purpose; the row has to sort them itself
    // before placing them.
    auto row = gameui::createPriceObject(
        {.prices = {amount("energy", -10), amount("metals", -50), amount("food", -3)}, .s = 40, .group = &root()});
    const auto& metals = row->prices.at("metals");
    const auto& food = row->prices.at("food");
    const auto& energy = row->prices.at("energy");
    EXPECT_FLOAT_EQ(metals.image->x, 0) << "the highest rank ends the row at 0";
    // Inside an item the text is set one icon size, here 40, to the left of the icon, and its font
    // is 0.7 of that size: 28.
    EXPECT_FLOAT_EQ(metals.text->x, -40);
    EXPECT_FLOAT_EQ(metals.text->textObject->fontSize(), 28);
    // contentBounds is in content coordinates while the icons' x is relative to the row, so the
    // row's own x is taken out. The result is how far the metals item reaches to the left of the
    // row's origin.
    const float metalsWidth = -metals.text->contentBounds().xMin + row->x;
    // The next icon follows 2 beyond the left edge of the item before it, so its place depends on
    // the measured width of that item's text.
    EXPECT_NEAR(food.image->x, -metalsWidth - 2, 0.01);
    EXPECT_LT(energy.image->x, food.text->x);

    auto bottom = gameui::createPriceObject({.prices = {amount("energy", -10)},
                                             .w = 300,
                                             .h = 100,
                                             .group = &root(),
                                             .priceViewOptions = {.verticalAligment = "bottom"}});
    // 300 / 2 - 15 = 135: the row ends 15 short of the right edge of something 300 wide that is
    // centred on its parent.
    EXPECT_FLOAT_EQ(bottom->x, 135);
    EXPECT_FLOAT_EQ(bottom->y, 12);
}

TEST_F(KitTest, PriceRowUpdatesAndQuestResults)
{
    auto row = gameui::createPriceObject({.prices = {amount("energy", -10), amount("bombs", -20)}, .group = &root()});
    // An update writes plain whole numbers: 12.5 is rounded to 13 and gets no plus, unlike an
    // amount shown when the row is built. It only touches items the row already has, so food is
    // ignored and not added.
    row->updatePrices({amount("energy", 12.5), amount("food", 3)});
    EXPECT_EQ(row->prices.at("energy").text->getText(), "13");
    EXPECT_EQ(row->prices.count("food"), 0u);
    // Here the value is a text and is shown as it stands, with no rounding or sign.
    row->setSpecialPrices({amount("bombs", "-20/150")});
    EXPECT_EQ(row->prices.at("bombs").text->getText(), "-20/150");

    // With the quest option a gain keeps its icon but loses its amount, while a cost such as -5 is
    // still written out.
    auto quest = gameui::createPriceObject({.prices = {amount("energy", 10), amount("metals", -5)},
                                            .group = &root(),
                                            .priceViewOptions = {.showQuestResourcesResult = true}});
    EXPECT_EQ(quest->prices.at("energy").text->getText(), "");
    EXPECT_EQ(quest->prices.at("metals").text->getText(), "-5");

    // The capture has to exist before the row is built, since the message is logged during the
    // building. The resource that cannot be shown is left out with a single line, and the food
    // beside it still gets its place.
    engine::LogCapture log;
    auto odd = gameui::createPriceObject(
        {.prices = {Resource::newWithData(ResourceTypes::type("stock", "spacesuits")), amount("food", 1)},
         .group = &root()});
    EXPECT_EQ(odd->prices.size(), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(KitTest, PriceButtonCarriesItsRow)
{
    int pressed = 0;
    auto button = gameui::createPriceButton({.button = {.group = &root(), .caption = {.text = "build"}},
                                             .w = 300,
                                             .h = 90,
                                             .onPress = [&](ui::Button*) { ++pressed; },
                                             .priceData = std::vector<Resource>{amount("metals", -50)}});
    ASSERT_NE(button->price, nullptr);
    // The row hangs in the button's own content group, so its x is relative to the button: 300 / 2
    // - 15 = 135.
    EXPECT_EQ(button->price->parent(), button->drawContent.get());
    EXPECT_FLOAT_EQ(button->price->x, 135);
    EXPECT_NEAR(button->images.normal->contentBounds().width(), 300, 0.01);
    EXPECT_EQ(button->getText(), "BUILD");
    button->manuallyPress();
    EXPECT_EQ(pressed, 1);
}

TEST_F(KitTest, APriceButtonsCaptionEndsShortOfTheRowBesideIt)
{
    const std::vector<Resource> three{amount("energy", -40), amount("metals", -250), amount("science", -25)};
    struct Case {
        const char* caption;
        const char* align;
        bool shrinks;
    };
    // The caption gives way only when the row stands beside it and there is too little room:
    // "improve" is scaled down in the centred layout, "go" fits as it is. With the row at the
    // bottom, "improve" keeps its full size, and the horizontal gap is not checked because the two
    // no longer share a line.
    for (const Case& c :
         {Case{"improve", "center", true}, Case{"go", "center", false}, Case{"improve", "bottom", false}}) {
        auto button = gameui::createPriceButton({.button = {.group = &root(), .caption = {.text = c.caption}},
                                                 .w = 540,
                                                 .h = 104,
                                                 .priceData = three,
                                                 .priceViewOptions = {.verticalAligment = c.align}});
        ASSERT_TRUE(button->caption && button->price);
        EXPECT_EQ(button->caption->xScale < 1, c.shrinks) << c.caption << " " << c.align;
        if (std::string(c.align) == "center") {
            EXPECT_LT(button->caption->contentBounds().xMax, button->price->contentBounds().xMin) << c.caption;
        }
        // All cases build in the same root, so each button is taken away before the next.
        button->removeSelf();
    }
}

TEST_F(KitTest, EveryFeatureIconTheKitDrawsIsShipped)
{
    const ResourceGroup* features = ResourceTypes::group("features");
    ASSERT_NE(features, nullptr);
    for (const auto& [name, type] : features->types) {
        // A type may lack some of its three views, and those are skipped. For a view that is set,
        // finding the size of its image proves that the icon file exists.
        for (const auto* view : {&type.priceView, &type.infoView, &type.resourcePanelView}) {
            if (*view) {
                EXPECT_TRUE(engine::imageSize(gameui::interfaceImage((*view)->icon))) << name;
            }
        }
    }
}
