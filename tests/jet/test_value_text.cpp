/*
 * Checks the text forms of Money, Decimal, DateTime and Guid values in both directions. Tables of
 * value and text are run through the formatter and then the parser, so each pair proves a round
 * trip. Texts that several spellings share, and texts the parsers must refuse with an empty
 * optional, are checked apart from the tables.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "jet/ValueText.h"

using namespace wevo::jet;

namespace {

struct MoneyCase {
    // An integer with four implied decimals: 35000 is 3.5 and -1 is -0.0001.
    std::int64_t tenThousandths;
    const char* text;
};

struct DecimalCase {
    // Given as sign, upper 32 bits, lower 64 bits and scale. {false, 0, 35, 1} is 35 / 10 = 3.5,
    // and with all 96 bits set the magnitude is 2^96 - 1.
    Decimal value;
    const char* text;
};

struct DateCase {
    double days;
    const char* text;
};

}  // namespace

TEST(ValueText, MoneyIsTheExactDecimalWithoutTrailingZeros) {
    const MoneyCase cases[] = {
        {35000, "3.5"},
        {0, "0"},
        {-1, "-0.0001"},
        {1234500, "123.45"},
        {1000000, "100"},
        {-35000, "-3.5"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(moneyText(Money{c.tenThousandths}), c.text);
        EXPECT_EQ(parseMoney(c.text), Money{c.tenThousandths}) << c.text;
    }
    EXPECT_EQ(parseMoney("3.5000"), Money{35000});
    EXPECT_EQ(parseMoney("-0"), Money{0});
    // The last two lie one ten-thousandth beyond the 64-bit range, which reaches one step further
    // below zero than above. A fifth decimal is refused, not rounded.
    for (const char* bad : {"", "-", ".", "1.23456", "abc", "1e5", "1,5", "3.5.1",
                            "922337203685477.5808", "-922337203685477.5809"}) {
        EXPECT_FALSE(parseMoney(bad).has_value()) << bad;
    }
}

TEST(ValueText, DecimalIsTheExactDecimalWithoutTrailingZeros) {
    const std::uint64_t all = std::numeric_limits<std::uint64_t>::max();
    const DecimalCase cases[] = {
        {{true, 0, 123456789012345678, 0}, "-123456789012345678"},
        {{false, 0, 35, 1}, "3.5"},
        {{false, 0, 5, 3}, "0.005"},
        {{false, 0, 0, 0}, "0"},
        {{false, 0xFFFFFFFF, all, 0}, "79228162514264337593543950335"},
        {{true, 0xFFFFFFFF, all, 28}, "-7.9228162514264337593543950335"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimalText(c.value), c.text);
        EXPECT_EQ(parseDecimal(c.text), c.value) << c.text;
    }
    // Zeros at the end vanish from the text, and a zero loses its sign. Parsing keeps the zeros
    // that were typed: 12.50 is 1250 at scale 2.
    EXPECT_EQ(decimalText(Decimal{false, 0, 35000, 4}), "3.5");
    EXPECT_EQ(decimalText(Decimal{true, 0, 0, 2}), "0");
    EXPECT_EQ(parseDecimal("12.50"), (Decimal{false, 0, 1250, 2}));
    // The last two are 2^96, one more than the magnitude can hold, and a number that needs a scale
    // above 28.
    for (const char* bad : {"", "+", "1.2.3", "x1", "79228162514264337593543950336",
                            "0.00000000000000000000000000001"}) {
        EXPECT_FALSE(parseDecimal(bad).has_value()) << bad;
    }
}

TEST(ValueText, DecimalTakesAColumnsScaleOnlyWithoutLosingDigits) {
    const Decimal threeFive{false, 0, 35, 1};
    // Raising the scale from 1 to 4 multiplies 35 by 1000. Lowering it works only if the dropped
    // digits are zeros: 30 at scale 1 becomes 3, but 35 would lose its 5.
    EXPECT_EQ(withScale(threeFive, 4), (Decimal{false, 0, 35000, 4}));
    EXPECT_FALSE(withScale(threeFive, 0).has_value());
    EXPECT_EQ(withScale(Decimal{true, 0, 30, 1}, 0), (Decimal{true, 0, 3, 0}));
    EXPECT_EQ(withScale(Decimal{true, 0, 0, 3}, 0), (Decimal{false, 0, 0, 0}));
    // Ten times this magnitude no longer fits into 96 bits.
    EXPECT_FALSE(withScale(Decimal{false, 0xFFFFFFFF, 0, 0}, 1).has_value());
    EXPECT_FALSE(withScale(threeFive, 29).has_value());
}

// The whole part counts days and the fraction is a time of day even for negative values: -1.25 is
// one day back, 1899-12-29, at 0.25 of the day, 06:00, and not 18:00 on the day before.
TEST(ValueText, DatesCountDaysFrom1899AndKeepTheTimeOfDayBeforeIt) {
    const DateCase cases[] = {
        {0, "1899-12-30 00:00:00"},
        {2.5, "1900-01-01 12:00:00"},
        {27293.0, "1974-09-21 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {-14293.423726851852, "1860-11-11 10:10:10"},
        {45351.5732653125, "2024-02-29 13:45:30.123"},
        {2958465.9999999884, "9999-12-31 23:59:59.999"},
        {-657434.0, "0100-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateTimeText(DateTime{c.days}), c.text) << c.days;
        auto parsed = parseDateTime(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        // The text stops at milliseconds, so the parsed number may differ in its last digits; the
        // text made from it must not.
        EXPECT_NEAR(parsed->days, c.days, 1e-9) << c.text;
        EXPECT_EQ(dateTimeText(*parsed), c.text);
    }
    // Just before midnight rounds to the next day, on either side of 1899-12-30.
    EXPECT_EQ(dateTimeText(DateTime{0.9999999999}), "1899-12-31 00:00:00");
    // Day -1 with a time just short of 24 hours moves forward to day 0, not back to day -2.
    EXPECT_EQ(dateTimeText(DateTime{-1.9999999999}), "1899-12-30 00:00:00");
    // Values that are no date give an empty text.
    EXPECT_EQ(dateTimeText(DateTime{std::numeric_limits<double>::quiet_NaN()}), "");
    EXPECT_EQ(dateTimeText(DateTime{1e300}), "");
}

TEST(ValueText, DateTextsOfOtherShapesAreReadOrRefused) {
    EXPECT_EQ(parseDateTime("1974-09-21"), DateTime{27293.0});
    EXPECT_EQ(parseDateTime("1900-01-01 12:00"), DateTime{2.5});
    EXPECT_EQ(parseDateTime("1900-01-01T12:00:00.5"), DateTime{2.5 + 0.5 / 86400});
    // Years below 100, hour 24, a fraction without digits and one with more than three digits are
    // all refused.
    for (const char* bad :
         {"", "2021-02-30", "2021-13-01", "2021-01-01 24:00:00", "21-01-01", "2021-01-01 10:00:00.",
          "2021-01-01x", "2021-01-01 10:60", "0099-12-31", "2021-01-01 10:00:00.1234"}) {
        EXPECT_FALSE(parseDateTime(bad).has_value()) << bad;
    }
}

TEST(ValueText, GuidsAreBracedWithTheFirstGroupsLittleEndian) {
    Guid guid;
    for (std::size_t i = 0; i < guid.bytes.size(); ++i)
        guid.bytes[i] = static_cast<std::uint8_t>(i * 17);
    const char* text = "{33221100-5544-7766-8899-AABBCCDDEEFF}";
    EXPECT_EQ(guidText(guid), text);
    EXPECT_EQ(parseGuid(text), guid);
    // Lower-case digits are read too, though guidText writes capitals.
    EXPECT_EQ(parseGuid("{33221100-5544-7766-8899-aabbccddeeff}"), guid);
    for (const char* bad :
         {"", "33221100-5544-7766-8899-AABBCCDDEEFF", "{33221100-5544-7766-8899-AABBCCDDEEF}",
          "{3322110-05544-7766-8899-AABBCCDDEEFF}", "{33221100-5544-7766-8899-AABBCCDDEEFG}",
          "{33221100-5544-7766-8899-AABBCCDDEEFF}x"}) {
        EXPECT_FALSE(parseGuid(bad).has_value()) << bad;
    }
}
