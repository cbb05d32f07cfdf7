/*
 * Cuts a file held in memory into page views that carry their page number. A read leaving its view
 * ends in throwDamaged, which names that page. The views own nothing, so the file's bytes must
 * outlive them.
 */
#include "jet/Pages.h"

#include <bit>
#include <cstring>

namespace wevo::jet {

void throwDamaged(std::uint32_t page, const std::string& fault) {
    throw FormatError("Die Datenbank ist beschädigt: " + fault + " (Seite " + std::to_string(page) +
                      ").");
}

double PageBytes::f64(std::size_t at) const {
    // Reinterprets the bits without converting the number: 0x3FF0000000000000 becomes 1.0.
    return std::bit_cast<double>(u64(at));
}

float PageBytes::f32(std::size_t at) const {
    return std::bit_cast<float>(u32(at));
}

void PageBytes::beyondEnd() const {
    throwDamaged(page_, "ein Eintrag reicht über das Seitenende hinaus");
}

Pages::Pages(std::span<const std::uint8_t> file)
    : file_(file), count_(static_cast<std::uint32_t>(file.size() / kPageSize)) {
    // An empty file passes with a count of zero; page() then throws for every number.
    if (file.size() % kPageSize != 0 || file.size() / kPageSize > 0xFFFFFF) {
        throw FormatError("Die Datei ist abgeschnitten: ihre Länge von " +
                          std::to_string(file.size()) +
                          " Bytes ist kein Vielfaches der Seitengröße 4096.");
    }
}

PageBytes Pages::page(std::uint32_t number) const {
    if (number >= count_) {
        throw FormatError(
            "Die Datenbank ist beschädigt oder abgeschnitten: sie verweist auf Seite " +
            std::to_string(number) + ", die Datei hat aber nur " + std::to_string(count_) +
            " Seiten.");
    }
    // With three pages, number 2 covers bytes 8192 to 12287.
    return {file_.subspan(static_cast<std::size_t>(number) * kPageSize, kPageSize), number};
}

}  // namespace wevo::jet
