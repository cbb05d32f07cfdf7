#pragma once
// Layout facts of Jet 4 pages (4096 bytes): the one home of what the reader, the writer and the
// structural check know of the format.

#include <cstddef>
#include <cstdint>

#include "jet/Database.h"

namespace wevo::jet {

inline constexpr std::size_t kPageSize = 4096;

// Page types (byte 0 of a page).
inline constexpr std::uint8_t kDataPage = 0x01;
inline constexpr std::uint8_t kTableDefinitionPage = 0x02;
inline constexpr std::uint8_t kIndexNodePage = 0x03;
inline constexpr std::uint8_t kIndexLeafPage = 0x04;
inline constexpr std::uint8_t kUsageMapPage = 0x05;

// Data pages: free space, owner (the table definition page; "LVAL" for long values; 0 for usage
// maps), row count, then one 2-byte offset per row; the rows fill the page from its end.
inline constexpr std::size_t kPageFreeSpace = 2;
inline constexpr std::size_t kDataPageOwner = 4;
inline constexpr std::size_t kDataRowCount = 12;
inline constexpr std::size_t kDataRowOffsets = 14;
inline constexpr std::size_t kMaxRowSize = kPageSize - kDataRowOffsets - 2;
inline constexpr std::uint32_t kMaxRowsPerPage = 255;
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL"
inline constexpr std::uint16_t kRowDeleted = 0x8000;
inline constexpr std::uint16_t kRowOverflow = 0x4000;
inline constexpr std::uint16_t kRowOffsetMask = 0x1FFF;

// Long values (Memo, OLE): a 12-byte field in the row, the length with these flags, then the
// row pointer (row number in the low byte, page above) of the first long value row.
inline constexpr std::uint32_t kLongValueInline = 0x80000000;
inline constexpr std::uint32_t kLongValueSinglePage = 0x40000000;
inline constexpr std::uint32_t kMaxLongValueLength = 0x3FFFFFFF;
inline constexpr std::size_t kMaxInlineLongValue = 64;
inline constexpr std::size_t kLongValueFieldSize = 12;

// Usage maps: type 0 (inline) = 4-byte start page, then a bitmap of the pages from there on;
// type 1 (reference) = 4-byte numbers of usage-map pages, each a 4-byte header and a bitmap.
inline constexpr std::uint8_t kInlineMap = 0x00;
inline constexpr std::size_t kInlineMapBytes = 64;
inline constexpr std::uint8_t kReferenceMap = 0x01;
inline constexpr std::size_t kUsageMapPageHeader = 4;
inline constexpr std::uint32_t kPagesPerMapPage = (kPageSize - kUsageMapPageHeader) * 8;
// A data page with at least this much free space is listed in its table's free-space map.
inline constexpr std::size_t kFreeSpaceWorthListing = 64;

// Table definition pages; a continuation page starts with an 8-byte header (type, 1, free
// space, next page).
inline constexpr std::size_t kTableContinuationHeader = 8;
inline constexpr std::size_t kTableHeaderSize = 63;
inline constexpr std::uint32_t kTableMagic = 1625;
inline constexpr std::uint32_t kIndexMagic = 1923;
inline constexpr std::size_t kTableRowCount = 16;
inline constexpr std::size_t kTableType = 40;
inline constexpr std::size_t kTableMaxColumns = 41;
inline constexpr std::size_t kTableVariableColumns = 43;
inline constexpr std::size_t kTableColumns = 45;
inline constexpr std::size_t kTableIndexes = 47;
inline constexpr std::size_t kTableRealIndexes = 51;
inline constexpr std::size_t kTableUsedPages = 55;
inline constexpr std::size_t kTableFreePages = 59;
inline constexpr std::size_t kColumnDescriptorSize = 25;
inline constexpr std::size_t kRealIndexSize = 52;
inline constexpr std::size_t kLogicalIndexSize = 28;
inline constexpr std::uint8_t kSystemTable = 0x53;
inline constexpr std::uint8_t kUserTable = 0x4E;
inline constexpr std::size_t kMaxColumns = 255;
inline constexpr std::size_t kMaxNameLength = 64;
inline constexpr std::size_t kMaxIndexColumns = 10;
inline constexpr std::uint16_t kGeneralSortOrder = 0x409;

// Column flags.
inline constexpr std::uint8_t kColumnFixedLength = 0x01;
inline constexpr std::uint8_t kColumnMayBeNull = 0x02;
inline constexpr std::uint8_t kColumnAutoNumber = 0x04;
// In the extended flags byte: Text and Memo values may be stored unicode compressed.
inline constexpr std::uint16_t kColumnCompressedUnicode = 0x0100;

// Index definitions.
inline constexpr std::uint8_t kAscending = 0x01;
inline constexpr std::uint8_t kDescending = 0x00;
inline constexpr std::uint8_t kIndexUnique = 0x01;
inline constexpr std::uint8_t kIndexIgnoreNulls = 0x02;
inline constexpr std::uint8_t kIndexRequired = 0x08;
inline constexpr std::uint8_t kIndexAlwaysSet = 0x80;

// Index pages: header, a bit mask marking the end of each entry, the entries from 0x1E0 on.
inline constexpr std::size_t kIndexTable = 4;
inline constexpr std::size_t kIndexPrevious = 12;
inline constexpr std::size_t kIndexNext = 16;
inline constexpr std::size_t kIndexTail = 20;
inline constexpr std::size_t kIndexPrefixLength = 24;
inline constexpr std::size_t kIndexEntryMask = 0x1B;
inline constexpr std::size_t kIndexEntries = 0x1E0;
inline constexpr std::size_t kIndexEntryRoom = kPageSize - kIndexEntries;

// Page 0.
inline constexpr std::size_t kHeaderEncodedStart = 0x18;
inline constexpr std::size_t kHeaderEncodedLength = 128;
inline constexpr std::size_t kHeaderCodePage = 0x3C;
inline constexpr std::size_t kHeaderPageKey = 0x3E;
inline constexpr std::size_t kHeaderPassword = 0x42;
inline constexpr std::size_t kMaxPasswordLength = 20;
inline constexpr std::size_t kHeaderSortOrder = 0x6E;  // two bytes, one unknown, the version
inline constexpr std::size_t kHeaderSortOrderVersion = 0x71;
inline constexpr std::size_t kHeaderCreated = 0x72;

constexpr bool isLongValue(ColumnType type) {
    return type == ColumnType::Memo || type == ColumnType::Ole;
}
constexpr bool isText(ColumnType type) {
    return type == ColumnType::Text || type == ColumnType::Memo;
}
constexpr bool isFixedLength(ColumnType type) {
    return type != ColumnType::Text && type != ColumnType::Binary && !isLongValue(type);
}

// Bytes a fixed-length column takes in the fixed part of a row (a Yes/No column none: its value
// is its null-mask bit).
constexpr std::uint16_t fixedDataSize(ColumnType type) {
    switch (type) {
        case ColumnType::Byte:
            return 1;
        case ColumnType::Int:
            return 2;
        case ColumnType::Long:
        case ColumnType::Float:
            return 4;
        case ColumnType::Money:
        case ColumnType::Double:
        case ColumnType::DateTime:
            return 8;
        case ColumnType::Guid:
            return 16;
        case ColumnType::Numeric:
            return 17;
        default:
            return 0;
    }
}

// The length a table definition records for a fixed-length column.
constexpr std::uint16_t fixedStorageSize(ColumnType type) {
    return type == ColumnType::Boolean ? 1 : fixedDataSize(type);
}

// RC4 in place; page 0 is encoded with the fixed key headerKey().
void rc4(const std::uint8_t (&key)[4], std::uint8_t* data, std::size_t length);
inline const std::uint8_t (&headerKey())[4] {
    static constexpr std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    return key;
}

}  // namespace wevo::jet
