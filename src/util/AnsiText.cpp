/*
 * Converts UTF-8 text for places that cannot take all of Unicode: an 8-bit code page, Latin or
 * ASCII letters, and a terminal. The code page conversion decodes strictly, character by
 * character, and puts "?" for whatever fails. Transliteration goes through ICU objects that are
 * made on first use and kept until the program ends. The terminal functions share one test for
 * control characters, so what HasControlCharacter reports is exactly what EscapedForTerminal
 * rewrites.
 */
#include "util/AnsiText.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace wevo {

namespace {

// The characters Windows-1252 puts at 0x80..0x9F instead of control codes; 0 where it has none.
constexpr std::array<char32_t, 32> kCharacters80to9F{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Codes below 0x80 and from 0xA0 to 0xFF are the same in both character sets. The rest is looked
// up by position: U+0160 stands at index 10 and becomes byte 0x8A. A C1 control such as U+0081 is
// not in the table and becomes "?".
char Windows1252Byte(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<char>(character);
    for (std::size_t i = 0; i < kCharacters80to9F.size(); ++i) {
        if (kCharacters80to9F[i] != 0 && kCharacters80to9F[i] == character) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// Reads one UTF-8 character at `pos` and moves past it; nothing for a malformed sequence
// (then `pos` moves past its first byte only).
std::optional<char32_t> ReadUtf8(std::string_view text, std::size_t& pos) {
    // Moves on before any check, so a failed read still consumes one byte and the caller's loop
    // comes to an end.
    const auto first = static_cast<unsigned char>(text[pos++]);
    if (first < 0x80) return first;
    int continuationBytes = 0;
    if ((first & 0xE0) == 0xC0) {
        continuationBytes = 1;
    } else if ((first & 0xF0) == 0xE0) {
        continuationBytes = 2;
    } else if ((first & 0xF8) == 0xF0) {
        continuationBytes = 3;
    } else {
        return std::nullopt;
    }
    // Keeps the payload bits of the first byte: 5, 4 or 3 for one, two or three continuation
    // bytes. For "€" (E2 82 AC) this gives 2, then 0x82, then 0x20AC.
    char32_t character = first & (0x3F >> continuationBytes);
    if (pos + continuationBytes > text.size()) return std::nullopt;
    for (int i = 0; i < continuationBytes; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        character = (character << 6) | (next & 0x3F);
    }
    // Rejects characters written with more bytes than they need: C0 AF would decode to 0x2F, which
    // is below 0x80, the least value for two bytes.
    constexpr std::array<char32_t, 4> kSmallestCharacter{0, 0x80, 0x800, 0x10000};
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    if (character < kSmallestCharacter[continuationBytes] || character > 0x10FFFF || surrogate) {
        return std::nullopt;
    }
    pos += continuationBytes;
    return character;
}

// The length in bytes of a control character at `i` (C0, DEL, or C1 as "\xC2\x80" to
// "\xC2\x9F"); 0 when none starts there.
std::size_t ControlCharacterLength(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return 1;
    // C1 controls take two bytes in UTF-8, the first being C2. C2 A0, the no-break space, is
    // outside the range and stays.
    if (c != 0xC2 || i + 1 >= text.size()) return 0;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    return next >= 0x80 && next <= 0x9F ? 2 : 0;
}

std::string Escape(std::string_view character) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(character.back());
    switch (character.size() == 1 ? character.front() : ' ') {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    const std::string hex{kHex[byte >> 4], kHex[byte & 0xF]};
    return character.size() == 1 ? "\\x" + hex : "\\u00" + hex;
}

// One of ICU's transliterators, made once: making one reads ICU's rule data, which takes a
// while. Nothing when ICU lacks it.
icu::Transliterator* Transliterator(const char* id) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance(icu::UnicodeString(id), UTRANS_FORWARD, status));
    // The caller takes ownership; the static pointers below hold the object.
    return U_SUCCESS(status) ? t.release() : nullptr;
}

std::string Transliterated(icu::Transliterator* t, std::string_view utf8) {
    if (!t) return std::string(utf8);
    auto text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    t->transliterate(text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string InLatinScript(std::string_view utf8) {
    // Initialised once, on the first call. A failed creation is kept too, and the text then comes
    // back unchanged.
    static const std::unique_ptr<icu::Transliterator> t(Transliterator("Any-Latin"));
    return Transliterated(t.get(), utf8);
}

std::string WithoutDiacritics(std::string_view utf8) {
    static const std::unique_ptr<icu::Transliterator> t(Transliterator("Latin-ASCII"));
    return Transliterated(t.get(), utf8);
}

bool HasControlCharacter(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (ControlCharacterLength(utf8, i) > 0) return true;
    }
    return false;
}

std::string EscapedForTerminal(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Steps over the whole control character, so the two bytes of a C1 control become one
        // escape.
        if (const auto length = ControlCharacterLength(utf8, i); length > 0) {
            out += Escape(utf8.substr(i, length));
            i += length;
        } else {
            out += utf8[i++];
        }
    }
    return out;
}

std::string ToWindows1252(std::string_view utf8) {
    std::string ansi;
    ansi.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto character = ReadUtf8(utf8, pos);
        // A malformed sequence can give several "?": a cut-off "€" (E2 82) gives two, since the
        // stray 82 is read again on its own.
        ansi += character ? Windows1252Byte(*character) : '?';
    }
    return ansi;
}

}  // namespace wevo
