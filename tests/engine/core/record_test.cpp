/*
 * Pins down how loosely typed records are read and written: conversion between numbers and text,
 * getters that fall back to a default, parsing that logs one line on failure, dumping that
 * survives invalid UTF-8, and a nesting limit. The getter tests parse a literal record and ask for
 * fields of the wrong type. The parser tests watch a LogCapture, cleared between attempts so that
 * a line count belongs to one attempt.
 */
#include "support/DeepJson.hpp"

#include <engine/log.hpp>
#include <engine/record.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::Record;

TEST(NumberToText, PrintsLikeTheGame)
{
    // Fractions stop at 14 significant digits, hence 14 threes for one third, while the 13 digits
    // of 1234567890123 still print whole. Negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1, "1"},
        {-3, "-3"},
        {0.5, "0.5"},
        {-0.0, "0"},
        {1.0 / 3.0, "0.33333333333333"},
        {1234567890123.0, "1234567890123"},
        {1766700000.0, "1766700000"},
        {1e20, "1e+20"},
        {2.5e-7, "2.5e-07"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::numberToText(c.value), c.text) << c.value;
    }
    // This integer is 2^53 + 1, which a double cannot hold. Going through double would print a
    // last digit of 2.
    EXPECT_EQ(engine::numberToText(int64_t{9007199254740993}), "9007199254740993");
}

TEST(TextToNumber, AcceptsWholeNumbersOnly)
{
    EXPECT_EQ(engine::textToNumber("42"), 42.0);
    EXPECT_EQ(engine::textToNumber(" -1.5e2 "), -150.0);
    EXPECT_EQ(engine::textToNumber("+7"), 7.0);
    // The C function strtod would accept "nan", "inf" and "0x10", so plain use of it is not
    // enough. "1e999" has valid syntax but overflows a double.
    for (const char* bad : {"", " ", "12abc", "abc", "1,2", "+-1", "nan", "inf", "1e999", "0x10"}) {
        EXPECT_FALSE(engine::textToNumber(bad).has_value()) << bad;
    }
}

TEST(RecordGetters, ToleratesWrongTypesAndNumbersAsText)
{
    const Record r = Record::parse(R"({
        "n": 5, "f": 2.75, "s": "12", "word": "abc", "t": true, "flag": "false", "obj": {"a": 1},
        "list": [1, 2], "nil": null, "big": 1e300, "neg": -2.9, "u": 18446744073709551615
    })");
    EXPECT_EQ(engine::getNumber(r, "n"), 5);
    EXPECT_EQ(engine::getNumber(r, "s"), 12);
    EXPECT_EQ(engine::getNumber(r, "word", -1), -1);
    EXPECT_EQ(engine::getNumber(r, "obj", -1), -1);
    EXPECT_EQ(engine::getNumber(r, "missing", 9), 9);

    // Fractions are cut towards zero: 2.75 gives 2 and -2.9 gives -2, where rounding down would
    // give -3.
    EXPECT_EQ(engine::getInt(r, "f"), 2);
    EXPECT_EQ(engine::getInt(r, "neg"), -2);
    EXPECT_EQ(engine::getInt(r, "s"), 12);
    // Neither 1e300 nor 2^64 - 1 fits a signed 64-bit integer, so the default comes back instead
    // of a wrapped value.
    EXPECT_EQ(engine::getInt(r, "big", -7), -7);
    EXPECT_EQ(engine::getInt(r, "u", -7), -7);

    EXPECT_EQ(engine::getString(r, "s"), "12");
    EXPECT_EQ(engine::getString(r, "n"), "5");
    EXPECT_EQ(engine::getString(r, "f"), "2.75");
    EXPECT_EQ(engine::getString(r, "obj", "none"), "none");
    EXPECT_EQ(engine::getString(r, "nil", "none"), "none");
    EXPECT_EQ(engine::getId(r, "n"), "5");
    EXPECT_EQ(engine::getId(r, "missing"), "");

    EXPECT_TRUE(engine::getBool(r, "t"));
    // The text "false" counts as a real answer and beats the default of true.
    EXPECT_FALSE(engine::getBool(r, "flag", true));
    EXPECT_TRUE(engine::getBool(r, "n"));
    EXPECT_TRUE(engine::getBool(r, "word", true));

    EXPECT_EQ(engine::getRecord(r, "obj"), Record({{"a", 1}}));
    // A list asked for as a record still yields an object, so the caller can look up fields in the
    // result without checking its type.
    EXPECT_TRUE(engine::getRecord(r, "list").is_object());
    EXPECT_EQ(engine::getArray(r, "list").size(), 2u);
    EXPECT_TRUE(engine::getArray(r, "obj").empty());
}

TEST(RecordGetters, NonObjectRecordsGiveDefaults)
{
    for (const Record& r : {Record(), Record(3), Record("x"), Record::array({1, 2})}) {
        EXPECT_EQ(engine::getNumber(r, "a", 4), 4);
        EXPECT_EQ(engine::getString(r, "a", "d"), "d");
        EXPECT_FALSE(engine::hasField(r, "a"));
        EXPECT_EQ(engine::findField(r, "a"), nullptr);
    }
}

TEST(RecordGetters, FieldAndReadNumberGiveNothingForMissingOrWrongValues)
{
    const Record record = Record::parse(R"({"a": 3, "b": " 2.5 ", "c": "x", "d": null, "e": [1], "f": true})");
    EXPECT_EQ(engine::field(record, "a"), 3);
    EXPECT_TRUE(engine::field(record, "missing").is_null());
    EXPECT_TRUE(engine::field(Record::array({1}), "a").is_null());
    // Comparing addresses shows that both failures refer to one shared null record, not to
    // something inside the temporary Record(5).
    EXPECT_EQ(&engine::field(record, "missing"), &engine::field(Record(5), "a"));

    EXPECT_EQ(engine::readNumber(engine::field(record, "a")), 3);
    EXPECT_EQ(engine::readNumber(engine::field(record, "b")), 2.5);
    // Unlike getNumber there is no default to hide behind: true is not read as 1, and null is not
    // read as 0.
    for (const char* key : {"c", "d", "e", "f", "missing"}) {
        EXPECT_EQ(engine::readNumber(engine::field(record, key)), std::nullopt) << key;
    }
}

TEST(ParseRecord, MalformedTextIsNothingWithOneLine)
{
    engine::LogCapture log;
    for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1} trailing", "\"\xff\""}) {
        log.clear();
        EXPECT_FALSE(engine::parseRecord(bad, "fixture").has_value()) << bad;
        ASSERT_EQ(log.lines().size(), 1u) << bad;
        EXPECT_NE(log.lines()[0].find("fixture"), std::string::npos);
    }
    log.clear();
    // The third argument silences the log line; the result is still nothing.
    EXPECT_FALSE(engine::parseRecord("{", "", true).has_value());
    EXPECT_TRUE(log.lines().empty());

    const auto ok = engine::parseRecord(R"({"1": [true, 2.5, "три"]})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ((*ok)["1"][2], "три");
}

TEST(DumpRecord, RoundTripsAndNeverThrowsOnBadUtf8)
{
    Record r = {{"name", "Größe"}, {"ids", {1, 2}}, {"x", 0.25}};
    const auto back = engine::parseRecord(engine::dumpRecord(r));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, r);

    // The literal is split because a hex escape swallows each hex digit that follows, and b is
    // one.
    Record bad = {{"s", std::string("a\xff"
                                    "b")}};
    std::string text;
    EXPECT_NO_THROW(text = engine::dumpRecord(bad));
    // The bad byte need not survive, but the written text has to be valid enough to be read again.
    EXPECT_TRUE(engine::parseRecord(text).has_value());
}

TEST(ParseRecord, RefusesTextNestedPastTheLimit)
{
    engine::LogCapture log;
    // Just under the limit a record reads, copies, compares and writes out again.
    const auto deepest = engine::parseRecord(objectWithNested("a", engine::kMaxRecordDepth - 1), "save");
    ASSERT_TRUE(deepest.has_value());
    const Record copy = *deepest;
    EXPECT_EQ(copy, *deepest);
    EXPECT_EQ(engine::parseRecord(engine::dumpRecord(copy)), *deepest);
    EXPECT_TRUE(log.lines().empty());

    // The second depth is large enough that a parser recursing once per bracket could exhaust the
    // stack before refusing.
    for (const int depth : {engine::kMaxRecordDepth + 1, 100000}) {
        log.clear();
        EXPECT_FALSE(engine::parseRecord(nestedArrays(depth), "save").has_value()) << depth;
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("save"), std::string::npos);
        EXPECT_FALSE(engine::parseRecord(objectWithNested("a", depth), "", true).has_value());
    }

    // Brackets inside texts, escaped quotes included, are no nesting.
    const std::string brackets = "{\"s\": \"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"}";
    const auto text = engine::parseRecord(brackets);
    ASSERT_TRUE(text.has_value());
    // Only the outer brace counts. The escaped quote between the two runs must not end the string
    // early, or the 2000 braces after it would be counted.
    EXPECT_EQ(engine::jsonNestingDepth(brackets), 1);
    // Depth is the deepest point, not the number of brackets: list, object and inner list make 3,
    // although four are opened.
    EXPECT_EQ(engine::jsonNestingDepth(R"([{"a": [1]}, [2]])"), 3);
}
