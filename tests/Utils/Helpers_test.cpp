/*
 * Pins down the text and geometry helpers with tables of inputs and exact results: splitting,
 * UTF-8 positions and substrings, point-in-rectangle tests and placeholder filling. The tests
 * share no state and need no order. The two UTF-8 helpers are checked together because a position
 * found by one serves as a bound for the other.
 */
#include "Utils/Helpers.hpp"

#include <gtest/gtest.h>

namespace {

// A separator wins as soon as one of its pieces reads as a number, and pieces that do not are
// dropped. So a lone 7 reports ":", the first one tried, 1,2:3 keeps only 3, and 0 with "+" means
// that no separator gave a number.
TEST(SplitValue, SeparatorsAreTriedInOrder)
{
    const struct {
        std::string text;
        std::vector<double> numbers;
        std::string pattern;
    } cases[] = {
        {"3,2", {3, 2}, ","},   {"10:20", {10, 20}, ":"}, {"x1.5", {1.5}, "x"}, {"5~9", {5, 9}, "~"},
        {"7", {7}, ":"},        {"-4:-1", {-4, -1}, ":"}, {"1,2:3", {3}, ":"}, // the piece 1,2 is no number
        {"1,,2,", {1, 2}, ","}, // runs of separators give no empty pieces
        {"abc", {0}, "+"},      {"", {0}, "+"},           {"a:b,c", {0}, "+"},  {"2x3", {2, 3}, "x"},
    };
    for (const auto& c : cases) {
        const SplitResult result = splitValue(c.text);
        EXPECT_EQ(result.numbers, c.numbers) << c.text;
        EXPECT_EQ(result.pattern, c.pattern) << c.text;
    }
}

// Unlike splitValue, n separators give n + 1 pieces here, so even an empty text yields one empty
// piece.
TEST(SplitByChar, KeepsEmptyPieces)
{
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(splitByChar("p3-12", '-'), (Pieces{"p3", "12"}));
    EXPECT_EQ(splitByChar("a--b", '-'), (Pieces{"a", "", "b"}));
    EXPECT_EQ(splitByChar("whole", '-'), (Pieces{"whole"}));
    EXPECT_EQ(splitByChar("-a-", '-'), (Pieces{"", "a", ""}));
    EXPECT_EQ(splitByChar("", '-'), (Pieces{""}));
}

TEST(Utf8Texts, PositionsCountCharactersNotBytes)
{
    // Six two-byte letters precede the newline, so it is character 7, counted from 1, though its
    // byte offset is 12.
    const std::string cyrillic = "Привет\nмир";
    EXPECT_EQ(find_uchar(cyrillic, "\n", 1), 7u);
    EXPECT_EQ(find_uchar(cyrillic, "\n", 7), 7u);
    EXPECT_EQ(find_uchar(cyrillic, "\n", 8), std::nullopt);
    EXPECT_EQ(find_uchar(cyrillic, "м", 1), 8u);
    EXPECT_EQ(find_uchar(cyrillic, "\n", 100), std::nullopt);
    EXPECT_EQ(find_uchar("", "\n", 1), std::nullopt);
    // Three-byte characters count as one too, so a found position fits the substring.
    const std::string dashes = "a—b—c\nd";
    EXPECT_EQ(find_uchar(dashes, "\n", 1), 6u);
    // Both bounds are inclusive, so a newline at 6 means the first line is 1 to 5.
    EXPECT_EQ(usub(dashes, 1, 5), "a—b—c");

    EXPECT_EQ(usub(cyrillic, 1, 3), "При");
    // A negative start counts from the end, and without an end bound the rest of the text is
    // taken.
    EXPECT_EQ(usub(cyrillic, -3), "мир");
    EXPECT_EQ(usub("Größe", 3, 4), "öß");
    EXPECT_EQ(usub(cyrillic, 5, 2), "");
}

TEST(PointIsInside, EdgesCountAndCornersMayComeInAnyOrder)
{
    const struct {
        double x, y, x1, y1, x2, y2;
        bool inside;
    } cases[] = {
        {5, 5, 10, 10, 5, 5, true},      {7, 7, 0, 0, 10, 10, true},   {10, 0, 0, 0, 10, 10, true},
        {10.01, 5, 0, 0, 10, 10, false}, {5, -1, 0, 0, 10, 10, false}, {3, 3, 3, 3, 3, 3, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pointIsInside(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.inside) << c.x << "," << c.y;
    }
    EXPECT_TRUE(pointIsInside(Record{{"x", 5}, {"y", 5}}, Record{{"x1", 10}, {"y1", 10}, {"x2", 5}, {"y2", 5}}));
    struct P {
        double x, y;
    };
    struct R {
        double x1, y1, x2, y2;
    };
    EXPECT_FALSE(pointIsInside(P{11, 5}, R{10, 10, 5, 5}));
}

TEST(ConstructLocalizedData, ReplacesEveryPlaceholderLiterally)
{
    // The value of p2 looks like a replacement pattern and must come out verbatim; p1 and s show
    // that keys are found in different sections.
    const Record sections = {{"planets", {{"p1", "Terra"}, {"p2", "$1 %@"}}}, {"systems", {{"s", "Sol"}}}};
    EXPECT_EQ(constructLocalizedData("${p1} and ${p1} of ${s}: ${p2}", sections), "Terra and Terra of Sol: $1 %@");
    EXPECT_EQ(constructLocalizedData("${unknown} ${p1", sections), "${unknown} ${p1");
    EXPECT_EQ(constructLocalizedData("${p1}", Record()), "${p1}");
    EXPECT_EQ(constructLocalizedData("${n}", Record{{"a", {{"n", 3}}}, {"b", "not a section"}}), "3");
}

} // namespace
