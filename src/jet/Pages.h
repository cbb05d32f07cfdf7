#pragma once
// The pages of a Jet 4 file held in memory, and bounded little-endian reading inside them: every
// read outside its bytes throws FormatError naming the page, so damaged offsets, lengths and
// counts never read beyond what is there.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "jet/Database.h"
#include "jet/PageFormat.h"

namespace wevo::jet {

// Stored page pointers to a row: the row number in the low byte, the page in the upper three.
struct RowPointer {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    static RowPointer from(std::uint32_t stored) {
        return {stored >> 8, static_cast<std::uint8_t>(stored & 0xFF)};
    }
};

[[noreturn]] void throwDamaged(std::uint32_t page, const std::string& fault);

// Bytes that belong to one page (or one structure starting on it), read with bounds checks.
class PageBytes {
  public:
    PageBytes(std::span<const std::uint8_t> bytes, std::uint32_t page)
        : bytes_(bytes), page_(page) {}

    std::size_t size() const { return bytes_.size(); }
    std::uint32_t page() const { return page_; }
    std::span<const std::uint8_t> all() const { return bytes_; }

    std::uint8_t u8(std::size_t at) const { return slice(at, 1)[0]; }
    std::uint16_t u16(std::size_t at) const {
        auto b = slice(at, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        auto b = slice(at, 4);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    std::uint64_t u64(std::size_t at) const {
        return static_cast<std::uint64_t>(u32(at)) | static_cast<std::uint64_t>(u32(at + 4)) << 32;
    }
    double f64(std::size_t at) const;
    float f32(std::size_t at) const;

    // `length` bytes from `at`; throws when they do not lie within.
    std::span<const std::uint8_t> slice(std::size_t at, std::size_t length) const {
        if (at > bytes_.size() || length > bytes_.size() - at) beyondEnd();
        return bytes_.subspan(at, length);
    }
    PageBytes sub(std::size_t at, std::size_t length) const { return {slice(at, length), page_}; }

  private:
    [[noreturn]] void beyondEnd() const;

    std::span<const std::uint8_t> bytes_;
    std::uint32_t page_;
};

class Pages {
  public:
    // Throws FormatError when the file is no whole number of pages.
    explicit Pages(std::span<const std::uint8_t> file);

    std::uint32_t count() const { return count_; }
    // Throws FormatError for a page beyond the end of the file.
    PageBytes page(std::uint32_t number) const;

  private:
    std::span<const std::uint8_t> file_;
    std::uint32_t count_;
};

}  // namespace wevo::jet
