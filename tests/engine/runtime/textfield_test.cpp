// Text fields as the backends feed them: focus by tap, typing whole UTF-8 characters, backspace and submit.
#include <engine/runtime.hpp>
#include <engine/testing.hpp>
#include <engine/textfield.hpp>

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestDriver;

TEST(TextField, TypingEditsWholeCharactersAndKeysGoToTheFieldFirst)
{
    TestDriver d;
    auto first = newTextField(&displayRoot(), 300, 100, 200, 40);
    first->name = "login";
    auto second = newTextField(&displayRoot(), 300, 200, 200, 40);
    second->name = "password";
    second->isSecure = true;
    std::vector<std::string> events;
    first->onUserInput = [&](const TextFieldEvent& e) { events.push_back("login " + e.phase + " " + e.text); };
    second->onUserInput = [&](const TextFieldEvent& e) { events.push_back("password " + e.phase); };
    std::vector<std::string> keys;
    runtime::addKeyListener([&](const KeyEvent& e) {
        keys.push_back(e.keyName);
        return false;
    });

    // typing with no field focused goes nowhere
    d.backend().queueText("lost");
    d.frames(1);
    EXPECT_EQ(first->text(), "");

    ASSERT_TRUE(d.tap("login"));
    EXPECT_TRUE(first->hasFocus());
    d.backend().queueText("Привет");
    d.frames(1);
    d.pressKey("backspace");
    EXPECT_EQ(first->text(), "Приве");
    first->maxLength = 6;
    d.backend().queueText("ёж");
    d.frames(1);
    EXPECT_EQ(first->text(), "Привеё");
    d.pressKey("enter");
    d.pressKey("escape");

    d.tap("password");
    EXPECT_FALSE(first->hasFocus());
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(events, (std::vector<std::string>{"login began ", "login editing Привет", "login editing Приве",
                                                "login editing Привеё", "login submitted Привеё", "login ended Привеё",
                                                "password began"}));
    // enter and backspace stayed in the field; the rest reached the key listeners
    EXPECT_EQ(keys, (std::vector<std::string>{"escape", "escape"}));

    // a removed field loses the focus
    second->removeSelf();
    EXPECT_EQ(textfield::focused(), nullptr);
}

TEST(TextField, ATapElsewhereEndsTheEditAndTypedLettersStayInTheField)
{
    TestDriver d;
    auto field = newTextField(&displayRoot(), 300, 100, 200, 40);
    field->name = "code";
    auto button = newRect(&displayRoot(), 300, 400, 100, 60);
    button->name = "ok";
    int pressed = 0;
    button->onTouch = [&](const TouchEvent& e) {
        pressed += e.phase == TouchPhase::ended ? 1 : 0;
        return true;
    };
    std::vector<std::string> events;
    field->onUserInput = [&](const TextFieldEvent& e) { events.push_back(e.phase); };
    std::vector<std::string> keys;
    runtime::addKeyListener([&](const KeyEvent& e) {
        keys.push_back(e.keyName);
        return false;
    });

    ASSERT_TRUE(d.tap("code"));
    // The backend sends the key of each letter beside its text; only the field hears the letters.
    for (const char* key : {"a", "1", "space", "escape", "tab"}) {
        d.pressKey(key);
    }
    d.backend().queueText("a1 ");
    d.frames(1);
    EXPECT_EQ(field->text(), "a1 ");
    EXPECT_EQ(keys, (std::vector<std::string>{"escape", "escape", "tab", "tab"}));

    // A tap on anything else, or on nothing, ends the edit; the button still hears its tap.
    ASSERT_TRUE(d.tap("ok"));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(pressed, 1);
    d.pressKey("a");
    EXPECT_EQ(keys.back(), "a");
    ASSERT_TRUE(d.tap("code"));
    d.tapAt(1000, 700);
    EXPECT_EQ(textfield::focused(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"began", "editing", "ended", "began", "ended"}));
}
