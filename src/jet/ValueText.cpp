/*
 * Converts money, decimals, dates and GUIDs to text and back. Money and decimals share exactText
 * and parseExact, which work on a whole 128-bit magnitude and a count of decimal places, so no
 * binary fraction can round them. Dates are day counts whose fraction is handled as whole
 * milliseconds. The parsers move through the text from the left and give nullopt for malformed or
 * out-of-range input instead of a partial value.
 */
#include "jet/ValueText.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace wevo::jet {
namespace {

// A 96-bit decimal, or a money value while it is being scaled, does not fit 64 bits.
// `__extension__` keeps pedantic builds from complaining about a type that is not standard C++.
__extension__ typedef unsigned __int128 Magnitude;

constexpr Magnitude kMax96 = (Magnitude{1} << 96) - 1;
constexpr int kMaxDecimalScale = 28;
constexpr int kMoneyScale = 4;

// A decimal number as sign, whole magnitude and number of digits after the point.
struct Exact {
    bool negative = false;
    Magnitude magnitude = 0;
    int scale = 0;
};

std::string exactText(bool negative, Magnitude magnitude, int scale) {
    std::string digits;
    // Runs at least once, so that a magnitude of 0 still yields the digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads until one digit stands before the point: 5 at scale 4 becomes "00005", which splits
    // into "0" and "0005" and gives "0.0005".
    if (static_cast<int>(digits.size()) <= scale) {
        digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    }
    std::size_t pointAt = digits.size() - static_cast<std::size_t>(scale);
    std::string whole = digits.substr(0, pointAt);
    std::string fraction = digits.substr(pointAt);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // Keeps a zero with its sign set from being written as "-0".
    bool zero = whole == "0" && fraction.empty();
    std::string text = negative && !zero ? "-" : "";
    text += whole;
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

// "-12.50" → {negative, 1250, 2}; nullopt when not such a number or the magnitude exceeds limit.
std::optional<Exact> parseExact(std::string_view text, Magnitude limit) {
    // A leading plus, "5." and ".5" are accepted; a sign or a point without any digit is not. No
    // spaces, exponent or digit grouping are allowed.
    Exact exact;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        exact.negative = text[at] == '-';
        ++at;
    }
    bool anyDigit = false;
    bool afterPoint = false;
    for (; at < text.size(); ++at) {
        char c = text[at];
        // A second point fails this test and is then turned away as a non-digit.
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        anyDigit = true;
        Magnitude digit = static_cast<Magnitude>(c - '0');
        // This is magnitude * 10 + digit <= limit rearranged so that it cannot overflow. With
        // limit 100 and digit 5, 9 passes because 95 / 10 is 9, and 10 is refused.
        if (exact.magnitude > (limit - digit) / 10) return std::nullopt;
        exact.magnitude = exact.magnitude * 10 + digit;
        // Zeros at the end count as well: "1.50" gives magnitude 150 and scale 2.
        if (afterPoint && ++exact.scale > kMaxDecimalScale) return std::nullopt;
    }
    if (!anyDigit) return std::nullopt;
    if (exact.magnitude == 0) exact.negative = false;
    return exact;
}

Magnitude powerOfTen(int exponent) {
    // An exponent of 0 gives 1, so scaling between equal scales changes nothing.
    Magnitude power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}

// Days from 1899-12-30, the day Jet's dates count from, to 1970-01-01.
constexpr std::int64_t kDaysBeforeUnixEpoch = 25569;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// 0100-01-01 and 9999-12-31, the range Access's dates cover.
constexpr double kFirstDay = -657434;
constexpr double kLastDay = 2958466;

// `width` is a minimum: 7 becomes "07" at width 2, and a longer number is never cut.
void appendNumber(std::string& text, long long number, int width) {
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) text.append(width - digits.size(), '0');
    text += digits;
}

// Reads exactly `width` digits at `at`; nullopt when they are not all digits.
std::optional<int> readDigits(std::string_view text, std::size_t& at, std::size_t width) {
    // `at` moves on only when all the digits have been read.
    if (at + width > text.size()) return std::nullopt;
    int number = 0;
    for (std::size_t i = 0; i < width; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    at += width;
    return number;
}

// Leaves `at` alone on a mismatch, so a caller can test for an optional part or try another
// character at the same place.
bool skip(std::string_view text, std::size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected) return false;
    ++at;
    return true;
}

// Milliseconds of the time of day in " HH:MM[:SS[.f]]" at `at`; nullopt when malformed.
std::optional<std::int64_t> parseTimeOfDay(std::string_view text, std::size_t& at) {
    // `at` must already stand on the first hour digit; parseDateTime has taken the separator
    // before it.
    auto hours = readDigits(text, at, 2);
    if (!hours || !skip(text, at, ':')) return std::nullopt;
    auto minutes = readDigits(text, at, 2);
    if (!minutes) return std::nullopt;
    int seconds = 0;
    int milliseconds = 0;
    if (skip(text, at, ':')) {
        auto read = readDigits(text, at, 2);
        if (!read) return std::nullopt;
        seconds = *read;
        if (skip(text, at, '.')) {
            int digits = 0;
            // Takes at most three digits and fills up with zeros, so ".5" means 500 ms and ".05"
            // means 50 ms. A fourth digit is left unread, and parseDateTime then refuses the text.
            for (; at < text.size() && digits < 3 && text[at] >= '0' && text[at] <= '9'; ++at) {
                milliseconds = milliseconds * 10 + (text[at] - '0');
                ++digits;
            }
            if (digits == 0) return std::nullopt;
            for (; digits < 3; ++digits) milliseconds *= 10;
        }
    }
    // Two digits can hold up to 99, so the ranges need their own check; 24:00 and a 60th second
    // are refused.
    if (*hours > 23 || *minutes > 59 || seconds > 59) return std::nullopt;
    return ((*hours * 60LL + *minutes) * 60 + seconds) * 1000 + milliseconds;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Byte positions of the text's hex pairs: the first three groups are little-endian.
constexpr std::array<int, 16> kGuidTextOrder{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Positions in the full text with its opening brace at 0, where the groups have 8, 4, 4, 4 and 12
// digits.
bool isGroupDash(std::size_t at) {
    return at == 9 || at == 14 || at == 19 || at == 24;
}

}  // namespace

std::string moneyText(Money value) {
    bool negative = value.tenThousandths < 0;
    auto bits = static_cast<std::uint64_t>(value.tenThousandths);
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose positive
    // counterpart a signed 64-bit integer cannot hold.
    return exactText(negative, negative ? 0 - bits : bits, kMoneyScale);
}

std::optional<Money> parseMoney(std::string_view text) {
    // One more than the highest positive value, because the negative range reaches one further;
    // the check after scaling allows it only with a minus sign.
    constexpr Magnitude kLimit = Magnitude{1} << 63;
    auto exact = parseExact(text, kLimit);
    if (!exact || exact->scale > kMoneyScale) return std::nullopt;
    // Brings the number to ten-thousandths: "12.5" is 125 at scale 1, times 1000 gives 125000. The
    // product stays far below 128 bits.
    Magnitude magnitude = exact->magnitude * powerOfTen(kMoneyScale - exact->scale);
    if (magnitude > kLimit || (magnitude == kLimit && !exact->negative)) return std::nullopt;
    auto bits = static_cast<std::uint64_t>(magnitude);
    return Money{exact->negative ? static_cast<std::int64_t>(0 - bits)
                                 : static_cast<std::int64_t>(bits)};
}

std::string decimalText(const Decimal& value) {
    Magnitude magnitude = (Magnitude{value.high} << 64) | value.low;
    return exactText(value.negative, magnitude, value.scale);
}

std::optional<Decimal> parseDecimal(std::string_view text) {
    auto exact = parseExact(text, kMax96);
    if (!exact) return std::nullopt;
    return Decimal{exact->negative, static_cast<std::uint64_t>(exact->magnitude >> 64),
                   static_cast<std::uint64_t>(exact->magnitude),
                   static_cast<std::uint8_t>(exact->scale)};
}

// Changes the scale without ever rounding. 1250 at scale 2 becomes 125 at scale 1, but scale 0
// gives nullopt because 50 would be lost. A higher scale multiplies, and gives nullopt when the
// result would exceed 96 bits.
std::optional<Decimal> withScale(const Decimal& value, std::uint8_t scale) {
    if (scale > kMaxDecimalScale) return std::nullopt;
    Magnitude magnitude = (Magnitude{value.high} << 64) | value.low;
    if (scale < value.scale) {
        Magnitude divisor = powerOfTen(value.scale - scale);
        if (magnitude % divisor != 0) return std::nullopt;
        magnitude /= divisor;
    } else {
        Magnitude factor = powerOfTen(scale - value.scale);
        if (magnitude > kMax96 / factor) return std::nullopt;
        magnitude *= factor;
    }
    return Decimal{value.negative && magnitude != 0, static_cast<std::uint64_t>(magnitude >> 64),
                   static_cast<std::uint64_t>(magnitude), scale};
}

std::string dateTimeText(DateTime value) {
    // Put as a negated condition so that NaN, which fails every comparison, gives an empty text
    // too. The upper bound itself is excluded.
    if (!(value.days >= kFirstDay && value.days < kLastDay)) return "";
    double whole = std::trunc(value.days);
    auto day = static_cast<std::int64_t>(whole);
    // The fraction counts forward from midnight even on negative days, hence the absolute value:
    // -1.75 is day -1, 1899-12-29, at 18:00.
    auto milliseconds = std::llround(std::fabs(value.days - whole) * kMillisecondsPerDay);
    if (milliseconds >= kMillisecondsPerDay) {  // rounds up to the next midnight
        milliseconds -= kMillisecondsPerDay;
        ++day;
    }
    using namespace std::chrono;
    year_month_day date{sys_days{days{day - kDaysBeforeUnixEpoch}}};
    std::string text;
    text.reserve(23);
    appendNumber(text, static_cast<int>(date.year()), 4);
    text += '-';
    appendNumber(text, static_cast<unsigned>(date.month()), 2);
    text += '-';
    appendNumber(text, static_cast<unsigned>(date.day()), 2);
    text += ' ';
    appendNumber(text, milliseconds / 3'600'000, 2);
    text += ':';
    appendNumber(text, milliseconds / 60'000 % 60, 2);
    text += ':';
    appendNumber(text, milliseconds / 1000 % 60, 2);
    // Milliseconds appear only when there are some, and then with three digits, so 50 ms is
    // written ".050".
    if (milliseconds % 1000 != 0) {
        text += '.';
        appendNumber(text, milliseconds % 1000, 3);
    }
    return text;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    std::size_t at = 0;
    auto year = readDigits(text, at, 4);
    if (!year || !skip(text, at, '-')) return std::nullopt;
    auto month = readDigits(text, at, 2);
    if (!month || !skip(text, at, '-')) return std::nullopt;
    auto dayOfMonth = readDigits(text, at, 2);
    if (!dayOfMonth) return std::nullopt;
    using namespace std::chrono;
    year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                        std::chrono::day{static_cast<unsigned>(*dayOfMonth)}};
    // Two digits may still name no real day, such as month 13 or February 30, and ok() refuses
    // those.
    if (!date.ok() || *year < 100) return std::nullopt;
    std::int64_t milliseconds = 0;
    // A date alone stands for midnight. Once anything follows it, a separator and a complete time
    // are required, with nothing left over.
    if (at < text.size()) {
        if (!skip(text, at, ' ') && !skip(text, at, 'T')) return std::nullopt;
        auto time = parseTimeOfDay(text, at);
        if (!time || at != text.size()) return std::nullopt;
        milliseconds = *time;
    }
    auto day =
        static_cast<double>(sys_days{date}.time_since_epoch().count() + kDaysBeforeUnixEpoch);
    double fraction = static_cast<double>(milliseconds) / kMillisecondsPerDay;
    // Before day 0 the time is subtracted, which mirrors the absolute value in dateTimeText:
    // 1899-12-29 18:00 is day -1 and fraction 0.75, so -1.75.
    return DateTime{day < 0 ? day - fraction : day + fraction};
}

std::string guidText(const Guid& value) {
    std::string text = "{";
    for (std::size_t i = 0; i < kGuidTextOrder.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        // Stored bytes 78 56 34 12 at the front come out as "12345678", since the order table
        // turns the first group round.
        std::uint8_t byte = value.bytes[kGuidTextOrder[i]];
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    }
    return text + "}";
}

std::optional<Guid> parseGuid(std::string_view text) {
    constexpr std::size_t kLength = 38;
    if (text.size() != kLength || text.front() != '{' || text.back() != '}') return std::nullopt;
    Guid guid;
    std::size_t pair = 0;
    // Stops before the closing brace, so text[at + 1] always exists. The groups have even lengths,
    // so a well-formed text never splits a pair at a dash; a dash inside a pair fails as a hex
    // digit. The 32 digits fill exactly 16 bytes.
    for (std::size_t at = 1; at + 1 < kLength; ++at) {
        if (isGroupDash(at)) {
            if (text[at] != '-') return std::nullopt;
            continue;
        }
        int high = hexValue(text[at]);
        int low = hexValue(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        guid.bytes[kGuidTextOrder[pair++]] = static_cast<std::uint8_t>(high << 4 | low);
        ++at;
    }
    return guid;
}

}  // namespace wevo::jet
