// Index keys of Jet 4 indexes. Integers and floating-point numbers become big-endian bytes whose
// sign is arranged to compare as unsigned bytes; Yes/No one byte (Yes first); GUIDs and binary
// data groups of 8 bytes with a count byte; Decimals a sign byte and the magnitude, as Jet 4
// writes them (its descending Decimal keys keep the ascending sign byte); text becomes the
// character codes of the "General" sort order of Access 2000 to 2007 (sort order 0x409,
// version 0).
//
// The character codes are data of the file format. They are taken from Jackcess (Apache-2.0,
// github.com/jahlborn/jackcess), src/main/resources/com/healthmarketscience/jackcess/
// index_codes_genleg.txt (U+0000 to U+00FF) and index_codes_ext_genleg.txt (the characters of
// Windows-1252 above U+00FF), as carried by github.com/qcatco/jackcess-dotnet. Each code is
// "S<inline>" (a plain character), "I<inline>,<extra>" (a letter with an accent: the base
// letter's code inline, the accent among the extra codes), "U<code>" (a character that does not
// count for the order, kept among the unprintable codes) or "X" (ignored).
#include "jet/IndexKey.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace wevo::jet {
namespace {

constexpr const char* kLatin1Codes =
    "X U3 U4 U5 U6 U7 U8 U9 UA S803 S804 S805 S806 S807 UB UC "                 // U+0000
    "UD UE UF U10 U11 U12 U13 U14 U15 U16 U17 U18 U19 U1A U1B U1C "             // U+0010
    "S7 S9 SA SC SE S10 S12 U80 S14 S16 S18 S2C S1A U82 S1C S1E "               // U+0020
    "S36 S38 S3A S3C S3E S40 S42 S44 S46 S48 S20 S22 S2E S30 S32 S24 "          // U+0030
    "S26 S4A S4C S4D S4F S51 S53 S55 S57 S59 S5B S5C S5E S60 S62 S64 "          // U+0040
    "S66 S68 S69 S6B S6D S6F S71 S73 S75 S76 S78 S27 S29 S2A S2B02 S2B03 "      // U+0050
    "S2B07 S4A S4C S4D S4F S51 S53 S55 S57 S59 S5B S5C S5E S60 S62 S64 "        // U+0060
    "S66 S68 S69 S6B S6D S6F S71 S73 S75 S76 S78 S2B09 S2B0B S2B0D S2B0F U1D "  // U+0070
    "U1E U1F U20 U21 U22 U23 U24 U25 U26 U27 U28 U29 U2A U2B U2C U2D "          // U+0080
    "U2E U2F U30 U31 U32 U33 U34 U35 U36 U37 U38 U39 U3A U3B U3C U3D "          // U+0090
    "S802 S2B10 S34A6 S34A7 S34A8 S34A9 S2B11 S34AA S2B12 S34AB I4A,3 S3305 S34AC U83 S34AD "
    "S2B13 "  // U+00A0
    "S34AE S3304 S3A S3C S2B14 S34AF S34B0 S34B1 S2B15 S38 I64,3 S3307 S3712 S3716 S371A S2B16 "  // U+00B0
    "I4A,F I4A,E I4A,12 I4A,19 I4A,13 I4A,1A S4A51 I4D,1C I51,F I51,E I51,12 I51,13 I59,F "
    "I59,E I59,12 I59,13 "  // U+00C0
    "I4F,68 I62,19 I64,F I64,E I64,12 I64,19 I64,13 S3309 I64,21 I6F,F I6F,E I6F,12 I6F,13 "
    "I76,E S6D57 S6B6B "  // U+00D0
    "I4A,F I4A,E I4A,12 I4A,19 I4A,13 I4A,1A S4A51 I4D,1C I51,F I51,E I51,12 I51,13 I59,F "
    "I59,E I59,12 I59,13 "  // U+00E0
    "I4F,68 I62,19 I64,F I64,E I64,12 I64,19 I64,13 S330A I64,21 I6F,F I6F,E I6F,12 I6F,13 "
    "I76,E S6D57 I76,13 "  // U+00F0
    ;

// The Windows-1252 characters above U+00FF with their codes.
constexpr std::pair<char16_t, const char*> kWindows1252Codes[] = {
    {u'\u0152', "S6451"},   {u'\u0153', "S6451"},  {u'\u0160', "I6B,14"}, {u'\u0161', "I6B,14"},
    {u'\u0178', "I76,13"},  {u'\u017D', "I78,14"}, {u'\u017E', "I78,14"}, {u'\u0192', "I53,7B"},
    {u'\u02C6', "I2B02,3"}, {u'\u02DC', "S2B1C"},  {u'\u2013', "U89"},    {u'\u2014', "U8B"},
    {u'\u2018', "S2B37"},   {u'\u2019', "S2B38"},  {u'\u201A', "S2B39"},  {u'\u201C', "S2B3B"},
    {u'\u201D', "S2B3C"},   {u'\u201E', "S2B3D"},  {u'\u2020', "S34B3"},  {u'\u2021', "S34B4"},
    {u'\u2022', "S34B5"},   {u'\u2026', "S34B9"},  {u'\u2030', "S34BA"},  {u'\u2039', "S2B46"},
    {u'\u203A', "S2B47"},   {u'\u20AC', "S35A1"},  {u'\u2122', "S6E04"},
};

struct CharCodes {
    char kind = 'X';  // S, I, U or X
    Bytes inlineCodes;
    Bytes extraCodes;
    Bytes unprintableCodes;
};

Bytes hexBytes(std::string_view hex) {
    std::string digits(hex);
    if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
    Bytes out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

CharCodes parseCodes(std::string_view text) {
    CharCodes codes;
    codes.kind = text.front();
    const std::string_view rest = text.substr(1);
    switch (codes.kind) {
        case 'S':
            codes.inlineCodes = hexBytes(rest);
            break;
        case 'I': {
            const auto comma = rest.find(',');
            codes.inlineCodes = hexBytes(rest.substr(0, comma));
            codes.extraCodes = hexBytes(rest.substr(comma + 1));
            break;
        }
        case 'U':
            codes.unprintableCodes = hexBytes(rest);
            break;
        default:
            break;
    }
    return codes;
}

const std::array<CharCodes, 256>& latin1Table() {
    static const std::array<CharCodes, 256> table = [] {
        std::array<CharCodes, 256> parsed;
        std::string_view all = kLatin1Codes;
        for (auto& entry : parsed) {
            const auto end = all.find(' ');
            entry = parseCodes(all.substr(0, end));
            all.remove_prefix(end + 1);
        }
        return parsed;
    }();
    return table;
}

std::optional<CharCodes> codesOf(char16_t c) {
    if (c < 0x100) return latin1Table()[c];
    for (const auto& [character, codes] : kWindows1252Codes) {
        if (character == c) return parseCodes(codes);
    }
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Text keys hold at most the first 255 characters, as Jet does.
constexpr std::size_t kMaxKeyCharacters = 255;
constexpr std::uint8_t kEndText = 0x01;
constexpr std::uint8_t kEndExtraText = 0x00;
constexpr std::uint8_t kExtraPlaceholder = 0x02;

// The extra codes of accented letters: one code per letter up to the last accented one, plain
// letters holding a placeholder.
struct ExtraCodes {
    Bytes bytes;
    std::size_t letters = 0;
};

void appendExtra(ExtraCodes& extra, std::size_t letterPosition, const Bytes& codes) {
    while (extra.letters < letterPosition) {
        extra.bytes.push_back(kExtraPlaceholder);
        ++extra.letters;
    }
    extra.bytes.insert(extra.bytes.end(), codes.begin(), codes.end());
    ++extra.letters;
}

void appendUnprintable(Bytes& unprintable, const std::optional<ExtraCodes>& extra,
                       std::size_t letterPosition, const Bytes& codes) {
    std::size_t position = letterPosition;
    if (extra) position = extra->bytes.size() + (letterPosition - extra->letters);
    const unsigned marker = (7 + 4 * position) | 0x8000;
    unprintable.push_back(static_cast<std::uint8_t>(marker >> 8));
    unprintable.push_back(static_cast<std::uint8_t>(marker & 0xFF));
    unprintable.push_back(0x06);
    unprintable.insert(unprintable.end(), codes.begin(), codes.end());
}

[[noreturn]] void refuseCharacter(char16_t c) {
    throw FormatError("Das Zeichen „" + utf8(std::u16string_view(&c, 1)) +
                      "“ kann in einem Textindex nicht geschrieben werden: die Sortierfolge "
                      "„Allgemein“ ist hier nur für die Zeichen von Windows-1252 bekannt.");
}

template <typename Unsigned>
void appendBigEndian(Bytes& out, Unsigned value) {
    for (int shift = (sizeof(Unsigned) - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A signed integer compares as unsigned bytes once its sign bit is flipped.
void appendSigned(Bytes& out, std::int64_t value, int bytes) {
    const std::uint64_t flipped = static_cast<std::uint64_t>(value) ^ (1ULL << (bytes * 8 - 1));
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(flipped >> shift));
    }
}

// A negative IEEE number compares in reverse with all bits flipped, a positive one with only its
// sign bit flipped.
void appendFloating(Bytes& out, double value, bool single) {
    if (single) {
        std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
        bits = (bits & 0x80000000U) ? ~bits : (bits | 0x80000000U);
        appendBigEndian(out, bits);
    } else {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
        appendBigEndian(out, bits);
    }
}

std::int64_t wholeNumber(const Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1 : 0;
    throw FormatError("Ein Indexwert ist keine ganze Zahl.");
}

double realNumber(const Value& value) {
    if (const auto* number = std::get_if<double>(&value)) return *number;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return static_cast<double>(*number);
    if (const auto* date = std::get_if<DateTime>(&value)) return date->days;
    throw FormatError("Ein Indexwert ist keine Zahl.");
}

// Binary data in groups of 8 bytes, each followed by a count byte: 9 when more data follows, else
// the number of bytes the last, zero-padded group holds. A shorter value thus sorts first.
void appendBinary(Bytes& out, const std::uint8_t* data, std::size_t size) {
    for (std::size_t start = 0; start < size; start += 8) {
        const std::size_t count = std::min<std::size_t>(8, size - start);
        out.insert(out.end(), data + start, data + start + count);
        out.insert(out.end(), 8 - count, 0x00);
        out.push_back(start + 8 < size ? 9 : static_cast<std::uint8_t>(count));
    }
}

// A GUID sorts by its bytes in the order it is written as text: the first three groups, stored
// little-endian, turned big-endian.
void appendGuid(Bytes& out, const Guid& guid) {
    static constexpr std::array<std::size_t, 16> kTextOrder = {3, 2, 1,  0,  5,  4,  7,  6,
                                                               8, 9, 10, 11, 12, 13, 14, 15};
    std::array<std::uint8_t, 16> ordered{};
    for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = guid.bytes[kTextOrder[i]];
    appendBinary(out, ordered.data(), ordered.size());
}

// A Decimal at the column's scale: a sign byte (FF positive, 00 negative), then the 128-bit
// magnitude big-endian, inverted for a negative number so that larger magnitudes sort first.
__extension__ using Magnitude = unsigned __int128;

void appendDecimal(Bytes& out, const Column& column, const Decimal& decimal) {
    Magnitude magnitude = (static_cast<Magnitude>(decimal.high) << 64) | decimal.low;
    if (decimal.scale > column.scale) {
        throw FormatError("Ein Dezimalwert hat mehr Nachkommastellen als die Spalte „" +
                          column.name + "“.");
    }
    for (int i = decimal.scale; i < column.scale; ++i) {
        if (magnitude > ~Magnitude{0} / 10) {
            throw FormatError("Ein Dezimalwert ist zu groß für die Spalte „" + column.name + "“.");
        }
        magnitude *= 10;
    }
    const bool negative = decimal.negative && magnitude != 0;
    out.push_back(negative ? 0x00 : 0xFF);
    for (int shift = 120; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(magnitude >> shift);
        out.push_back(negative ? static_cast<std::uint8_t>(~byte) : byte);
    }
}

void appendValueBytes(Bytes& out, const Column& column, const Value& value) {
    switch (column.type) {
        case ColumnType::Boolean:
            out.push_back(std::get<bool>(value) ? 0x00 : 0xFF);
            return;
        case ColumnType::Guid:
            appendGuid(out, std::get<Guid>(value));
            return;
        case ColumnType::Binary: {
            const Bytes& data = std::get<Bytes>(value);
            appendBinary(out, data.data(), data.size());
            return;
        }
        case ColumnType::Numeric:
            appendDecimal(out, column, std::get<Decimal>(value));
            return;
        case ColumnType::Byte:
            out.push_back(static_cast<std::uint8_t>(wholeNumber(value)));
            return;
        case ColumnType::Int:
            appendSigned(out, wholeNumber(value), 2);
            return;
        case ColumnType::Long:
            appendSigned(out, wholeNumber(value), 4);
            return;
        case ColumnType::Money:
            appendSigned(out, std::get<Money>(value).tenThousandths, 8);
            return;
        case ColumnType::Float:
            appendFloating(out, realNumber(value), true);
            return;
        case ColumnType::Double:
        case ColumnType::DateTime:
            appendFloating(out, realNumber(value), false);
            return;
        case ColumnType::Text:
        case ColumnType::Memo: {
            const Bytes text = generalSortKey(utf16(std::get<std::string>(value)));
            out.insert(out.end(), text.begin(), text.end());
            return;
        }
        default:
            throw FormatError("Ein Index über die Spalte „" + column.name +
                              "“ kann nicht geschrieben werden: ihr Typ ist als Indexschlüssel "
                              "nicht vorgesehen.");
    }
}

// A descending key holds the inverted bytes, with two exceptions Jet makes: the count bytes 9
// between binary groups stay as they are, and a Decimal keeps its sign byte.
void invertDescending(Bytes& key, std::size_t start, ColumnType type) {
    for (std::size_t i = start; i < key.size(); ++i) {
        const bool isGroupCount = (type == ColumnType::Guid || type == ColumnType::Binary) &&
                                  (i - start) % 9 == 8 && i + 1 < key.size();
        const bool isSign = type == ColumnType::Numeric && i == start;
        if (!isGroupCount && !isSign) key[i] = static_cast<std::uint8_t>(~key[i]);
    }
}

}  // namespace

std::u16string utf16(std::string_view utf8Text) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8Text.size();) {
        const auto lead = static_cast<unsigned char>(utf8Text[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + length > utf8Text.size()) {
            throw FormatError("Ein Text ist nicht in UTF-8 kodiert.");
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8Text[i + k]);
            if ((next & 0xC0) != 0x80) throw FormatError("Ein Text ist nicht in UTF-8 kodiert.");
            code = (code << 6) | (next & 0x3F);
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

std::string utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c < 0xDC00;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, (c >= 0xD800 && c < 0xE000) ? char32_t{0xFFFD} : char32_t{c});
        }
    }
    return out;
}

Bytes generalSortKey(std::u16string_view text) {
    text = text.substr(0, std::min(text.size(), kMaxKeyCharacters));
    Bytes out;
    std::optional<ExtraCodes> extra;
    Bytes unprintable;
    std::size_t letters = 0;
    for (const char16_t c : text) {
        const auto codes = codesOf(c);
        if (!codes) refuseCharacter(c);
        const std::size_t position = letters;
        if (!codes->inlineCodes.empty()) {
            out.insert(out.end(), codes->inlineCodes.begin(), codes->inlineCodes.end());
            ++letters;
        }
        if (!codes->extraCodes.empty()) {
            if (!extra) extra.emplace();
            appendExtra(*extra, position, codes->extraCodes);
        }
        if (!codes->unprintableCodes.empty()) {
            appendUnprintable(unprintable, extra, position, codes->unprintableCodes);
        }
    }
    out.push_back(kEndText);
    if (extra) {
        while (!extra->bytes.empty() && extra->bytes.back() <= kExtraPlaceholder) {
            extra->bytes.pop_back();
        }
        out.insert(out.end(), extra->bytes.begin(), extra->bytes.end());
    }
    if (!unprintable.empty()) {
        out.push_back(kEndText);
        out.push_back(kEndText);
        out.push_back(kEndText);
        out.insert(out.end(), unprintable.begin(), unprintable.end());
    }
    out.push_back(kEndExtraText);
    return out;
}

void appendIndexKey(Bytes& key, const Column& column, const Value& value, bool ascending) {
    const bool isNull = std::holds_alternative<std::monostate>(value);
    if (isNull) {
        key.push_back(ascending ? 0x00 : 0xFF);
        return;
    }
    key.push_back(ascending ? 0x7F : 0x80);
    const std::size_t start = key.size();
    appendValueBytes(key, column, value);
    if (ascending) return;
    invertDescending(key, start, column.type);
    // A descending text ends with a plain end byte after its inverted bytes.
    if (column.type == ColumnType::Text || column.type == ColumnType::Memo) {
        key.push_back(kEndExtraText);
    }
}

}  // namespace wevo::jet
