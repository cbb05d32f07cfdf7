#pragma once
// Jet 4 text as UTF-8 and back: UCS-2 little-endian, or "unicode compressed" (starting with
// FF FE: one byte per character, each 0x00 byte switching between one-byte and two-byte
// characters).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wevo::jet {

// Appends the stored text of a Text or Memo value to `out`.
void appendStoredText(std::span<const std::uint8_t> stored, std::string& out);

// The most bytes of UTF-8 a stored text of `storedSize` bytes becomes: a compressed character
// takes 1 byte stored and up to 2 in UTF-8, a UCS-2 one 2 bytes stored and up to 3 in UTF-8.
constexpr std::size_t utf8Bound(std::size_t storedSize) {
    return 2 * storedSize;
}

// Writes the stored text of a Text or Memo value as UTF-8 to `out`, which has room for
// utf8Bound(stored.size()) bytes; returns the number of bytes written.
std::size_t writeStoredText(std::span<const std::uint8_t> stored, char* out);

// Appends the stored form of a text: unicode compressed when `compress` is set and that form is
// shorter, else UCS-2 little-endian. A character of 0x01-0xFF goes into a one-byte run, any other
// into a two-byte run; a text with a character that holds a 0x00 byte (U+0000, U+0100, U+4E00, …)
// cannot be compressed, since that byte would switch the runs, and is stored plain.
void appendStoredForm(std::u16string_view text, bool compress, std::vector<std::uint8_t>& out);

// Plain UCS-2 little-endian (names of columns and indexes); a lone odd byte is dropped.
void appendUcs2(std::span<const std::uint8_t> stored, std::string& out);

}  // namespace wevo::jet
