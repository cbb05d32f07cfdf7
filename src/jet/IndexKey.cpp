// Index keys of Jet 4 indexes. Integers and floating-point numbers become big-endian bytes whose
// sign is arranged to compare as unsigned bytes; Yes/No one byte (Yes first); GUIDs and binary
// data groups of 8 bytes with a count byte; Decimals a sign byte and the magnitude, as Jet 4
// writes them (its descending Decimal keys keep the ascending sign byte); text becomes the
// character codes of the "General" sort order of Access 2000 to 2007 (sort order 0x409,
// version 0), taken as data from Jackcess (see GeneralSortCodes.inc).
//
// A text key holds, in this order: the inline codes of the characters (the letters' weights),
// an end byte, then the extra codes (accents and the like, one slot per letter up to the last
// one that has any), then, when a character asked for them, the kana flags and the codes of the
// characters that do not count for the order, each behind its position. The code of a character
// is one of
//   S<inline>                  a plain character
//   I<inline>,<extra>          a letter with an accent: the base letter inline, the accent extra
//   U<code>                    a character that does not count for the order (control
//                              characters, hyphens): kept with its position among the last codes
//   P<modifier>                a combining mark: added to the extra code of the letter before it
//   Z<inline>,<extra>,<flag>   a kana: inline and extra codes like a letter, and a flag (1 for
//                              the small or voiced forms) packed into the kana flags
//   X                          a character left out of the key.
#include "jet/IndexKey.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jet/PageFormat.h"

namespace wevo::jet {
namespace {

constexpr char kGeneralSortCodesText[] =
#include "jet/GeneralSortCodes.inc"
    ;
constexpr std::string_view kGeneralSortCodes(kGeneralSortCodesText,
                                             sizeof(kGeneralSortCodesText) - 1);

// A few code bytes without an allocation; the table's longest code has four.
struct CodeBytes {
    std::array<std::uint8_t, 4> bytes{};
    std::uint8_t size = 0;
    bool empty() const { return size == 0; }
    const std::uint8_t* begin() const { return bytes.data(); }
    const std::uint8_t* end() const { return bytes.data() + size; }
};

struct CharCodes {
    char kind = 'X';
    CodeBytes inlineCodes;
    CodeBytes extraCodes;
    CodeBytes unprintableCodes;
    std::uint8_t modifier = 0;  // P: added to the extra code of the letter before
    std::uint8_t kanaFlag = 0;  // Z: 2 for the small or voiced forms, else 3
};

std::uint8_t hexDigit(char c) {
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

// Hex digits to bytes; an odd count stands for a leading zero.
CodeBytes hexBytes(std::string_view hex) {
    CodeBytes out;
    std::size_t i = 0;
    if (hex.size() % 2 != 0) out.bytes[out.size++] = hexDigit(hex[i++]);
    for (; i + 1 < hex.size() && out.size < out.bytes.size(); i += 2) {
        out.bytes[out.size++] =
            static_cast<std::uint8_t>(hexDigit(hex[i]) << 4 | hexDigit(hex[i + 1]));
    }
    return out;
}

std::string_view nextField(std::string_view& rest) {
    const auto comma = rest.find(',');
    const std::string_view field = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    return field;
}

CharCodes parseCodes(std::string_view text) {
    CharCodes codes;
    codes.kind = text.front();
    std::string_view rest = text.substr(1);
    switch (codes.kind) {
        case 'S':
            codes.inlineCodes = hexBytes(rest);
            break;
        case 'I':
            codes.inlineCodes = hexBytes(nextField(rest));
            codes.extraCodes = hexBytes(rest);
            break;
        case 'U':
            codes.unprintableCodes = hexBytes(rest);
            break;
        case 'P':
            codes.modifier = hexBytes(rest).bytes[0];
            break;
        case 'Z':
            codes.inlineCodes = hexBytes(nextField(rest));
            codes.extraCodes = hexBytes(nextField(rest));
            codes.kanaFlag = rest == "1" ? 0x02 : 0x03;
            break;
        default:
            break;
    }
    return codes;
}

bool isSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xE000;
}

// Where each code unit's code starts in the table; surrogates have none.
const std::vector<std::uint32_t>& codeStarts() {
    static const std::vector<std::uint32_t> starts = [] {
        std::vector<std::uint32_t> out(0x10000, 0);
        std::size_t at = 0;
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            if (isSurrogate(static_cast<char16_t>(c))) continue;
            out[c] = static_cast<std::uint32_t>(at);
            at = kGeneralSortCodes.find(' ', at) + 1;
        }
        return out;
    }();
    return starts;
}

CharCodes codesOf(char16_t c) {
    const std::size_t start = codeStarts()[c];
    return parseCodes(kGeneralSortCodes.substr(start, kGeneralSortCodes.find(' ', start) - start));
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

// The extra codes: one slot per letter up to the last one with an extra code, the letters
// without one holding a placeholder. A combining mark adds its modifier to the last extra code;
// one that comes before any letter starts the extra codes with a byte of its own, which does not
// count for the positions of the codes that do not count for the order.
struct ExtraCodes {
    Bytes bytes;
    std::size_t letters = 0;
    std::size_t leadingModifiers = 0;
};

void fillUpTo(ExtraCodes& extra, std::size_t letterPosition) {
    if (extra.letters >= letterPosition) return;
    extra.bytes.insert(extra.bytes.end(), letterPosition - extra.letters, kExtraPlaceholder);
    extra.letters = letterPosition;
}

void appendExtra(ExtraCodes& extra, std::size_t letterPosition, const CodeBytes& codes) {
    fillUpTo(extra, letterPosition);
    extra.bytes.insert(extra.bytes.end(), codes.begin(), codes.end());
    ++extra.letters;
}

void applyModifier(ExtraCodes& extra, std::size_t letterPosition, std::uint8_t modifier) {
    fillUpTo(extra, letterPosition);
    if (extra.bytes.empty()) {
        extra.bytes.push_back(modifier);
        extra.leadingModifiers = 1;
    } else {
        extra.bytes.back() = static_cast<std::uint8_t>(extra.bytes.back() + modifier);
    }
}

// A character that does not count for the order: its position (counted in extra-code slots once
// there are extra codes), then its code.
void appendUnprintable(Bytes& unprintable, const std::optional<ExtraCodes>& extra,
                       std::size_t letterPosition, const CodeBytes& codes) {
    std::size_t position = letterPosition;
    if (extra) {
        position =
            extra->bytes.size() + (letterPosition - extra->letters) - extra->leadingModifiers;
    }
    const unsigned marker = (7 + 4 * position) | 0x8000;
    unprintable.push_back(static_cast<std::uint8_t>(marker >> 8));
    unprintable.push_back(static_cast<std::uint8_t>(marker & 0xFF));
    unprintable.push_back(0x06);
    unprintable.insert(unprintable.end(), codes.begin(), codes.end());
}

// The kana flags, three to a byte behind the bits 10, then a fixed tail. Trailing flags of the
// plain forms say nothing and are left out; the tail is written even when no flag is left.
void appendKanaFlags(Bytes& out, Bytes flags) {
    while (!flags.empty() && flags.back() == 0x03) flags.pop_back();
    for (std::size_t i = 0; i < flags.size(); i += 3) {
        std::uint8_t packed = 0x80;
        for (std::size_t k = 0; k < 3 && i + k < flags.size(); ++k) {
            packed = static_cast<std::uint8_t>(packed | flags[i + k] << (2 * (2 - k)));
        }
        out.push_back(packed);
    }
    out.insert(out.end(), {0xFF, 0x02, 0x80, 0xFF, 0x80});
}

[[noreturn]] void refuseCharacter(std::u16string_view character) {
    throw FormatError("Das Zeichen „" + utf8(character) +
                      "“ kann in einem Textindex nicht geschrieben werden: die Sortierfolge "
                      "„Allgemein“ gibt Zeichen außerhalb der Basisebene von Unicode kein "
                      "Gewicht.");
}

// The surrogate pair (or lone surrogate) at text[i], for the message.
std::u16string_view surrogateAt(std::u16string_view text, std::size_t i) {
    const bool pair =
        text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
    return text.substr(i, pair ? 2 : 1);
}

// Only the codes of the General order of Access 2000 to 2007 are known here: a text column of
// another order (Swedish, Traditional Spanish …) or of a later version of General would get keys
// that sort wrong, so its index is not written.
void refuseOtherSortOrder(const Column& column) {
    const bool general = column.sortOrder == 0 || column.sortOrder == kGeneralSortOrder;
    if (general && column.sortOrderVersion == 0) return;
    char order[24];
    std::snprintf(order, sizeof order, "0x%04X, Version %u", column.sortOrder,
                  unsigned{column.sortOrderVersion});
    throw FormatError("Ein Index über die Spalte „" + column.name +
                      "“ kann nicht geschrieben werden: sie sortiert nach der Sortierfolge " +
                      order + ", bekannt ist hier nur „Allgemein“ (0x0409, Version 0).");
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
            refuseOtherSortOrder(column);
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
    Bytes kanaFlags;
    std::size_t letters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSurrogate(text[i])) refuseCharacter(surrogateAt(text, i));
        const CharCodes codes = codesOf(text[i]);
        const std::size_t position = letters;
        if (!codes.inlineCodes.empty()) {
            out.insert(out.end(), codes.inlineCodes.begin(), codes.inlineCodes.end());
            ++letters;
        }
        if (!codes.extraCodes.empty()) {
            if (!extra) extra.emplace();
            appendExtra(*extra, position, codes.extraCodes);
        } else if (codes.modifier != 0) {
            if (!extra) extra.emplace();
            applyModifier(*extra, position, codes.modifier);
        }
        if (!codes.unprintableCodes.empty()) {
            appendUnprintable(unprintable, extra, position, codes.unprintableCodes);
        }
        if (codes.kanaFlag != 0) kanaFlags.push_back(codes.kanaFlag);
    }
    out.push_back(kEndText);
    if (extra) {
        while (!extra->bytes.empty() && extra->bytes.back() <= kExtraPlaceholder) {
            extra->bytes.pop_back();
        }
        out.insert(out.end(), extra->bytes.begin(), extra->bytes.end());
    }
    if (!unprintable.empty() || !kanaFlags.empty()) {
        out.push_back(kEndText);
        out.push_back(kEndText);
        if (!kanaFlags.empty()) {
            appendKanaFlags(out, std::move(kanaFlags));
            if (!unprintable.empty()) out.push_back(0xFF);
        }
        if (!unprintable.empty()) {
            out.push_back(kEndText);
            out.insert(out.end(), unprintable.begin(), unprintable.end());
        }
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
