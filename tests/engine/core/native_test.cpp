/*
 * Checks that alerts reach the installed native services and that, once null is installed, a
 * default logs the calls instead. The services are shared by the whole process, so putting null
 * back also ends the use of the recording object.
 */
#include <engine/log.hpp>
#include <engine/native.hpp>

#include <gtest/gtest.h>

namespace {

class RecordingServices : public engine::LoggingNativeServices {
public:
    void showAlert(const std::string& title, const std::string&, const std::vector<std::string>& buttons,
                   std::function<void(int)> onButton) override
    {
        titles.push_back(title);
        // Answers at once with the number of buttons, so {"OK"} reports 1. A null callback is
        // skipped, because calling an empty std::function throws.
        if (onButton) {
            onButton(static_cast<int>(buttons.size()));
        }
    }
    std::vector<std::string> titles;
};

} // namespace

TEST(NativeServices, InstalledServicesAndTheLoggingDefault)
{
    auto installed = std::make_shared<RecordingServices>();
    engine::setNativeServices(installed);
    int pressed = -1;
    engine::native().showAlert("File Error!", "disk full", {"OK"}, [&](int index) { pressed = index; });
    EXPECT_EQ(installed->titles, std::vector<std::string>{"File Error!"});
    EXPECT_EQ(pressed, 1);

    engine::setNativeServices(nullptr);
    engine::LogCapture log;
    pressed = -1;
    engine::native().showAlert("File Error!", "disk full", {"OK", "Cancel"}, [&](int index) { pressed = index; });
    EXPECT_FALSE(engine::native().openUrl("https://example.test"));
    engine::native().setWindowMode(engine::WindowMode::fullscreen);
    EXPECT_EQ(engine::native().windowMode(), engine::WindowMode::fullscreen);
    engine::native().setWindowMode(engine::WindowMode::windowed);
    // One line each for the alert, the address and the two window mode changes; reading
    // windowMode() logs nothing.
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0], "alert: File Error! | disk full | [OK] [Cancel]");
    EXPECT_EQ(pressed, -1) << "the default answers no alert";
}
