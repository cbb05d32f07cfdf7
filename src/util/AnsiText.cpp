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
constexpr std::array<char32_t, 32> kZeichen80bis9F{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char AnsiZeichen(char32_t zeichen) {
    if (zeichen < 0x80 || (zeichen >= 0xA0 && zeichen <= 0xFF)) return static_cast<char>(zeichen);
    for (std::size_t i = 0; i < kZeichen80bis9F.size(); ++i) {
        if (kZeichen80bis9F[i] != 0 && kZeichen80bis9F[i] == zeichen) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// Reads one UTF-8 character at `pos` and moves past it; nothing for a malformed sequence
// (then `pos` moves past its first byte only).
std::optional<char32_t> LiesUtf8(std::string_view text, std::size_t& pos) {
    const auto erstes = static_cast<unsigned char>(text[pos++]);
    if (erstes < 0x80) return erstes;
    int folgeBytes = 0;
    if ((erstes & 0xE0) == 0xC0) {
        folgeBytes = 1;
    } else if ((erstes & 0xF0) == 0xE0) {
        folgeBytes = 2;
    } else if ((erstes & 0xF8) == 0xF0) {
        folgeBytes = 3;
    } else {
        return std::nullopt;
    }
    char32_t zeichen = erstes & (0x3F >> folgeBytes);
    if (pos + folgeBytes > text.size()) return std::nullopt;
    for (int i = 0; i < folgeBytes; ++i) {
        const auto folge = static_cast<unsigned char>(text[pos + i]);
        if ((folge & 0xC0) != 0x80) return std::nullopt;
        zeichen = (zeichen << 6) | (folge & 0x3F);
    }
    constexpr std::array<char32_t, 4> kKleinstesZeichen{0, 0x80, 0x800, 0x10000};
    const bool ersatzhaelfte = zeichen >= 0xD800 && zeichen <= 0xDFFF;
    if (zeichen < kKleinstesZeichen[folgeBytes] || zeichen > 0x10FFFF || ersatzhaelfte) {
        return std::nullopt;
    }
    pos += folgeBytes;
    return zeichen;
}

// The length in bytes of a control character at `i` (C0, DEL, or C1 as "\xC2\x80" to
// "\xC2\x9F"); 0 when none starts there.
std::size_t SteuerzeichenLaenge(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c != 0xC2 || i + 1 >= text.size()) return 0;
    const auto folge = static_cast<unsigned char>(text[i + 1]);
    return folge >= 0x80 && folge <= 0x9F ? 2 : 0;
}

std::string Escape(std::string_view zeichen) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto wert = static_cast<unsigned char>(zeichen.back());
    switch (zeichen.size() == 1 ? zeichen.front() : ' ') {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    const std::string hex{kHex[wert >> 4], kHex[wert & 0xF]};
    return zeichen.size() == 1 ? "\\x" + hex : "\\u00" + hex;
}

// One of ICU's transliterators, made once: making one reads ICU's rule data, which takes a
// while. Nothing when ICU lacks it.
icu::Transliterator* Transliterator(const char* id) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance(icu::UnicodeString(id), UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? t.release() : nullptr;
}

std::string Transliteriert(icu::Transliterator* t, std::string_view utf8) {
    if (!t) return std::string(utf8);
    auto text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    t->transliterate(text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string InLateinischerSchrift(std::string_view utf8) {
    static const std::unique_ptr<icu::Transliterator> t(Transliterator("Any-Latin"));
    return Transliteriert(t.get(), utf8);
}

std::string OhneDiakritika(std::string_view utf8) {
    static const std::unique_ptr<icu::Transliterator> t(Transliterator("Latin-ASCII"));
    return Transliteriert(t.get(), utf8);
}

bool HatSteuerzeichen(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (SteuerzeichenLaenge(utf8, i) > 0) return true;
    }
    return false;
}

std::string Anzeigetext(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (const auto laenge = SteuerzeichenLaenge(utf8, i); laenge > 0) {
            out += Escape(utf8.substr(i, laenge));
            i += laenge;
        } else {
            out += utf8[i++];
        }
    }
    return out;
}

std::string AlsAnsiText(std::string_view utf8) {
    std::string ansi;
    ansi.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto zeichen = LiesUtf8(utf8, pos);
        ansi += zeichen ? AnsiZeichen(*zeichen) : '?';
    }
    return ansi;
}

}  // namespace wevo
