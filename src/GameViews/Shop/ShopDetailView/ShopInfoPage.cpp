#include "GameViews/Shop/ShopDetailView/ShopInfoPage.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"

ui::TextObjectPtr ShopInfoPage::addTitleAndDescription(engine::Group* group, const Record& viewParams,
                                                       float descriptionSize, float descriptionWidth)
{
    ui::TextObjectPtr title = ui::createText({.text = ui::upper(LOC(engine::getString(viewParams, "title"))),
                                              .y = top() + 24.5f,
                                              .size = 29,
                                              .color = pColor.darkyellow,
                                              .group = group});
    title->name = "shopPageTitle";
    const float below = top() + 24.5f + title->textObject->height / 2;
    ui::TextObjectPtr description = ui::createText({.text = LOC(engine::getString(viewParams, "description")),
                                                    .y = below,
                                                    .size = descriptionSize,
                                                    .align = ui::Align{.x = 0.5f, .y = 0},
                                                    .text_align = "center",
                                                    .width = descriptionWidth,
                                                    .group = group});
    description->name = "shopPageDescription";
    return description;
}

void ShopInfoPage::addPicture(engine::Group* group, const std::string& image, float width, float height, float y)
{
    ui::createImageRect({.image = image, .width = width, .height = height, .group = group, .y = y})->name =
        "shopPagePicture";
}

void ShopInfoPage::addTapCatcher(engine::Group* group, float bottom)
{
    const float height = bottom - top();
    ui::ButtonPtr catcher = ui::createButton(
        {.width = panelWidth(), .height = height, .y = top() + height / 2, .group = group, .onpress = [](ui::Button*) {
         }});
    catcher->name = "shopPageCatcher";
}

ui::TextObjectPtr ShopInfoPage::addStatusLine(engine::Group* group, const std::string& text, float y)
{
    ui::TextObjectPtr line = ui::createText({.text = ui::upper(text), .y = y, .size = 29, .group = group});
    line->name = "shopPageStatus";
    return line;
}
