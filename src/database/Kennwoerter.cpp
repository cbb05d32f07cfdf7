/*
 * Turns program passwords into stored text and checks entered passwords against it. KennwortHash
 * draws a salt, derives the hash with pbkdf2 and packs iteration count, salt and hash into one
 * string; PruefeKennwort takes that string apart and repeats the derivation with the values found
 * in it. A stored value without the hash prefix is compared with the scrambled entry instead.
 * Scrambling and the case-blind comparison both work on code points, so their text passes through
 * zeichenAusUtf8 first. Nothing is kept between calls, and the teacher rows are written through
 * the caller's connection.
 */
#include "database/Kennwoerter.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace wevo {

namespace {

constexpr char16_t Verwuerfelschluessel = 0x9D;  // a control character nobody types
constexpr std::string_view HashPrefix = "$pbkdf2-sha256$";
constexpr int HashIterations = 600000;
constexpr std::size_t SaltBytes = 16;
constexpr std::size_t HashBytes = 32;

// UTF-8 → code points; a byte that starts no valid sequence stands for itself.
std::vector<char32_t> zeichenAusUtf8(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The leading bits give the sequence length. 0 marks a byte that cannot start one, such as
        // a lone 0xFC, which is then kept as U+00FC.
        const int len = b < 0x80         ? 1
                        : (b >> 5) == 6  ? 2
                        : (b >> 4) == 14 ? 3
                        : (b >> 3) == 30 ? 4
                                         : 0;
        // The length is checked against the end of the text before the loop reads any following
        // byte.
        bool valid = len > 0 && i + len <= s.size();
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; valid && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            // A following byte must have the form 10xxxxxx; the first one that does not ends the
            // loop.
            valid = (c >> 6) == 2;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (valid) {
            out.push_back(cp);
            i += len;
        } else {
            out.push_back(b);
            // Only one byte is skipped, so a valid sequence starting right after the bad byte is
            // still recognised.
            ++i;
        }
    }
    return out;
}

// The inverse of zeichenAusUtf8 for valid text: U+00DC becomes 0xC3 0x9C, since 0xDC >> 6 is 3 and
// the low six bits are 0x1C.
void haengeUtf8An(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The key touches only the low byte of a code unit, so a surrogate stays a surrogate of its
// kind: a code point above U+FFFF is scrambled as its two UTF-16 units.
char32_t verwuerfleZeichen(char32_t cp) {
    // 'A' (0x41) becomes 0xDC, which is 'Ü'; the same step turns 0xDC back into 0x41.
    if (cp < 0x10000) return cp ^ Verwuerfelschluessel;
    const char32_t v = cp - 0x10000;
    const char32_t high = (0xD800 + (v >> 10)) ^ Verwuerfelschluessel;
    const char32_t low = (0xDC00 + (v & 0x3FF)) ^ Verwuerfelschluessel;
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

std::string base64(const unsigned char* data, std::size_t n) {
    // Four characters for every three bytes begun: 16 bytes give 24 characters, 32 give 44.
    // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string out(4 * ((n + 2) / 3), '\0');
    const int len =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
    out.resize(static_cast<std::size_t>(len));
    return out;
}

std::vector<unsigned char> unbase64(std::string_view text) {
    std::vector<unsigned char> out(3 * ((text.size() + 3) / 4));
    const int len = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()));
    // Undecodable text gives an empty vector, which PruefeKennwort treats as no match.
    if (len < 0) return {};
    std::size_t n = static_cast<std::size_t>(len);
    // EVP_DecodeBlock counts padding as zero bytes: 24 characters ending in "==" report 18 bytes,
    // of which 16 are data.
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) --n;  // padding
    out.resize(n);
    return out;
}

std::vector<unsigned char> pbkdf2(std::string_view kennwort, const std::vector<unsigned char>& salt,
                                  int iterationen, std::size_t laenge) {
    std::vector<unsigned char> out(laenge);
    if (PKCS5_PBKDF2_HMAC(kennwort.data(), static_cast<int>(kennwort.size()), salt.data(),
                          static_cast<int>(salt.size()), iterationen, EVP_sha256(),
                          static_cast<int>(laenge), out.data()) != 1) {
        throw std::runtime_error("Das Kennwort konnte nicht verschlüsselt werden.");
    }
    return out;
}

char32_t kleinesZeichen(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    // 0xD7 is the multiplication sign, not a letter; adding 32 would make it equal to the division
    // sign 0xF7.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;  // À … Þ, Ä Ö Ü among them
    return cp;
}

}  // namespace

// The result is a view into the caller's text and lives no longer than it. The unsigned casts keep
// UTF-8 bytes from 0x80 up from counting as negative, and so as blanks.
std::string_view OhneRandLeerzeichen(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool GleichOhneGrossKlein(std::string_view a, std::string_view b) {
    auto x = zeichenAusUtf8(a), y = zeichenAusUtf8(b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (kleinesZeichen(x[i]) != kleinesZeichen(y[i])) return false;
    }
    return true;
}

std::string Verwuerfle(std::string_view text) {
    std::string out;
    // Scrambling can lengthen text: the one byte of 'A' becomes the two bytes of 'Ü'.
    out.reserve(text.size() * 2);
    for (char32_t cp : zeichenAusUtf8(text)) haengeUtf8An(out, verwuerfleZeichen(cp));
    return out;
}

std::string KennwortHash(std::string_view kennwort) {
    // A fresh salt per call means the same password gives a different text each time, so stored
    // hashes can only be checked through PruefeKennwort, not compared with a new KennwortHash.
    std::vector<unsigned char> salt(SaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw std::runtime_error("Für das Kennwort fehlt eine Zufallszahl.");
    }
    const auto hash = pbkdf2(kennwort, salt, HashIterations, HashBytes);
    return std::string(HashPrefix) + std::to_string(HashIterations) + "$" +
           base64(salt.data(), salt.size()) + "$" + base64(hash.data(), hash.size());
}

bool IstKennwortHash(std::string_view gespeichert) {
    return gespeichert.substr(0, HashPrefix.size()) == HashPrefix;
}

bool PruefeKennwort(std::string_view eingabe, std::string_view gespeichert) {
    if (!IstKennwortHash(gespeichert)) return Verwuerfle(eingabe) == gespeichert;
    std::string_view rest = gespeichert.substr(HashPrefix.size());
    const auto d1 = rest.find('$');
    // Without the test for npos, d1 + 1 would wrap to 0 and the search would start again at the
    // front.
    const auto d2 = d1 == rest.npos ? rest.npos : rest.find('$', d1 + 1);
    if (d2 == rest.npos) return false;
    int iterationen = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + d1, iterationen);
    // The number must fill the whole field: "600000x" stops before d1 and is refused, as are an
    // overflowing count and one below 1.
    if (ec != std::errc() || end != rest.data() + d1 || iterationen < 1) return false;
    const auto salt = unbase64(rest.substr(d1 + 1, d2 - d1 - 1));
    const auto erwartet = unbase64(rest.substr(d2 + 1));
    if (salt.empty() || erwartet.empty()) return false;
    // Count and length come from the stored text, not from the constants above, so existing hashes
    // still match after HashIterations is changed.
    const auto hash = pbkdf2(eingabe, salt, iterationen, erwartet.size());
    // Takes the same time wherever the first difference lies. Both buffers have the length of
    // erwartet.
    return CRYPTO_memcmp(hash.data(), erwartet.data(), hash.size()) == 0;
}

// The subselect copies the school's value in whichever form it is stored; without a school row it
// yields NULL.
void LegeLehrerAn(sql::Connection& db, std::string_view name) {
    db.execute(
        "insert into ABP_Lehrer (Name, Kennwort) "
        "values (:N, (select Kennwort from ABP_Schuldaten limit 1))",
        {{"N", name}});
}

// The row is found by name alone; if no row bears the name, the update changes nothing.
void SetzeLehrerKennwort(sql::Connection& db, std::string_view name, std::string_view kennwort) {
    db.execute("update ABP_Lehrer set Kennwort=:K where Name=:N",
               {{"K", KennwortHash(kennwort)}, {"N", name}});
}

}  // namespace wevo
