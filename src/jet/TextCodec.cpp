/*
 * Decodes stored text to UTF-8 and encodes UTF-16 to the stored form. When decoding, the append
 * functions first enlarge the string to utf8Bound, let a writer fill it through a raw pointer and
 * then cut it to what was used; the writers check no room themselves and rely on that bound. When
 * encoding, the compressed size is worked out first and decides the form before a byte is
 * appended. Both directions start a compressed text in a one-byte run.
 */
#include "jet/TextCodec.h"

namespace wevo::jet {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes `c` as UTF-8 at `out`; returns the position after it.
char* writeUtf8(char32_t c, char* out) {
    // Expects a code point that is no surrogate; writeUcs2 replaces lone ones beforehand. U+20AC
    // takes the three-byte branch and gives E2 82 AC.
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | c >> 6);
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | c >> 12);
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | c >> 18);
        *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

bool inOneByteRun(char16_t c) {
    return c <= 0xFF;
}

// The length of the compressed form, or 0 when the text cannot be compressed.
std::size_t compressedSize(std::u16string_view text) {
    // Counts the two marker bytes first. "abcd" followed by U+20AC comes to 2 + 4 + 1 for the
    // switch + 2 = 9, against 10 plain.
    std::size_t size = 2;
    bool oneByte = true;
    for (const char16_t c : text) {
        // Testing the low byte is enough: a zero high byte occurs only up to U+00FF, where the
        // one-byte run leaves it out.
        if ((c & 0xFF) == 0) return 0;
        if (inOneByteRun(c) != oneByte) {
            oneByte = !oneByte;
            ++size;
        }
        size += oneByte ? 1 : 2;
    }
    return size;
}

// Must switch runs exactly where compressedSize counts a switch, and needs a text for which that
// returned a size other than 0.
void appendCompressed(std::u16string_view text, std::vector<std::uint8_t>& out) {
    out.push_back(0xFF);
    out.push_back(0xFE);
    bool oneByte = true;
    for (const char16_t c : text) {
        if (inOneByteRun(c) != oneByte) {
            oneByte = !oneByte;
            out.push_back(0x00);
        }
        out.push_back(static_cast<std::uint8_t>(c));
        if (!oneByte) out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

}  // namespace

void appendStoredForm(std::u16string_view text, bool compress, std::vector<std::uint8_t>& out) {
    const std::size_t compressed = compress ? compressedSize(text) : 0;
    // On a tie the plain form wins: "ab" takes 4 bytes either way and stays plain, while "abc"
    // takes 5 instead of 6. An empty text appends nothing.
    if (compressed != 0 && compressed < 2 * text.size()) {
        out.reserve(out.size() + compressed);
        appendCompressed(text, out);
        return;
    }
    out.reserve(out.size() + 2 * text.size());
    for (const char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

namespace {

// Writes UCS-2 little-endian as UTF-8 at `out` (a lone odd byte is dropped, a lone surrogate
// becomes U+FFFD); returns the position after it. At most 3 bytes per 2 stored.
char* writeUcs2(std::span<const std::uint8_t> stored, char* out) {
    const std::size_t units = stored.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t unit = stored[2 * i] | static_cast<char32_t>(stored[2 * i + 1]) << 8;
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
            continue;
        }
        // The test against `units` keeps the look at the next unit inside `stored` when a high
        // surrogate comes last.
        if (isHighSurrogate(unit) && i + 1 < units) {
            char32_t next = stored[2 * i + 2] | static_cast<char32_t>(stored[2 * i + 3]) << 8;
            if (isLowSurrogate(next)) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600: 4 bytes stored and 4
                // written, within the bound. The extra ++i passes over the low half.
                out = writeUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
                ++i;
                continue;
            }
        }
        out = writeUtf8(isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacement : unit, out);
    }
    return out;
}

// Appends what `write` writes of `stored` to `out`, given room for utf8Bound of it.
template <typename Write>
void appendWritten(std::span<const std::uint8_t> stored, std::string& out, Write write) {
    const std::size_t start = out.size();
    // What `out` already holds stays in front; the pointer is taken after the resize, which may
    // move the buffer.
    out.resize(start + utf8Bound(stored.size()));
    char* end = write(stored, out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

void appendUcs2(std::span<const std::uint8_t> stored, std::string& out) {
    appendWritten(stored, out, writeUcs2);
}

std::size_t writeStoredText(std::span<const std::uint8_t> stored, char* out) {
    char* const start = out;
    if (stored.size() < 2 || stored[0] != 0xFF || stored[1] != 0xFE)
        return static_cast<std::size_t>(writeUcs2(stored, out) - start);
    // Compressed: runs of one byte per character (U+0001 to U+00FF), each 0x00 switching to a
    // run of UCS-2 and back.
    bool oneByte = true;
    std::size_t segmentStart = 2;
    // Goes one step past the last byte so that the final run, which no 0x00 ends, is written too.
    // In FF FE 61 00 AC 20 the switch at 3 writes "a" and the end at 6 writes U+20AC. Two 0x00 in
    // a row enclose an empty run and merely switch twice.
    for (std::size_t at = 2; at <= stored.size(); ++at) {
        if (at < stored.size() && stored[at] != 0x00) continue;
        auto segment = stored.subspan(segmentStart, at - segmentStart);
        if (oneByte) {
            for (std::uint8_t b : segment) out = writeUtf8(b, out);
        } else {
            out = writeUcs2(segment, out);
        }
        oneByte = !oneByte;
        segmentStart = at + 1;
    }
    return static_cast<std::size_t>(out - start);
}

void appendStoredText(std::span<const std::uint8_t> stored, std::string& out) {
    // writeStoredText returns a count, whereas appendWritten needs the end position.
    appendWritten(stored, out, [](std::span<const std::uint8_t> s, char* at) {
        return at + writeStoredText(s, at);
    });
}

}  // namespace wevo::jet
