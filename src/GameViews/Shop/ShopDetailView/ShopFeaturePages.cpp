// The pages of the two features every player has, the autorunner and the money generator: title, text, picture
// and status line, and no control.
#include "GameViews/Shop/ShopDetailView/ShopInfoPage.hpp"

#include "Utils/Locales.hpp"

namespace {

struct FeatureLayout {
    float descriptionInset;
    // the picture file is the folder, this prefix, the entry's image and "@2x.png"
    const char* picturePrefix;
    float pictureWidth, pictureHeight, pictureY;
    float statusY;
};

class FeatureItemView : public ShopInfoPage {
public:
    FeatureItemView(const ShopPageOptions& options, const FeatureLayout& layout)
        : ShopInfoPage(options), layout_(layout)
    {
    }

    void setItem(const Record& entry) override
    {
        item = entry;
        engine::Group* group = freshContent();
        const Record view = engine::getRecord(entry, "viewParams");
        addTitleAndDescription(group, view, 20, panelWidth() - layout_.descriptionInset);
        addPicture(group,
                   std::string("GameResources/interface/shop/") + layout_.picturePrefix +
                       engine::getString(view, "image") + "@2x.png",
                   layout_.pictureWidth, layout_.pictureHeight, layout_.pictureY);
        addTapCatcher(group, layout_.statusY + 30);
        addStatusLine(group, LOC(engine::getString(view, "boughtTitle")), layout_.statusY);
    }

private:
    FeatureLayout layout_;
};

} // namespace

ShopPagePtr loadAutorunnerItemView(const ShopPageOptions& options)
{
    return std::make_shared<FeatureItemView>(options, FeatureLayout{50, "shop-machinery-", 176, 211.2f, 190, 400});
}

ShopPagePtr loadMoneygeneratorItemView(const ShopPageOptions& options)
{
    return std::make_shared<FeatureItemView>(options, FeatureLayout{20, "", 200, 240, 220, 360});
}
