/*
 * Reads a Jet file's pages in place and compares what its catalogue, table definitions, usage
 * maps, rows and index trees say about one another, or compares index entries with keys rebuilt
 * from the rows. A Checker starts at the catalogue on page 2, takes the tables' definition pages
 * from there and hands the rows it collects to the index and long-value checks. Contradictions
 * gather in one shared list and the check goes on; a Broken, thrown when the bytes cannot be
 * followed further, ends it. Rows are views into the caller's buffer, which must outlive the
 * Checker.
 */
#include "jet/StructureCheck.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "jet/IndexKey.h"
#include "jet/PageFormat.h"

namespace wevo::jet {
namespace {

// Thrown when a page or offset lies outside the file: the check then stops with one problem.
struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Pages {
  public:
    explicit Pages(std::span<const std::uint8_t> file) : file_(file) {}
    // Division rounds down, so a partial page at the end of the file is not counted and page()
    // refuses it.
    std::uint32_t count() const { return static_cast<std::uint32_t>(file_.size() / kPageSize); }
    std::span<const std::uint8_t> page(std::uint32_t n) const {
        // Page numbers come out of the file itself, so a wrong one has to end the check here
        // instead of reading past the buffer.
        if (n >= count()) throw Broken("Seite " + std::to_string(n) + " liegt hinter dem Ende");
        return file_.subspan(std::size_t{n} * kPageSize, kPageSize);
    }

  private:
    std::span<const std::uint8_t> file_;
};

// Little-endian: the bytes 34 12 give 0x1234. A read past the end of the span throws Broken, and
// u32 and u64 get the same bounds check by reading through this function.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 2 > b.size()) throw Broken("Lesen hinter einem Ende");
    return b[at] | (b[at + 1] << 8);
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

std::uint64_t u64(std::span<const std::uint8_t> b) {
    return std::uint64_t{u32(b, 4)} << 32 | u32(b, 0);
}

// Where a column's value lies in a row. fixedOffset counts from behind the row's two-byte column
// count, variableIndex is the place in the row's table of variable offsets, and fixed says which
// of the two applies. number selects the column's bit in the presence mask.
struct ColumnInfo {
    std::string name;
    ColumnType type;
    std::uint16_t number;
    std::uint16_t variableIndex;
    std::uint16_t fixedOffset;
    bool fixed;
};

// usageMap is a record pointer, with the page above the lowest byte and the row in it, whereas
// root is a plain page number. rowKey appends the key parts in the order of columns.
struct IndexInfo {
    std::vector<std::pair<std::uint16_t, bool>> columns;  // number, ascending
    std::uint32_t usageMap;
    std::uint32_t root;
    std::uint8_t flags;
    std::string name;
};

// page serves twice: the definition begins there, and the table's data and index pages carry the
// same number as their owner. usedPages and freePages are record pointers for usageMap(), not
// counts.
struct TableInfo {
    std::string name;
    std::uint32_t page;
    std::uint32_t rowCount;
    std::uint32_t usedPages;
    std::uint32_t freePages;
    std::vector<ColumnInfo> columns;
    std::vector<IndexInfo> indexes;
    std::map<std::uint16_t, std::pair<std::uint32_t, std::uint32_t>> longValueMaps;
};

// Joins the pages of a definition into one run of bytes, so that offsets can be counted across
// page borders. Bytes 4 to 7 of a page name the next one and 0 ends the chain. A continuation page
// drops its first 8 bytes, so offset kPageSize of the result is byte 8 of the second page.
Bytes definitionBytes(const Pages& pages, std::uint32_t first) {
    Bytes out;
    std::set<std::uint32_t> seen;
    for (std::uint32_t n = first; n != 0; n = u32(pages.page(n), 4)) {
        // Without the set of pages already read, a chain leading back to an earlier page would
        // loop and let the result grow without end.
        if (!seen.insert(n).second) throw Broken("Die Tabellendefinition bildet einen Kreis");
        const auto page = pages.page(n);
        if (page[0] != kTableDefinitionPage)
            throw Broken("Seite " + std::to_string(n) + " ist keine Tabellendefinition");
        out.insert(out.end(), page.begin() + (n == first ? 0 : 8), page.end());
    }
    return out;
}

// The length counts bytes, not characters: 4 means two UTF-16 units, after which at has moved by
// 6. Moving at is part of the result, because the next name or block starts where this one stops.
std::string name(std::span<const std::uint8_t> b, std::size_t& at) {
    const std::uint32_t length = u16(b, at);
    if (at + 2 + length > b.size()) throw Broken("Ein Name reicht hinter das Ende");
    std::u16string text;
    for (std::uint32_t i = 0; i < length; i += 2) text += static_cast<char16_t>(u16(b, at + 2 + i));
    at += 2 + length;
    return utf8(text);
}

// Each block starts where the one before it ends, so at must pass through column descriptors,
// column names, real indexes, logical indexes, index names and long-value maps in just this order.
// A wrong step in one block shifts whatever follows.
TableInfo readDefinition(const Pages& pages, std::uint32_t first, std::string tableName) {
    const Bytes bytes = definitionBytes(pages, first);
    const std::span<const std::uint8_t> b(bytes);
    TableInfo t{std::move(tableName),
                first,
                u32(b, kTableRowCount),
                u32(b, kTableUsedPages),
                u32(b, kTableFreePages),
                {},
                {},
                {}};
    const std::uint32_t columns = u16(b, kTableColumns);
    const std::uint32_t logical = u32(b, kTableIndexes);
    const std::uint32_t real = u32(b, kTableRealIndexes);
    // Each real index has 12 bytes between the header and the first column descriptor; with two of
    // them the descriptors begin 24 bytes behind the header.
    std::size_t at = kTableHeaderSize + 12 * real;
    for (std::uint32_t c = 0; c < columns; ++c, at += kColumnDescriptorSize) {
        t.columns.push_back(
            {"", static_cast<ColumnType>(b[at]), static_cast<std::uint16_t>(u16(b, at + 5)),
             static_cast<std::uint16_t>(u16(b, at + 7)),
             static_cast<std::uint16_t>(u16(b, at + 21)), (b[at + 15] & kColumnFixedLength) != 0});
    }
    for (auto& column : t.columns) column.name = name(b, at);
    for (std::uint32_t i = 0; i < real; ++i, at += kRealIndexSize) {
        IndexInfo index{{}, u32(b, at + 34), u32(b, at + 38), b[at + 46], ""};
        for (std::size_t k = 0; k < kMaxIndexColumns; ++k) {
            // A key column slot takes three bytes, the column number and then the direction, and
            // 0xFFFF marks an empty slot. Slot 1 has its number at offset 7 and its direction at
            // offset 9.
            const std::uint32_t number = u16(b, at + 4 + 3 * k);
            if (number != 0xFFFF)
                index.columns.emplace_back(number, b[at + 6 + 3 * k] != kDescending);
        }
        t.indexes.push_back(index);
    }
    // Names belong to logical indexes, trees to real ones, and the number at offset 8 links the
    // two. The links are collected first because the names follow only after the last logical
    // block. If several logical indexes share a real one, the last name stays.
    std::vector<std::uint32_t> realOf;
    for (std::uint32_t i = 0; i < logical; ++i, at += kLogicalIndexSize)
        realOf.push_back(u32(b, at + 8));
    for (std::uint32_t i = 0; i < logical; ++i) {
        const std::string indexName = name(b, at);
        if (realOf[i] < t.indexes.size()) t.indexes[realOf[i]].name = indexName;
    }
    while (u16(b, at) != 0xFFFF) {
        t.longValueMaps[static_cast<std::uint16_t>(u16(b, at))] = {u32(b, at + 2), u32(b, at + 6)};
        at += 10;
    }
    return t;
}

// page and number say where index entries look for the row. For a moved row that is the slot
// holding the forwarding pointer, while bytes is the body found through it.
struct Row {
    std::uint32_t page;
    std::uint8_t number;
    std::span<const std::uint8_t> bytes;
};

// Rows fill a page from its end downwards, so a row ends where the one before it starts and row 0
// ends with the page. With row 0 at 4000 and row 1 at 3900, row 1 is bytes 3900 to 3999. The mask
// strips the flag bits from both offsets, so a deleted or moved neighbour still gives the right
// border.
std::span<const std::uint8_t> rowBytes(const Pages& pages, std::uint32_t page, std::uint32_t row) {
    const auto p = pages.page(page);
    if (row >= u16(p, kDataRowCount)) throw Broken("Ein Zeiger nennt eine fehlende Zeile");
    const std::uint32_t start = u16(p, kDataRowOffsets + 2 * row) & kRowOffsetMask;
    const std::uint32_t end =
        row == 0 ? kPageSize : u16(p, kDataRowOffsets + 2 * (row - 1)) & kRowOffsetMask;
    if (start > end || end > kPageSize) throw Broken("Eine Zeile hat unmögliche Grenzen");
    return p.subspan(start, end - start);
}

// Turns a map record into the set of pages it lists: a type byte, the four-byte number of the
// first page, then one bit per page from the lowest bit up. With first page 16, a map byte 0x05
// lists pages 16 and 18. The pointer 0x0305 means row 5 of page 3. Listed pages are not compared
// with the file's size here.
std::set<std::uint32_t> usageMap(const Pages& pages, std::uint32_t pointer) {
    const auto record = rowBytes(pages, pointer >> 8, pointer & 0xFF);
    if (record.size() < 5 || record[0] != kInlineMap)
        throw Broken("Eine Nutzungskarte ist nicht inline");
    std::set<std::uint32_t> out;
    const std::uint32_t start = u32(record, 1);
    for (std::size_t bit = 0; bit < (record.size() - 5) * 8; ++bit) {
        if (record[5 + bit / 8] >> (bit % 8) & 1)
            out.insert(start + static_cast<std::uint32_t>(bit));
    }
    return out;
}

// Finds a row's parts from both ends: the column count stands in front, the presence mask at the
// back and, just before the mask, the number of variable columns with their offsets running
// backwards.
class RowView {
  public:
    explicit RowView(std::span<const std::uint8_t> row) : row_(row) {
        count_ = u16(row, 0);
        // One bit per column, rounded up to full bytes: 10 columns take 2 bytes, so in a 40-byte
        // row the mask starts at 38.
        maskStart_ = row.size() - (count_ + 7) / 8;
    }
    bool present(std::uint16_t column) const {
        // A row that counts fewer columns than its table reports the others as absent instead of
        // reading mask bits it does not have.
        return column < count_ && (row_[maskStart_ + column / 8] >> (column % 8) & 1);
    }
    std::span<const std::uint8_t> fixed(const ColumnInfo& c) const {
        return row_.subspan(2 + c.fixedOffset, fixedDataSize(c.type));
    }
    // In the same 40-byte row the number of variable columns is at 36, the start of the first at
    // 34 and its end at 32, which is also the start of the second. The last column's end is one
    // more offset behind the starts. An index beyond the count gives an empty span.
    std::span<const std::uint8_t> variable(const ColumnInfo& c) const {
        const std::size_t end = maskStart_;
        const std::uint32_t count = u16(row_, end - 2);
        if (c.variableIndex >= count) return {};
        const std::uint32_t from = u16(row_, end - 4 - 2 * c.variableIndex);
        const std::uint32_t to = u16(row_, end - 6 - 2 * c.variableIndex);
        if (from > to || to > row_.size())
            throw Broken("Eine variable Spalte hat unmögliche Grenzen");
        return row_.subspan(from, to - from);
    }

  private:
    std::span<const std::uint8_t> row_;
    std::uint32_t count_ = 0;
    std::size_t maskStart_ = 0;
};

// Text is plain UTF-16 or, after the mark FF FE, a form in which a zero byte switches between one
// and two bytes per character. FF FE 41 00 B1 03 00 42 gives A, U+03B1 and B.
std::u16string decodeText(std::span<const std::uint8_t> raw) {
    std::u16string text;
    if (raw.size() >= 2 && raw[0] == 0xFF && raw[1] == 0xFE) {
        bool compressed = true;
        for (std::size_t i = 2; i < raw.size();) {
            if (raw[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text += static_cast<char16_t>(raw[i++]);
            } else {
                text += static_cast<char16_t>(u16(raw, i));
                i += 2;
            }
        }
        return text;
    }
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) text += static_cast<char16_t>(u16(raw, i));
    return text;
}

// The stored bytes of a column of a fixed-size type: some system tables keep them among the
// variable columns.
std::span<const std::uint8_t> scalarBytes(const RowView& row, const ColumnInfo& c) {
    const auto bytes = c.fixed ? row.fixed(c) : row.variable(c);
    // The row's own offsets may give a variable column fewer bytes than its type needs, or none.
    // Testing here lets keyValue index the result without tests of its own.
    if (bytes.size() < fixedDataSize(c.type)) throw Broken("Ein Wert ist kürzer als sein Typ");
    return bytes;
}

// The value of a key column as the index encodes it; nullopt for types the check does not
// decode.
std::optional<Value> keyValue(const RowView& row, const ColumnInfo& c) {
    // A Yes/No column keeps its value in the presence mask itself, so this line must come before
    // the test for NULL; otherwise No would be taken for NULL.
    if (c.type == ColumnType::Boolean) return Value{row.present(c.number)};
    if (!row.present(c.number)) return Value{};
    switch (c.type) {
        case ColumnType::Byte:
            return Value{std::int64_t{scalarBytes(row, c)[0]}};
        case ColumnType::Int:
            // The narrow signed type comes first so that the sign survives the widening: FF FF
            // becomes -1, not 65535.
            return Value{std::int64_t{static_cast<std::int16_t>(u16(scalarBytes(row, c), 0))}};
        case ColumnType::Long:
            return Value{std::int64_t{static_cast<std::int32_t>(u32(scalarBytes(row, c), 0))}};
        case ColumnType::Money:
            return Value{Money{static_cast<std::int64_t>(u64(scalarBytes(row, c)))}};
        case ColumnType::Float:
            return Value{double{std::bit_cast<float>(u32(scalarBytes(row, c), 0))}};
        case ColumnType::Double:
            return Value{std::bit_cast<double>(u64(scalarBytes(row, c)))};
        case ColumnType::DateTime:
            return Value{DateTime{std::bit_cast<double>(u64(scalarBytes(row, c)))}};
        case ColumnType::Text:
            return Value{utf8(decodeText(row.variable(c)))};
        case ColumnType::Binary: {
            const auto bytes = row.variable(c);
            return Value{Bytes(bytes.begin(), bytes.end())};
        }
        case ColumnType::Guid: {
            Guid guid;
            std::copy_n(scalarBytes(row, c).begin(), guid.bytes.size(), guid.bytes.begin());
            return Value{guid};
        }
        case ColumnType::Numeric: {
            // The stored magnitude is already at the column's scale, so it keys at scale 0.
            const auto b = scalarBytes(row, c);
            // Byte 0 holds the sign. Each 64-bit half is two little-endian words with the upper
            // one first, so the words 1 and 2 give 0x0000000100000002.
            return Value{Decimal{b[0] != 0, std::uint64_t{u32(b, 1)} << 32 | u32(b, 5),
                                 std::uint64_t{u32(b, 9)} << 32 | u32(b, 13), 0}};
        }
        default:
            return std::nullopt;
    }
}

// Holds the file, the layout mode and the problem list of one pass. run() and agreement() are
// separate entry points over the same tables(), liveRows() and walk(). The list is not cleared
// between calls, so each check takes a new Checker.
class Checker {
  public:
    // Files Access wrote move rows and share key prefixes; the writer does neither, so the
    // check of its files reports a moved row.
    Checker(std::span<const std::uint8_t> file, bool accessLayout)
        : pages_(file), accessLayout_(accessLayout) {}

    std::vector<IndexKeyAgreement> agreement() {
        std::vector<IndexKeyAgreement> out;
        for (const auto& [page, tableName] : tables()) {
            const TableInfo t = readDefinition(pages_, page, tableName);
            const auto rows = liveRows(t, usageMap(pages_, t.usedPages));
            for (const IndexInfo& index : t.indexes) out.push_back(agreement(t, index, rows));
        }
        // walk() merely notes a page that names another table and goes on. The result has no place
        // for such a note, so it becomes an exception here.
        if (!problems_.empty()) throw Broken(problems_.front());
        return out;
    }

    // Both exception types become the last entry of the list, so the problems found before the
    // break are kept.
    std::vector<std::string> run() {
        try {
            if (pages_.count() < 3) throw Broken("Die Datei hat keine Systemtabellen");
            for (const auto& [page, tableName] : tables()) {
                if (accessLayout_ && tableName.starts_with("MSys")) continue;
                checkTable(readDefinition(pages_, page, tableName));
            }
        } catch (const Broken& broken) {
            problems_.push_back(broken.what());
        } catch (const FormatError& error) {
            problems_.push_back(error.what());
        }
        return problems_;
    }

  private:
    void problem(const TableInfo& t, const std::string& what) {
        problems_.push_back("Tabelle „" + t.name + "“: " + what);
    }

    // Gathers the live rows of the given pages in page and slot order. The deleted flag is tested
    // first, so a slot carrying both flags is skipped and its pointer is not followed.
    std::vector<Row> liveRows(const TableInfo& t, const std::set<std::uint32_t>& used) {
        std::vector<Row> rows;
        for (const std::uint32_t n : used) {
            const auto p = pages_.page(n);
            for (std::uint32_t r = 0; r < u16(p, kDataRowCount); ++r) {
                const std::uint32_t offset = u16(p, kDataRowOffsets + 2 * r);
                if (offset & kRowDeleted) continue;
                if (offset & kRowOverflow) {
                    if (!accessLayout_) {
                        // The row is left out after the report, so the row count and the indexes
                        // can raise further problems that stem from the same move.
                        problem(t, "eine Zeile ist verschoben (der Schreiber verschiebt keine)");
                        continue;
                    }
                    const auto pointer = rowBytes(pages_, n, r);
                    if (pointer.size() < 4) throw Broken("Ein Verweis auf eine Zeile ist zu kurz");
                    // The pointer's lowest byte is the row and the rest the page: 05 03 00 00
                    // leads to row 5 of page 3. The position stays that of the old slot, which is
                    // where checkIndex expects the entry to point.
                    rows.push_back({n, static_cast<std::uint8_t>(r),
                                    rowBytes(pages_, u32(pointer, 0) >> 8, pointer[0])});
                    continue;
                }
                rows.push_back({n, static_cast<std::uint8_t>(r), rowBytes(pages_, n, r)});
            }
        }
        return rows;
    }

    // Lists the tables as pairs of definition page and name. The catalogue's own definition is
    // read first, and its columns are then found by name, not by position.
    std::vector<std::pair<std::uint32_t, std::string>> tables() {
        const TableInfo catalogue = readDefinition(pages_, 2, "MSysObjects");
        const auto column = [&](const char* wanted) {
            for (const auto& c : catalogue.columns) {
                if (c.name == wanted) return c;
            }
            throw Broken(std::string("MSysObjects hat keine Spalte ") + wanted);
        };
        const ColumnInfo id = column("Id"), type = column("Type"), objectName = column("Name");
        std::vector<std::pair<std::uint32_t, std::string>> out;
        // Only the pages that name the catalogue: a wrong usage map is reported by checkTable.
        std::set<std::uint32_t> pages;
        for (const std::uint32_t n : usageMap(pages_, catalogue.usedPages)) {
            // The size test must come first: page() would throw for a number beyond the file and
            // end the whole check.
            if (n < pages_.count() && pages_.page(n)[0] == kDataPage &&
                u32(pages_.page(n), kDataPageOwner) == 2) {
                pages.insert(n);
            }
        }
        for (const Row& row : liveRows(catalogue, pages)) {
            const RowView view(row.bytes);
            const auto kind = keyValue(view, type);
            const auto page = keyValue(view, id);
            const auto tableName = keyValue(view, objectName);
            const auto* isTable = kind ? std::get_if<std::int64_t>(&*kind) : nullptr;
            if (!isTable || *isTable != 1 || !page || !tableName) continue;
            const auto* pageNumber = std::get_if<std::int64_t>(&*page);
            const auto* text = std::get_if<std::string>(&*tableName);
            if (pageNumber && text) {
                // An Id is stored as a signed LONG; the cast and the mask turn it into a 24-bit
                // page number.
                out.emplace_back(static_cast<std::uint32_t>(*pageNumber) & 0xFFFFFF, *text);
            }
        }
        return out;
    }

    // Compares the used-page map with the owner number on the pages themselves. Scanning the whole
    // file finds pages that name the table but are missing from the map, as well as listed pages
    // that belong elsewhere. The rows are collected once and serve the count, the indexes and the
    // long values.
    void checkTable(const TableInfo& t) {
        const auto used = usageMap(pages_, t.usedPages);
        std::set<std::uint32_t> named, withRoom;
        for (std::uint32_t n = 0; n < pages_.count(); ++n) {
            const auto p = pages_.page(n);
            if (p[0] == kDataPage && u32(p, kDataPageOwner) == t.page) named.insert(n);
        }
        if (used != named)
            problem(t, "die Nutzungskarte listet nicht genau die Datenseiten der Tabelle");
        // This call fills withRoom, so it must run before the free-space map is compared with it.
        checkPages(t, used, withRoom);
        if (usageMap(pages_, t.freePages) != withRoom) {
            problem(
                t, "die Karte der freien Seiten stimmt nicht mit dem Platz auf den Seiten überein");
        }
        const auto rows = liveRows(t, used);
        if (rows.size() != t.rowCount) {
            problem(t, "die Tabellendefinition zählt " + std::to_string(t.rowCount) + " Zeilen, " +
                           std::to_string(rows.size()) + " sind da");
        }
        for (const IndexInfo& index : t.indexes) checkIndex(t, index, rows);
        checkLongValues(t, rows);
    }

    // Each page's free-space field equals the room between its row offsets and its lowest row.
    void checkPages(const TableInfo& t, const std::set<std::uint32_t>& pages,
                    std::set<std::uint32_t>& withRoom) {
        for (const std::uint32_t n : pages) {
            const auto p = pages_.page(n);
            const std::uint32_t count = u16(p, kDataRowCount);
            std::uint32_t lowest = kPageSize;
            for (std::uint32_t r = 0; r < count; ++r) {
                lowest = std::min(lowest, u16(p, kDataRowOffsets + 2 * r) & kRowOffsetMask);
            }
            const std::uint32_t free = u16(p, kPageFreeSpace);
            // The offsets take two bytes per row, deleted and moved ones included. With 3 rows and
            // the lowest at 3800 the field has to be 3794 - kDataRowOffsets; without rows it is
            // the page size less kDataRowOffsets.
            if (free + kDataRowOffsets + 2 * count != lowest) {
                problem(t, "Seite " + std::to_string(n) + " gibt ihren freien Platz falsch an");
            }
            if (free >= kFreeSpaceWorthListing) withRoom.insert(n);
        }
    }

    // A leaf entry split into its key and the row position stored behind it, so that key can be
    // compared directly with the bytes of a RowKey.
    struct Entry {
        Bytes key;
        std::uint32_t page;
        std::uint8_t row;
    };

    // Walks the tree in key order: a node's entries name their child page in their last four
    // bytes, its tail page comes last.
    void walk(const TableInfo& t, std::uint32_t n, std::set<std::uint32_t>& seen,
              std::vector<std::uint32_t>& leaves, std::vector<Entry>& entries) {
        // A page reached twice would mean endless recursion or entries read twice. checkIndex
        // later compares the same set with the index's usage map.
        if (!seen.insert(n).second) throw Broken("Ein Index bildet einen Kreis");
        const auto p = pages_.page(n);
        if (u32(p, kIndexTable) != t.page)
            problem(t, "Indexseite " + std::to_string(n) + " nennt eine andere Tabelle");
        // The entries after the first on a page leave out the prefix they share with it.
        const std::size_t prefixLength = u16(p, kIndexPrefixLength);
        std::vector<Bytes> onPage;
        Bytes prefix;
        std::size_t start = 0;
        // Bit b of the mask says that an entry ends b bytes after kIndexEntries. Bits 9 and 20
        // give one entry of bytes 0 to 8 and a second of bytes 9 to 19.
        for (std::size_t bit = 1; bit <= kIndexEntryRoom; ++bit) {
            if (p[kIndexEntryMask + bit / 8] >> (bit % 8) & 1) {
                Bytes entry = prefix;
                entry.insert(entry.end(), p.begin() + kIndexEntries + start,
                             p.begin() + kIndexEntries + bit);
                // The first entry is stored whole, since prefix is still empty when it is read.
                // With length 2 and a first entry A1 B2 C3, a stored D4 becomes A1 B2 D4.
                if (onPage.empty() && prefixLength > 0) {
                    if (prefixLength > entry.size()) throw Broken("Ein Indexpräfix ist zu lang");
                    prefix.assign(entry.begin(), entry.begin() + prefixLength);
                }
                onPage.push_back(std::move(entry));
                start = bit;
            }
        }
        if (p[0] == kIndexLeafPage) {
            leaves.push_back(n);
            for (const Bytes& e : onPage) {
                // Four bytes of position and at least one of key. The position is big-endian,
                // unlike the numbers read through u16 and u32: 00 01 2C 05 is page 300, row 5.
                if (e.size() < 5) throw Broken("Ein Indexeintrag ist zu kurz");
                entries.push_back(
                    {Bytes(e.begin(), e.end() - 4),
                     static_cast<std::uint32_t>(e[e.size() - 4] << 16 | e[e.size() - 3] << 8 |
                                                e[e.size() - 2]),
                     e.back()});
            }
        } else if (p[0] == kIndexNodePage) {
            // The recursion appends leaves and entries in the order the children are stored, and
            // checkIndex relies on that order for its link and ascent tests. The child number is
            // big-endian: 00 00 00 2A is page 42.
            for (const Bytes& e : onPage) {
                if (e.size() < 4) throw Broken("Ein Knoteneintrag ist zu kurz");
                walk(t,
                     static_cast<std::uint32_t>(e[e.size() - 4] << 24 | e[e.size() - 3] << 16 |
                                                e[e.size() - 2] << 8 | e.back()),
                     seen, leaves, entries);
            }
            if (u32(p, kIndexTail) != 0) walk(t, u32(p, kIndexTail), seen, leaves, entries);
        } else {
            throw Broken("Seite " + std::to_string(n) + " ist keine Indexseite");
        }
    }

    void checkIndex(const TableInfo& t, const IndexInfo& index, const std::vector<Row>& rows) {
        const std::string label = "Index „" + index.name + "“: ";
        std::set<std::uint32_t> seen;
        std::vector<std::uint32_t> leaves;
        std::vector<Entry> entries;
        walk(t, index.root, seen, leaves, entries);
        if (usageMap(pages_, index.usageMap) != seen)
            problem(t, label + "die Nutzungskarte listet nicht genau seine Seiten");
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const auto p = pages_.page(leaves[i]);
            // 0 stands for no neighbour, so a single leaf must hold 0 in both fields.
            if (u32(p, kIndexPrevious) != (i > 0 ? leaves[i - 1] : 0) ||
                u32(p, kIndexNext) != (i + 1 < leaves.size() ? leaves[i + 1] : 0)) {
                problem(t, label + "die Blattseiten sind nicht der Reihe nach verkettet");
            }
        }
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const auto& a = entries[i - 1];
            const auto& b = entries[i];
            // The position takes part in the comparison, so equal keys must ascend by page and
            // row. Whether equal keys are allowed at all is tested further down, against the
            // unique flag.
            if (std::tie(a.key, a.page, a.row) >= std::tie(b.key, b.page, b.row)) {
                problem(t, label + "die Einträge steigen nicht auf");
            }
        }
        // The map points into entries, which must not change from here on.
        std::map<std::pair<std::uint32_t, std::uint8_t>, const Entry*> byRow;
        for (const Entry& e : entries) {
            if (!byRow.emplace(std::pair{e.page, e.row}, &e).second)
                problem(t, label + "eine Zeile steht doppelt darin");
        }
        std::set<Bytes> uniqueKeys;
        for (const Row& row : rows) {
            const RowKey key = rowKey(t, index, RowView(row.bytes));
            const auto found = byRow.find({row.page, row.number});
            if (found == byRow.end()) {
                // Only a key that is NULL in all its columns may be left out of an index that
                // ignores NULLs; one NULL beside a value still needs an entry.
                if (!((index.flags & kIndexIgnoreNulls) && key.allNull))
                    problem(t, label + "eine Zeile fehlt darin");
                continue;
            }
            // A unique index admits any number of keys with a NULL.
            if (key.decoded && !key.anyNull && (index.flags & kIndexUnique) &&
                !uniqueKeys.insert(key.bytes).second) {
                problem(t, label + "ein eindeutiger Schlüssel kommt doppelt vor");
            }
            if (key.decoded && found->second->key != key.bytes)
                problem(t, label + "ein Schlüssel passt nicht zu den Werten seiner Zeile");
            // Matched entries are taken out, so whatever remains after the loop names no live row.
            byRow.erase(found);
        }
        if (!byRow.empty()) problem(t, label + "ein Eintrag zeigt auf keine lebende Zeile");
    }

    // The key the index holds for a row, built from the row's values; not decoded when a key
    // column's type is one the check does not decode or its value has no key.
    struct RowKey {
        Bytes bytes;
        bool decoded = true;
        bool allNull = true;
        bool anyNull = false;
    };

    static const ColumnInfo& keyColumn(const TableInfo& t, std::uint16_t number) {
        for (const ColumnInfo& c : t.columns) {
            if (c.number == number) return c;
        }
        throw Broken("Ein Index nennt eine fehlende Spalte");
    }

    static RowKey rowKey(const TableInfo& t, const IndexInfo& index, const RowView& view) {
        RowKey key;
        for (const auto& [number, ascending] : index.columns) {
            const ColumnInfo& column = keyColumn(t, number);
            const auto value = keyValue(view, column);
            if (!value) {
                key.decoded = false;
                // keyValue answers NULL before it looks at the type, so a column that gets here
                // has a value and allNull turns false. Later columns are still visited for their
                // NULLs, but the bytes are no longer compared.
                key.allNull = key.allNull && !view.present(number);
                continue;
            }
            const bool isNull = std::holds_alternative<std::monostate>(*value);
            key.allNull = key.allNull && isNull;
            key.anyNull = key.anyNull || isNull;
            Column keyed;
            keyed.name = column.name;
            keyed.type = column.type;
            try {
                appendIndexKey(key.bytes, keyed, *value, ascending);
            } catch (const FormatError&) {
                key.decoded = false;  // a text character without a weight
            }
        }
        return key;
    }

    IndexKeyAgreement agreement(const TableInfo& t, const IndexInfo& index,
                                const std::vector<Row>& rows) {
        IndexKeyAgreement out{t.name, index.name, {}, 0, 0, {}};
        for (const auto& column : index.columns)
            out.columnTypes.push_back(keyColumn(t, column.first).type);
        std::set<std::uint32_t> seen;
        std::vector<std::uint32_t> leaves;
        std::vector<Entry> entries;
        walk(t, index.root, seen, leaves, entries);
        out.entries = entries.size();
        std::map<std::pair<std::uint32_t, std::uint8_t>, const Entry*> byRow;
        for (const Entry& e : entries) byRow.emplace(std::pair{e.page, e.row}, &e);
        for (const Row& row : rows) {
            const RowKey key = rowKey(t, index, RowView(row.bytes));
            const auto found = byRow.find({row.page, row.number});
            // Rows without an entry and keys that cannot be built are passed over, not reported;
            // compared counts just the pairs that were really set side by side.
            if (found == byRow.end() || !key.decoded) continue;
            ++out.compared;
            if (found->second->key != key.bytes) {
                out.differences.push_back("Zeile " + std::to_string(row.page) + ":" +
                                          std::to_string(row.number) + ": Access " +
                                          hex(found->second->key) + ", hier " + hex(key.bytes));
            }
        }
        return out;
    }

    static std::string hex(const Bytes& bytes) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string out;
        for (const std::uint8_t b : bytes) {
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
        }
        return out;
    }

    // Follows each value stored outside its row from piece to piece and tests that its pages lie
    // in the column's map. The field in the row starts with the length and its flags, then the
    // pointer to the first piece.
    void checkLongValues(const TableInfo& t, const std::vector<Row>& rows) {
        for (const ColumnInfo& c : t.columns) {
            if (!isLongValue(c.type)) continue;
            const auto maps = t.longValueMaps.find(c.number);
            if (maps == t.longValueMaps.end()) {
                problem(t, "die Spalte „" + c.name + "“ hat keine Nutzungskarte");
                continue;
            }
            const auto pages = usageMap(pages_, maps->second.first);
            for (const std::uint32_t n : pages) {
                if (u32(pages_.page(n), kDataPageOwner) != kLongValueOwner)
                    problem(t, "die Karte der Spalte „" + c.name + "“ nennt eine fremde Seite");
            }
            for (const Row& row : rows) {
                const RowView view(row.bytes);
                if (!view.present(c.number)) continue;
                const auto field = view.variable(c);
                if (field.size() < 12) throw Broken("Ein Memo-Feld ist zu kurz");
                const std::uint32_t length = u32(field, 0);
                if (length & kLongValueInline) continue;
                for (std::uint32_t pointer = u32(field, 4), piece = 0; pointer != 0; ++piece) {
                    if (!pages.count(pointer >> 8))
                        problem(t, "ein Wert der Spalte „" + c.name +
                                       "“ liegt auf einer Seite außerhalb ihrer Karte");
                    // A value on a single page has no next pointer to read; otherwise a piece
                    // begins with the pointer to the next, and 0 ends the chain. The piece count
                    // stops a chain that runs in a circle: a length of 8000 ends at piece 2001 at
                    // the latest.
                    if (length & kLongValueSinglePage || piece > length / 4) break;
                    pointer = u32(rowBytes(pages_, pointer >> 8, pointer & 0xFF), 0);
                }
            }
        }
    }

    Pages pages_;
    bool accessLayout_;
    std::vector<std::string> problems_;
};

}  // namespace

// Without the Access layout the system tables are checked as well and a moved row counts as a
// problem.
std::vector<std::string> structureProblems(std::span<const std::uint8_t> file) {
    return Checker(file, false).run();
}

std::vector<std::string> accessFileProblems(std::span<const std::uint8_t> file) {
    return Checker(file, true).run();
}

std::vector<IndexKeyAgreement> indexKeyAgreement(std::span<const std::uint8_t> file) {
    try {
        return Checker(file, true).agreement();
    } catch (const Broken& broken) {
        // Broken is known only inside this source, so callers get a FormatError instead; a
        // FormatError thrown while reading passes through unchanged.
        throw FormatError(std::string("Die Indizes lassen sich nicht lesen: ") + broken.what());
    }
}

}  // namespace wevo::jet
