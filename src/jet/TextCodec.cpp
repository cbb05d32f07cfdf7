#include "jet/TextCodec.h"

namespace wevo::jet {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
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
    std::size_t size = 2;
    bool oneByte = true;
    for (const char16_t c : text) {
        if ((c & 0xFF) == 0) return 0;
        if (inOneByteRun(c) != oneByte) {
            oneByte = !oneByte;
            ++size;
        }
        size += oneByte ? 1 : 2;
    }
    return size;
}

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

void appendUcs2(std::span<const std::uint8_t> stored, std::string& out) {
    std::size_t units = stored.size() / 2;
    // The common case first: a text of ASCII characters only, one byte each.
    std::size_t ascii = 0;
    while (ascii < units && stored[2 * ascii] < 0x80 && stored[2 * ascii + 1] == 0) ++ascii;
    const std::size_t start = out.size();
    out.resize(start + ascii);
    for (std::size_t i = 0; i < ascii; ++i) out[start + i] = static_cast<char>(stored[2 * i]);
    for (std::size_t i = ascii; i < units; ++i) {
        char32_t unit = stored[2 * i] | static_cast<char32_t>(stored[2 * i + 1]) << 8;
        if (unit < 0x80) {
            out += static_cast<char>(unit);
            continue;
        }
        if (isHighSurrogate(unit) && i + 1 < units) {
            char32_t next = stored[2 * i + 2] | static_cast<char32_t>(stored[2 * i + 3]) << 8;
            if (isLowSurrogate(next)) {
                appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
                ++i;
                continue;
            }
        }
        appendUtf8(isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacement : unit, out);
    }
}

void appendStoredText(std::span<const std::uint8_t> stored, std::string& out) {
    if (stored.size() < 2 || stored[0] != 0xFF || stored[1] != 0xFE) {
        appendUcs2(stored, out);
        return;
    }
    bool oneByte = true;
    std::size_t segmentStart = 2;
    for (std::size_t at = 2; at <= stored.size(); ++at) {
        if (at < stored.size() && stored[at] != 0x00) continue;
        auto segment = stored.subspan(segmentStart, at - segmentStart);
        if (oneByte) {
            for (std::uint8_t b : segment) appendUtf8(b, out);
        } else {
            appendUcs2(segment, out);
        }
        oneByte = !oneByte;
        segmentStart = at + 1;
    }
}

}  // namespace wevo::jet
