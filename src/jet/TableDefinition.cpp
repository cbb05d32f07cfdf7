/*
 * Joins the page chain of a table definition into one buffer and decodes that from front to back
 * into a TableDefinition. The sections come in a fixed order: header, statistics of the real
 * indexes, column descriptors, column names, real indexes, logical indexes, index names. The
 * reader finds each section where the one before it ended, so the running offset `at` ties the
 * steps together and none can be left out or moved. Columns are sorted by number before the
 * indexes are built, and a logical index takes its columns from the real index it points to.
 */
#include "jet/TableDefinition.h"

#include <algorithm>
#include <numeric>

#include "jet/TextCodec.h"

namespace wevo::jet {
namespace {

// Offsets in the TDEF.
constexpr std::size_t kRealIndexStatistics = 12;

// A column descriptor of 25 bytes.
constexpr std::size_t kColumnType = 0;
constexpr std::size_t kColumnNumber = 5;
constexpr std::size_t kVariableIndex = 7;
constexpr std::size_t kPrecision = 11;
constexpr std::size_t kScale = 12;
// Offset 11 has two uses: the precision of a Numeric column and the collation of a Text or Memo
// column, so the type must be known before it is read.
constexpr std::size_t kSortOrder = 11;  // two bytes of the collation, one unknown, its version
constexpr std::size_t kSortOrderVersion = 14;
constexpr std::size_t kColumnFlags = 15;  // the flags byte, then the extended flags byte
constexpr std::size_t kFixedOffset = 21;
constexpr std::size_t kColumnLength = 23;

// A real index of 52 bytes: ten (column number, order) pairs from offset 4, flags at 46.
constexpr std::size_t kIndexColumns = 4;
constexpr std::uint16_t kNoColumn = 0xFFFF;
constexpr std::size_t kRealIndexFlags = 46;

// A logical index of 28 bytes.
constexpr std::size_t kRealIndexNumber = 8;
constexpr std::size_t kIndexKind = 23;

// The TDEF's bytes: the first page whole, each continuation page after its header.
std::vector<std::uint8_t> gatherDefinition(const Pages& pages, std::uint32_t first) {
    std::vector<std::uint8_t> bytes;
    // One flag per page: a chain leading back to a page already read would otherwise make `bytes`
    // grow without end.
    std::vector<bool> seen(pages.count(), false);
    std::uint32_t number = first;
    do {
        PageBytes page = pages.page(number);
        if (seen[number]) throwDamaged(first, "die Kette der Tabellendefinition läuft im Kreis");
        seen[number] = true;
        if (page.u8(0) != kTableDefinitionPage) {
            throwDamaged(number, "eine Tabellendefinition erwartet, aber keine gefunden");
        }
        // The first page keeps its header so that TDEF offsets count from the start of `bytes`.
        // Later pages lose theirs, so a block that crosses a page end still lies in one piece.
        auto body = page.all().subspan(bytes.empty() ? 0 : kTableContinuationHeader);
        bytes.insert(bytes.end(), body.begin(), body.end());
        number = page.u32(4);
    } while (number != 0);
    return bytes;
}

// The stored length counts bytes, not characters: a name of 5 characters has length 10 and moves
// `at` on by 12, which is where the next name starts.
std::string ucs2Name(const PageBytes& bytes, std::size_t& at) {
    std::uint16_t length = bytes.u16(at);
    std::string name;
    appendUcs2(bytes.slice(at + 2, length), name);
    at += 2 + length;
    return name;
}

// The start of `count` blocks of `size` bytes at `at`, checked to lie within the definition.
std::size_t blocks(const PageBytes& bytes, std::size_t at, std::uint64_t count, std::size_t size) {
    // A 32-bit count times a block size cannot overflow 64 bits, so the product is compared before
    // it is narrowed. The result is the position behind the last block: 3 descriptors of 25 bytes
    // at 100 give 175. Callers therefore save the start themselves first.
    if (count * size > bytes.size()) throwDamaged(bytes.page(), "eine Anzahl ist zu groß");
    bytes.slice(at, static_cast<std::size_t>(count) * size);
    return at + static_cast<std::size_t>(count) * size;
}

// Keeps a column and its place together through the sort, before they go into two separate
// vectors.
struct ColumnEntry {
    Column column;
    ColumnPlace place;
};

ColumnEntry readColumn(const PageBytes& block) {
    ColumnEntry entry;
    Column& column = entry.column;
    column.type = static_cast<ColumnType>(block.u8(kColumnType));
    column.number = block.u16(kColumnNumber);
    column.flags = block.u16(kColumnFlags);
    column.length = block.u16(kColumnLength);
    if (column.type == ColumnType::Numeric) {
        column.precision = block.u8(kPrecision);
        column.scale = block.u8(kScale);
    }
    if (column.type == ColumnType::Text || column.type == ColumnType::Memo) {
        column.sortOrder = block.u16(kSortOrder);
        column.sortOrderVersion = block.u8(kSortOrderVersion);
    }
    // The fixed offset and the variable index are both copied whatever the column; `fixed` tells
    // which of them counts.
    entry.place.fixed = (column.flags & kColumnFixedLength) != 0;
    entry.place.fixedOffset = block.u16(kFixedOffset);
    // a column of a fixed-size type takes its type's bytes, a text stored with fixed length its
    // length
    const std::uint16_t typeSize = fixedDataSize(column.type);
    entry.place.fixedSize = typeSize != 0 ? typeSize : column.length;
    entry.place.variableIndex = block.u16(kVariableIndex);
    entry.place.number = column.number;
    return entry;
}

// The stored half of an index. More than one logical index may point to the same one, each adding
// its own kind and name.
struct RealIndex {
    std::vector<std::pair<std::uint16_t, bool>> columns;  // column number, ascending
    std::uint8_t flags = 0;
};

RealIndex readRealIndex(const PageBytes& block) {
    RealIndex index;
    for (std::size_t i = 0; i < kMaxIndexColumns; ++i) {
        // A pair takes 3 bytes, so the second has its number at 7 and its order at 9. An unused
        // pair is skipped rather than taken as the end of the list.
        std::uint16_t number = block.u16(kIndexColumns + 3 * i);
        if (number == kNoColumn) continue;
        index.columns.emplace_back(number, block.u8(kIndexColumns + 3 * i + 2) != 0);
    }
    index.flags = block.u8(kRealIndexFlags);
    return index;
}

const std::string& columnNamed(const std::vector<Column>& columns, std::uint16_t number,
                               std::uint32_t page) {
    // Searches by number because a column's number need not be its position. The returned
    // reference points into `columns` and lasts only while that vector is unchanged.
    auto found = std::find_if(columns.begin(), columns.end(),
                              [number](const Column& c) { return c.number == number; });
    if (found == columns.end())
        throwDamaged(page, "ein Index nennt eine Spalte, die es nicht gibt");
    return found->name;
}

// Columns and flags come from the real index, the kind from the logical one; a kind other than 1
// or 2 becomes Normal. The name is not set here because it is stored behind all the logical
// blocks.
Index makeIndex(const RealIndex& real, std::uint8_t kind, const std::vector<Column>& columns,
                std::uint32_t page) {
    Index index;
    for (const auto& [number, ascending] : real.columns) {
        index.columns.push_back({columnNamed(columns, number, page), ascending});
    }
    index.kind = kind == 1   ? IndexKind::Primary
                 : kind == 2 ? IndexKind::ForeignKey
                             : IndexKind::Normal;
    index.unique = (real.flags & kIndexUnique) != 0;
    index.ignoreNulls = (real.flags & kIndexIgnoreNulls) != 0;
    index.required = (real.flags & kIndexRequired) != 0;
    return index;
}

}  // namespace

// The comparison is exact, so a name in different case gives -1.
int TableDefinition::columnIndex(const std::string& name) const {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

TableDefinition readTableDefinition(const Pages& pages, std::uint32_t page, std::string name) {
    std::vector<std::uint8_t> gathered = gatherDefinition(pages, page);
    PageBytes bytes(gathered, page);
    TableDefinition definition;
    definition.page = page;
    definition.table.name = std::move(name);
    definition.rowCount = bytes.u32(kTableRowCount);
    definition.variableColumnSlots = bytes.u16(kTableVariableColumns);
    definition.usageMap = bytes.u32(kTableUsedPages);
    std::uint16_t columnCount = bytes.u16(kTableColumns);
    std::uint32_t logicalCount = bytes.u32(kTableIndexes);
    std::uint32_t realCount = bytes.u32(kTableRealIndexes);

    // The real index count is used twice: here to step over the statistics, and below for the
    // index blocks themselves. With 2 real indexes the column descriptors start 24 bytes behind
    // the header.
    std::size_t at = blocks(bytes, kTableHeaderSize, realCount, kRealIndexStatistics);
    std::vector<ColumnEntry> entries;
    entries.reserve(columnCount);
    std::size_t columnsAt = at;
    at = blocks(bytes, at, columnCount, kColumnDescriptorSize);
    for (std::size_t i = 0; i < columnCount; ++i) {
        entries.push_back(
            readColumn(bytes.sub(columnsAt + i * kColumnDescriptorSize, kColumnDescriptorSize)));
    }
    // Names are stored in the order of the descriptors, so they must be given out before the sort,
    // or they would land on the wrong columns.
    for (auto& entry : entries) entry.column.name = ucs2Name(bytes, at);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.column.number < b.column.number;
    });
    // Both vectors are filled in one pass so that places[i] belongs to table.columns[i].
    for (auto& entry : entries) {
        definition.table.columns.push_back(std::move(entry.column));
        definition.places.push_back(entry.place);
    }

    std::vector<RealIndex> reals;
    std::size_t realsAt = at;
    at = blocks(bytes, at, realCount, kRealIndexSize);
    for (std::size_t i = 0; i < realCount; ++i) {
        reals.push_back(readRealIndex(bytes.sub(realsAt + i * kRealIndexSize, kRealIndexSize)));
    }
    std::size_t logicalAt = at;
    at = blocks(bytes, at, logicalCount, kLogicalIndexSize);
    for (std::size_t i = 0; i < logicalCount; ++i) {
        PageBytes block = bytes.sub(logicalAt + i * kLogicalIndexSize, kLogicalIndexSize);
        std::uint32_t real = block.u32(kRealIndexNumber);
        // The number comes from the stored data, so it is checked before it serves as a subscript.
        if (real >= reals.size())
            throwDamaged(page, "ein Index verweist auf keinen gespeicherten Index");
        definition.table.indexes.push_back(
            makeIndex(reals[real], block.u8(kIndexKind), definition.table.columns, page));
    }
    // Index names follow in the order of the logical blocks, which `indexes` has kept.
    for (auto& index : definition.table.indexes) index.name = ucs2Name(bytes, at);
    return definition;
}

}  // namespace wevo::jet
