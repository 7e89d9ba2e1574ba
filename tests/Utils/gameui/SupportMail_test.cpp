// The support mail: its address with the subject and body kept inside their fields, and the web page when the
// device opens no mail.
#include "Utils/Constants.hpp"
#include "Utils/gameui/SupportMail.hpp"

#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

TEST(SupportMail, TheAddressCarriesTheSubjectAndBodyEncoded)
{
    const std::string to = "mailto:" + supportEmailString;
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"Vorlune", "", to + "?subject=Vorlune"},
        {"Gift code", "", to + "?subject=Gift%20code"},
        // a body that would start another field or end the address stays text
        {"Account", "login: a&b=c?\nid #7", to + "?subject=Account&body=login%3A%20a%26b%3Dc%3F%0Aid%20%237"},
        {"Привет", "", to + "?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
    };
    for (const auto& [subject, body, expected] : cases) {
        EXPECT_EQ(gameui::supportMailAddress(subject, body), expected) << subject;
    }
}

TEST(SupportMail, TheWebPageOpensWhenTheMailIsRefused)
{
    engine::testing::TestDriver driver;
    gameui::openSupportMail("Vorlune");
    EXPECT_EQ(driver.openedUrls(), std::vector<std::string>{"mailto:" + supportEmailString + "?subject=Vorlune"});

    driver.native().refuseUrlsStartingWith("mailto:");
    gameui::openSupportMail("Vorlune", "hello");
    EXPECT_EQ(driver.native().refusedUrls(),
              std::vector<std::string>{"mailto:" + supportEmailString + "?subject=Vorlune&body=hello"});
    ASSERT_EQ(driver.openedUrls().size(), 2u);
    EXPECT_EQ(driver.openedUrls().back(), supportUrl);
}

} // namespace
