#pragma once
// The text forms of the Jet values that have no plain C++ counterpart, and their reverse:
// Currency and Decimal as exact decimal text, Date/Time as "YYYY-MM-DD HH:MM:SS" and GUIDs in
// braces. These are the forms a Jet database's values take in the working database.

#include <optional>
#include <string>
#include <string_view>

#include "jet/Database.h"

namespace wevo::jet {

// "3.5", "-12", "0.0001": the exact value, trailing zeros of the fraction dropped, no point
// when there is no fraction.
std::string moneyText(Money value);
// Decimal text with at most four digits after the point, within Currency's range; nullopt for
// anything else.
std::optional<Money> parseMoney(std::string_view text);

// "-123456789012345678", "3.5": the exact value, trailing zeros of the fraction dropped.
std::string decimalText(const Decimal& value);
// Decimal text ("-12.50", "7") with at most 28 digits after the point and a magnitude of at most
// 96 bits; the scale is the number of digits written after the point. nullopt for anything else.
std::optional<Decimal> parseDecimal(std::string_view text);
// The same value with the given scale (digits after the point): nullopt when that would drop a
// digit that is not zero or the magnitude would no longer fit 96 bits.
std::optional<Decimal> withScale(const Decimal& value, std::uint8_t scale);

// "YYYY-MM-DD HH:MM:SS", ".mmm" appended only when there are milliseconds. The stored days
// count from 1899-12-30; before that day the whole part counts back and the fraction is still
// the time of day. Rounded to the nearest millisecond.
std::string dateTimeText(DateTime value);
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" with an optional fraction of one to
// three digits; years 100 to 9999. nullopt for anything else, such as February 30.
std::optional<DateTime> parseDateTime(std::string_view text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex; the first three groups are stored
// little-endian.
std::string guidText(const Guid& value);
// The braced form, hex digits of either case; nullopt for anything else.
std::optional<Guid> parseGuid(std::string_view text);

}  // namespace wevo::jet
