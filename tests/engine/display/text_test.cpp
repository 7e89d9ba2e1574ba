// Text objects measured with the shipped fonts, images found (or not) through the backend.
#include <engine/backend.hpp>
#include <engine/display.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/runtime.hpp>
#include <engine/text.hpp>

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

namespace {

// Objects hang on the shared displayRoot(), so the engine is reset on both sides of each test.
// Without that, child counts and sizes could depend on which test ran before.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override { runtime::resetEngine(); }
    void TearDown() override { runtime::resetEngine(); }
};

} // namespace

TEST_F(TextTest, MeasuresWithRealFontMetrics)
{
    // The sizes below are measured with this font, so a missing file stops the test here instead
    // of failing one comparison after another.
    ASSERT_TRUE(std::filesystem::exists(text::fontPath("DejaVuSans.ttf")));
    auto shortText = newText(&displayRoot(), {"Hi", 0, 0, "DejaVuSans.ttf", 20});
    auto longText = newText(&displayRoot(), {"Hi there, captain", 0, 0, "DejaVuSans.ttf", 20});
    auto bigText = newText(&displayRoot(), {"Hi", 0, 0, "DejaVuSans.ttf", 40});
    EXPECT_GT(shortText->width, 10);
    // Seventeen characters against two leave a wide margin for narrow letters, so a factor of four
    // is a loose lower bound.
    EXPECT_GT(longText->width, shortText->width * 4);
    EXPECT_NEAR(bigText->width, shortText->width * 2, shortText->width * 0.2f);
    // one line is about 1.2 times the size
    EXPECT_NEAR(shortText->height, 23, 3);
    // bold glyphs are wider
    auto bold = newText(&displayRoot(), {"Hi there, captain", 0, 0, "DejaVuSans-Bold.ttf", 20});
    EXPECT_GT(bold->width, longText->width);
    // Cyrillic and umlauts measure as letters, not bytes
    auto ru = newText(&displayRoot(), {"Привет", 0, 0, "DejaVuSans.ttf", 20});
    auto latin = newText(&displayRoot(), {"Privet", 0, 0, "DejaVuSans.ttf", 20});
    // Both words have six letters, but the Cyrillic one takes 12 bytes. Measuring per byte would
    // make it roughly twice as wide, far beyond the 35 percent allowed for different letter
    // shapes.
    EXPECT_NEAR(ru->width, latin->width, latin->width * 0.35f);
}

TEST_F(TextTest, WrapsAtSpacesLineBreaksAndInsideLongWords)
{
    // The last value, 120, is the wrap width; the texts in the test above leave it out and stay on
    // one line.
    auto t = newText(&displayRoot(), {"one two three four five six", 0, 0, "DejaVuSans.ttf", 20, 120});
    // With a single line the loop below would prove little about wrapping, so the test stops here.
    ASSERT_GT(t->lines().size(), 1u);
    for (size_t i = 0; i < t->lines().size(); ++i) {
        EXPECT_LE(t->lineWidths()[i], 120) << t->lines()[i];
        // The space at a break is dropped, not carried over to the next line. Calling front() also
        // relies on no line being empty.
        EXPECT_NE(t->lines()[i].front(), ' ');
    }
    // Wrapped text reports the wrap width as its own width, even when its lines are narrower,
    // while its height follows the number of lines.
    EXPECT_EQ(t->width, 120);
    EXPECT_NEAR(t->height, t->lineHeight() * static_cast<float>(t->lines().size()), 0.01f);
    std::string joined;
    for (const auto& l : t->lines()) {
        // Each break swallowed one space, so putting one back between lines must restore the text.
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, "one two three four five six");

    // A width of 0 turns wrapping off, leaving the line break in the text as the only reason to
    // split.
    t->setWrapWidth(0);
    t->setText("first\nsecond");
    EXPECT_EQ(t->lines(), (std::vector<std::string>{"first", "second"}));

    // a word wider than the line breaks between letters, keeping UTF-8 whole
    t->setWrapWidth(40);
    t->setText("Достопримечательность");
    ASSERT_GT(t->lines().size(), 2u);
    std::string rebuilt;
    for (const auto& l : t->lines()) {
        // No separator is added here, because a break inside a word drops nothing.
        rebuilt += l;
    }
    EXPECT_EQ(rebuilt, "Достопримечательность");
}

TEST_F(TextTest, UnknownFontFallsBackToTheDefault)
{
    auto known = newText(&displayRoot(), {"Fallback", 0, 0, "DejaVuSans.ttf", 20});
    auto unknown = newText(&displayRoot(), {"Fallback", 0, 0, "Adlib-BT", 20});
    EXPECT_EQ(text::fontPath("Adlib-BT").filename(), "DejaVuSans.ttf");
    // A known font is found without its extension, so only names that match no font end up at the
    // default.
    EXPECT_EQ(text::fontPath("DejaVuSansCondensed").filename(), "DejaVuSansCondensed.ttf");
    EXPECT_FLOAT_EQ(unknown->width, known->width);
    // Equal widths alone would also hold if both texts measured zero.
    EXPECT_GT(unknown->width, 0);
}

TEST_F(TextTest, ImagesAreSizedByTheServiceTheDisplayTreeIsGiven)
{
    std::vector<std::string> asked;
    // The lambda writes to the local list by reference, so the service has to be removed before
    // the test returns.
    setImageSizeService([&](const std::string& path) -> std::optional<std::pair<int, int>> {
        asked.push_back(path);
        return path == "a.png" ? std::optional(std::make_pair(40, 20)) : std::nullopt;
    });
    EXPECT_EQ(imageSize("a.png"), std::make_pair(40, 20));
    EXPECT_EQ(imageSize("b.png"), std::nullopt);
    EXPECT_EQ(imageSize(""), std::nullopt);
    auto rect = newImageRect(&displayRoot(), "a.png", 10, 10);
    EXPECT_TRUE(rect);
    // The empty path is missing from the list because it is answered without asking the service.
    // The second "a.png" comes from newImageRect, which asks again even though the size was looked
    // up before.
    EXPECT_EQ(asked, (std::vector<std::string>{"a.png", "b.png", "a.png"}));
    // Without a service the file's header answers: this one does not exist.
    setImageSizeService(nullptr);
    EXPECT_EQ(imageSize("a.png"), std::nullopt);
}

TEST_F(TextTest, ImageFilesAreSizedFromTheirHeadersAndMissingOnesFail)
{
    const auto png = documentsDir() / "pic.png";
    {
        // The inner scope closes the stream, so the bytes are written out before the file is read
        // back.
        std::ofstream out(png, std::ios::binary);
        const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                      'I',  'H', 'D', 'R', 0,    0,    1,    0x2C, 0, 0, 0, 0x50};
        // Nothing follows this head, so the size has to come from it alone, without any picture
        // data.
        out.write(reinterpret_cast<const char*>(head), sizeof head);
    }
    EXPECT_EQ(readImageFileSize(png.string()), std::make_pair(300, 80));
    EXPECT_EQ(readImageFileSize((documentsDir() / "none.png").string()), std::nullopt);
    {
        std::ofstream out(documentsDir() / "junk.png");
        out << "not an image";
    }
    // A file that exists but is no image gives the same empty result as a missing file.
    EXPECT_EQ(readImageFileSize((documentsDir() / "junk.png").string()), std::nullopt);

    // Capturing starts only now, so the single line expected below belongs to newImageRect and not
    // to the reads above.
    LogCapture log;
    EXPECT_EQ(newImageRect(&displayRoot(), "GameResources/nothing/here.png", 10, 10), nullptr);
    // A failed image leaves nothing behind in the tree; the caller only gets a null pointer and
    // must check it.
    EXPECT_EQ(displayRoot().numChildren(), 0u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("GameResources/nothing/here.png"), std::string::npos);
    // A failed mask is reported through the return value, and the object stays unmasked.
    EXPECT_FALSE(displayRoot().setMask("GameResources/nothing/mask.png"));
    EXPECT_FALSE(displayRoot().mask.has_value());
}

TEST_F(TextTest, ImagesComeFromTheBackendAndKeepTheirPictureWhenColoured)
{
    // answers for one file only
    struct OneImage : Backend {
        std::shared_ptr<NativeServices> services = std::make_shared<LoggingNativeServices>();
        std::string name() const override { return "one"; }
        bool start(const BackendConfig&) override { return true; }
        void pollInput() override {}
        void present(const Group&) override {}
        void waitForNextFrame() override {}
        // Both newImageRect and setMask depend on this answer: a size lets them succeed, and
        // nothing makes them fail.
        std::optional<std::pair<int, int>> imageSize(const std::string& path) override
        {
            if (path == "GameResources/ship.png") {
                return std::make_pair(64, 32);
            }
            return std::nullopt;
        }
        std::shared_ptr<NativeServices> nativeServices() override { return services; }
        bool quitRequested() const override { return false; }
    };
    setBackend(std::make_shared<OneImage>());
    auto img = newImageRect(&displayRoot(), "GameResources/ship.png", 100, 50);
    ASSERT_NE(img, nullptr);
    // The picture keeps its own size of 64 by 32, while the object takes the 100 by 50 it was
    // asked for.
    EXPECT_EQ(img->imageWidth, 64);
    EXPECT_EQ(img->width, 100);
    // Colouring an image goes into its tint. If it replaced the fill, as it does for the rect
    // below, the picture would be lost.
    img->setFillColor(1, 0, 0, 0.5f);
    EXPECT_EQ(img->fill.kind, Paint::Kind::image);
    EXPECT_EQ(img->fill.image, "GameResources/ship.png");
    EXPECT_EQ(img->tint, (Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(img->setMask("GameResources/ship.png"));
    EXPECT_EQ(img->mask->imageWidth, 64);
    EXPECT_EQ(newImageRect(&displayRoot(), "GameResources/other.png", 1, 1), nullptr);
    // a rect takes the colour as its fill
    auto r = newRect(&displayRoot(), 0, 0, 1, 1);
    r->setFillColor(0, 1, 0);
    EXPECT_EQ(r->fill.kind, Paint::Kind::color);
    // The alpha left out of the call counts as 1.
    EXPECT_EQ(r->fill.color, (Color{0, 1, 0, 1}));
    // The backend is handed over globally, so it is taken out again once the test is done.
    setBackend(nullptr);
}
