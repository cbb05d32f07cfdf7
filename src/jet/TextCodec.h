#pragma once
// Jet 4 text as UTF-8: UCS-2 little-endian, or "unicode compressed" (starting with FF FE: one
// byte per character, each 0x00 byte switching between one-byte and two-byte characters).

#include <cstdint>
#include <span>
#include <string>

namespace wevo::jet {

// Appends the stored text of a Text or Memo value to `out`.
void appendStoredText(std::span<const std::uint8_t> stored, std::string& out);

// Plain UCS-2 little-endian (names of columns and indexes); a lone odd byte is dropped.
void appendUcs2(std::span<const std::uint8_t> stored, std::string& out);

}  // namespace wevo::jet
