// Arbitrary bytes as a Jet 4 database. The reader either returns a database or refuses with a
// German sentence; it never crashes, hangs or reads outside the bytes (the sanitizers watch), and
// what it returns holds one value per column in every row.
#include <cstdint>
#include <span>
#include <string_view>

#include "FuzzOrdner.h"
#include "jet/Reader.h"

using wevo::fuzz::Befund;

namespace {

void read(std::span<const std::uint8_t> file) {
    try {
        const wevo::jet::Database database = wevo::jet::readDatabase(file);
        for (const auto& table : database.tables) {
            for (const auto& row : table.rows) {
                if (row.size() != table.columns.size())
                    Befund("a row without one value per column");
            }
        }
    } catch (const wevo::jet::FormatError& error) {
        if (std::string_view(error.what()).empty()) Befund("a refusal without a message");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    read(std::span(data, size));
    // A file that is no whole number of pages is refused at once; its whole pages are read too,
    // so that mutations which insert or remove bytes still reach the pages.
    constexpr std::size_t kPageSize = 4096;
    if (size % kPageSize != 0 && size > kPageSize) read(std::span(data, size - size % kPageSize));
    return 0;
}
